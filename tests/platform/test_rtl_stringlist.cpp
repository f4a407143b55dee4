// The string list: named values, sorting and duplicates, text and comma text, index
// errors and change notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "platform/Classes.h"

namespace {

using rtl::TStringList;

// Tests TStringList by filling a list, applying an operation and comparing the lines with a
// literal vector. Fill puts lines in through Add and Lines reads them back by index, so a
// comparison covers order and count as well as text. Line-break cases run as parameterized tests,
// named by Spelled and shown by PrintTo on failure, and ChangeCounter records notifications. Tests
// build their own lists, but the steps inside one often work on the same list, so later
// expectations depend on earlier edits.
std::vector<std::string> Lines(const rtl::TStrings& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
    return lines;
}

// On an unsorted list the index of a line is its place in the braces. No objects are attached.
void Fill(TStringList& list, std::initializer_list<const char*> lines) {
    for (const char* s : lines) list.Add(s);
}

using Strings = std::vector<std::string>;

TEST(StringListValues, NamesAndValues) {
    TStringList list;
    // The edge lines are one without "=", one with an empty name and one with an empty value.
    Fill(list, {"Alpha=1", "beta=2=3", "noequals", "=empty", "Gamma="});
    EXPECT_EQ(list.IndexOfName("ALPHA"), 0);
    EXPECT_EQ(list.Values("BETA"), "2=3");  // everything after the first "="
    EXPECT_EQ(list.Names(1), "beta");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(2), "");  // a line without "=" has no value
    EXPECT_EQ(list.IndexOfName("noequals"), -1);
    // "noequals" also answers an empty name, but only a line that has a "=" can be found by name,
    // so the search passes index 2 and stops at "=empty".
    EXPECT_EQ(list.IndexOfName(""), 3);
    EXPECT_EQ(list.Values(""), "empty");
    EXPECT_EQ(list.IndexOfName("gamma"), 4);
    EXPECT_EQ(list.Values("Gamma"), "");
    // A missing name and an empty value both read as "". IndexOfName tells them apart.
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.IndexOfName("Alph"), -1);
}

TEST(StringListValues, SetValueReplacesAddsAndDeletes) {
    TStringList list;
    Fill(list, {"a=1", "B=2", "c=3"});
    // The name is matched without regard to letter case, but the line is rewritten with the name
    // as passed: "B=2" becomes "b=20" in the same place. An unknown name is appended.
    list.SetValue("b", "20");
    list.SetValue("d", "4");
    EXPECT_EQ(Lines(list), (Strings{"a=1", "b=20", "c=3", "d=4"}));
    list.SetValue("A", "");  // an empty value deletes the line
    // Deleting a name that is not there leaves the list alone and adds no "missing=" line.
    list.SetValue("missing", "");
    EXPECT_EQ(Lines(list), (Strings{"b=20", "c=3", "d=4"}));
}

TEST(StringListValues, ShortcutLines) {
    TStringList list;
    list.Add(rtl::Format("%s=%d", {"ActionRun", 16504}));
    list.Add(rtl::Format("%s=%d", {"ActionConfig", 0}));
    int index = list.IndexOfName("actionrun");
    // A failed search would give -1, and the next call would throw on it, so the test stops here
    // instead.
    ASSERT_EQ(index, 0);
    EXPECT_EQ(rtl::StrToInt(list.ValueFromIndex(index)), 16504);
    list.Put(1, rtl::Format("%s=%d", {"ActionConfig", 32833}));
    EXPECT_EQ(list.Values("ActionConfig"), "32833");
    EXPECT_EQ(list.IndexOf("ACTIONCONFIG=32833"), 1);  // letter case ignored
}

TEST(StringListSorted, DuplicatesPolicy) {
    struct Case {
        rtl::TDuplicates duplicates;
        Strings expected;
        int addedAt;  // where Add("a") answers; -2: refused
    };
    // After "c", "A" and "b" the list is A, b, c, and "a" equals "A" without letter case.
    // dupIgnore answers the index of the line already there, dupAccept puts the new line in front
    // of it, and dupError throws.
    for (const Case& c : {Case{rtl::dupIgnore, {"A", "b", "c"}, 0}, Case{rtl::dupAccept, {"a", "A", "b", "c"}, 0},
                          Case{rtl::dupError, {"A", "b", "c"}, -2}}) {
        SCOPED_TRACE(c.duplicates);
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        // Add answers the index at the moment of insertion: "c" gets 0, then "A" also gets 0 and
        // pushes "c" to 1, where "b" goes next.
        EXPECT_EQ(list.Add("c"), 0);
        EXPECT_EQ(list.Add("A"), 0);
        EXPECT_EQ(list.Add("b"), 1);
        if (c.addedAt == -2) {
            try {
                list.Add("a");
                ADD_FAILURE() << "duplicate accepted";
            } catch (const rtl::EListError& e) {
                EXPECT_EQ(e.Message(), "String list does not allow duplicates");
            }
        } else {
            EXPECT_EQ(list.Add("a"), c.addedAt);
        }
        EXPECT_EQ(Lines(list), c.expected);
    }
}

TEST(StringListSorted, UnsortedListsAcceptDuplicates) {
    TStringList list;
    // The duplicates policy has no effect until the list is sorted, so even dupError lets all
    // three lines in.
    list.SetDuplicates(rtl::dupError);
    Fill(list, {"x", "X", "x"});
    EXPECT_EQ(list.Count(), 3);
}

TEST(StringListSorted, FindAndIndexOf) {
    TStringList list;
    Fill(list, {"delta", "Bravo", "alpha", "charlie"});
    // Turning sorting on also reorders the lines already in the list.
    list.SetSorted(true);
    EXPECT_EQ(Lines(list), (Strings{"alpha", "Bravo", "charlie", "delta"}));
    int index = -1;
    EXPECT_TRUE(list.Find("BRAVO", index));
    EXPECT_EQ(index, 1);
    // A failed search still sets the index, to the place that keeps the order: "beta" goes before
    // "Bravo" at 1, "zulu" after all four lines at 4. That index can equal Count, so it must not
    // be read without checking the result.
    EXPECT_FALSE(list.Find("beta", index));
    EXPECT_EQ(index, 1);  // where it would go
    EXPECT_FALSE(list.Find("zulu", index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(list.IndexOf("Charlie"), 2);
    EXPECT_EQ(list.IndexOf("echo"), -1);
    EXPECT_EQ(list.Add("Beta"), 1);
}

TEST(StringListSorted, OrderChangingOperationsAreRefused) {
    TStringList list;
    Fill(list, {"b", "a", "c"});
    list.SetSorted(true);
    // The indexes are valid for three lines, so an exception can come only from the list being
    // sorted, and the message check confirms it.
    std::vector<std::function<void()>> refused = {[&] { list.Insert(0, "z"); }, [&] { list.Put(0, "z"); },
                                                  [&] { list.Exchange(0, 2); }, [&] { list.Move(0, 2); }};
    for (auto& op : refused) {
        try {
            op();
            ADD_FAILURE() << "allowed";
        } catch (const rtl::EListError& e) {
            EXPECT_EQ(e.Message(), "Operation not allowed on sorted string list");
        }
    }
    EXPECT_EQ(Lines(list), (Strings{"a", "b", "c"}));
    // With sorting off the lines stay where they are, and "z" may stand before "a".
    list.SetSorted(false);
    list.Insert(0, "z");
    EXPECT_EQ(list.Strings(0), "z");
}

TEST(StringListSorted, SortMatchesAReferenceSort) {
    // The fixed seed gives the same strings on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int n : {2, 3, 17, 500}) {
        TStringList list;
        Strings expected;
        for (int i = 0; i < n; ++i) {
            std::string s;
            // Picks 1 to 6 characters. In ASCII "_" lies between the capitals and the small
            // letters, so its place depends on how the comparison folds letter case.
            for (int k = 0, len = 1 + static_cast<int>(random() % 6); k < len; ++k) s += "abAB_z"[random() % 6];
            // The letters before it hold no digit, so the number alone keeps two strings apart.
            // With equal strings two correct sorts could differ in order, as std::sort is not
            // stable.
            s += std::to_string(i);  // distinct even ignoring case
            list.Add(s);
            expected.push_back(s);
        }
        std::sort(expected.begin(), expected.end(),
                  [](const std::string& a, const std::string& b) { return rtl::CompareText(a, b) < 0; });
        list.Sort();
        EXPECT_EQ(Lines(list), expected) << n;
    }
}

TEST(StringListSorted, CustomSortComparesByPosition) {
    TStringList list;
    // The tags live on the stack, so the list may keep their pointers but must not free them.
    rtl::TObject tags[4];
    const char* words[] = {"ccc", "a", "dddd", "bb"};
    for (int i = 0; i < 4; ++i) list.AddObject(words[i], &tags[i]);
    // The callback gets two indexes, not two strings. Subtracting a's length from b's puts the
    // longest first: for "ccc" and "a" it gives 1 - 3 = -2, so "ccc" comes before "a".
    list.CustomSort([](TStringList* l, int a, int b) {
        return static_cast<int>(l->Strings(b).size()) - static_cast<int>(l->Strings(a).size());
    });
    EXPECT_EQ(Lines(list), (Strings{"dddd", "ccc", "bb", "a"}));
    // "dddd" was added at index 2, so its tag is tags[2], although it now stands first.
    EXPECT_EQ(list.Objects(0), &tags[2]);  // objects travel with their lines
    EXPECT_EQ(list.Objects(3), &tags[1]);
}

struct TextCase {
    const char* text;
    Strings lines;
};

// The text with its line breaks spelled out: "a\r\nb" is a_CRLF_b.
std::string Spelled(std::string_view text) {
    // The result serves as a test name, and GoogleTest accepts no empty one.
    if (text.empty()) return "Empty";
    std::string out;
    bool lastBreak = false;
    for (char c : text) {
        const bool isBreak = c == '\r' || c == '\n';
        // An underscore goes in only where text and breaks meet, so "a\r\r\nb" becomes a_CRCRLF_b
        // and a leading break gets none.
        if (!out.empty() && isBreak != lastBreak) out += '_';
        out += c == '\r' ? "CR" : c == '\n' ? "LF" : std::string(1, c);
        lastBreak = isBreak;
    }
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << Spelled(c.text) << " ->";
    for (const std::string& line : c.lines) *os << " \"" << line << '"';
}

class StringListText : public testing::TestWithParam<TextCase> {};

TEST_P(StringListText, SplitsAtEveryKindOfLineBreak) {
    TStringList list;
    // This line must be gone afterwards: SetText replaces the contents and does not append.
    list.Add("previous");
    list.SetText(GetParam().text);
    EXPECT_EQ(Lines(list), GetParam().lines);
}

// CR LF is one break, but LF CR is two, so "a\n\rb" has an empty line in the middle. A break at
// the end closes the last line and starts no new one: "\n" is one empty line, and the empty text
// is none.
INSTANTIATE_TEST_SUITE_P(All, StringListText,
                         testing::Values(TextCase{"a\r\nb", {"a", "b"}}, TextCase{"a\nb", {"a", "b"}},
                                         TextCase{"a\rb", {"a", "b"}},
                                         TextCase{"a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}}, TextCase{"a\r\n", {"a"}},
                                         TextCase{"a\n\nb", {"a", "", "b"}}, TextCase{"a\r\r\nb", {"a", "", "b"}},
                                         TextCase{"a\n\rb", {"a", "", "b"}}, TextCase{"\n", {""}},
                                         TextCase{"\r\n\r\n", {"", ""}}, TextCase{"", {}},
                                         TextCase{"single", {"single"}}),
                         [](const testing::TestParamInfo<TextCase>& info) { return Spelled(info.param.text); });

TEST(StringListText, JoinsWithCrLf) {
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    Fill(list, {"a", "", "b"});
    // Each line gets a CR LF, the last one too. That lets a trailing empty line survive the way
    // back through SetText.
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
    TStringList copy;
    copy.SetText(list.Text());
    EXPECT_EQ(Lines(copy), Lines(list));
}

TEST(StringListCommaText, Writing) {
    struct Case {
        Strings lines;
        const char* text;
    };
    // A line with a blank, comma, quote or tab is put in quotes, and quotes inside are doubled, so
    // d"e is written as "d""e". Empty lines stay bare between commas, but a single empty line is
    // written as "" because bare it would look like an empty list.
    for (const Case& c : {Case{{"a", "b c", "d\"e", "", "x,y", "\"q"}, "a,\"b c\",\"d\"\"e\",,\"x,y\",\"\"\"q\""},
                          Case{{""}, "\"\""}, Case{{}, ""}, Case{{"a"}, "a"}, Case{{"", ""}, ","},
                          Case{{"tab\there"}, "\"tab\there\""}, Case{{"it's"}, "it's"}}) {
        SCOPED_TRACE(c.text);
        TStringList list;
        for (const std::string& s : c.lines) list.Add(s);
        EXPECT_EQ(list.CommaText(), c.text);
        TStringList back;
        back.SetCommaText(list.CommaText());
        if (c.lines != Strings{"", ""}) {  // "," reads back as one empty line
            EXPECT_EQ(Lines(back), c.lines);
        }
    }
}

TEST(StringListCommaText, Reading) {
    struct Case {
        const char* text;
        Strings lines;
    };
    // Blanks separate as commas do, so "d e" is two lines, while blanks around a comma add none.
    // Two commas in a row enclose an empty line, but a final comma adds nothing. A closing quote
    // ends its line even without a separator, and an unclosed one takes the rest of the text.
    for (const Case& c :
         {Case{"a,\"b c\",d e, \"f\"\"g\" ,,h", {"a", "b c", "d", "e", "f\"g", "", "h"}},
          Case{"\"unterminated, still", {"unterminated, still"}}, Case{"a,", {"a"}}, Case{"  ", {}}, Case{"", {}},
          Case{"\"\"", {""}}, Case{"\"ab\"cd", {"ab", "cd"}}, Case{"x , y", {"x", "y"}}}) {
        SCOPED_TRACE(c.text);
        TStringList list;
        list.Add("previous");
        list.SetCommaText(c.text);
        EXPECT_EQ(Lines(list), c.lines);
    }
}

TEST(StringListIndexErrors, EveryIndexedOperationChecks) {
    struct Case {
        const char* what;
        std::function<void(TStringList&)> op;
        int index;
    };
    rtl::TObject tag;
    // The number is the index the message must name. With two indexes it is the bad one:
    // Exchange(0, 2) reports 2 and Move(7, 0) reports 7. Insert fails only from 3 on, since 2 is
    // the end of a two-line list.
    std::vector<Case> cases = {
        {"Strings", [](TStringList& l) { l.Strings(2); }, 2},
        {"Strings-", [](TStringList& l) { l.Strings(-1); }, -1},
        {"Objects", [](TStringList& l) { l.Objects(5); }, 5},
        {"Put", [](TStringList& l) { l.Put(2, "x"); }, 2},
        {"PutObject", [&](TStringList& l) { l.PutObject(3, &tag); }, 3},
        {"Delete", [](TStringList& l) { l.Delete(2); }, 2},
        {"Insert", [](TStringList& l) { l.Insert(3, "x"); }, 3},
        {"Insert-", [](TStringList& l) { l.Insert(-1, "x"); }, -1},
        {"Exchange", [](TStringList& l) { l.Exchange(0, 2); }, 2},
        {"Move to", [](TStringList& l) { l.Move(0, 2); }, 2},
        {"Move from", [](TStringList& l) { l.Move(7, 0); }, 7},
        {"Names", [](TStringList& l) { l.Names(2); }, 2},
        {"ValueFromIndex", [](TStringList& l) { l.ValueFromIndex(-3); }, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list for each case lets the comparison below show that the index is checked before
        // anything is changed.
        TStringList list;
        Fill(list, {"a", "b"});
        try {
            c.op(list);
            ADD_FAILURE() << "no error";
        } catch (const rtl::EListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(c.index) + ")");
        }
        EXPECT_EQ(Lines(list), (Strings{"a", "b"}));  // nothing changed
    }
}

TEST(StringList, InsertMoveExchangeAndObjects) {
    TStringList list;
    rtl::TObject one, two;
    Fill(list, {"a", "b", "c", "d"});
    list.Insert(4, "e");  // at the end is allowed
    list.PutObject(0, &one);
    // The target is the index after the move: "a" leaves 0, the others close up, and "a" ends at 2
    // with its object.
    list.Move(0, 2);
    EXPECT_EQ(Lines(list), (Strings{"b", "c", "a", "d", "e"}));
    EXPECT_EQ(list.Objects(2), &one);
    list.Move(4, 0);
    EXPECT_EQ(Lines(list), (Strings{"e", "b", "c", "a", "d"}));
    list.AddObject("f", &two);
    // Lines and objects are swapped together. "e" had no object, so index 5 answers null
    // afterwards.
    list.Exchange(0, 5);
    EXPECT_EQ(list.Strings(0), "f");
    EXPECT_EQ(list.Objects(0), &two);
    EXPECT_EQ(list.Objects(5), nullptr);
    EXPECT_EQ(list.IndexOfObject(&one), 3);
    list.Delete(0);
    EXPECT_EQ(list.IndexOfObject(&two), -1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, AssignAndAddStrings) {
    TStringList source, target;
    rtl::TObject tag;
    source.AddObject("x", &tag);
    source.Add("y");
    target.Add("old");
    target.Assign(source);
    EXPECT_EQ(Lines(target), (Strings{"x", "y"}));
    EXPECT_EQ(target.Objects(0), &tag);
    // Assigning a list to itself must not clear it before the lines are copied.
    target.Assign(target);
    EXPECT_EQ(Lines(target), (Strings{"x", "y"}));
    // Only the lines present at the start may be added, or the loop would chase its own growth.
    target.AddStrings(target);
    EXPECT_EQ(Lines(target), (Strings{"x", "y", "x", "y"}));
    TStringList sorted;
    sorted.SetSorted(true);
    // The policy was not set, and the repeated "x" and "y" are dropped, so a sorted list ignores
    // duplicates by default.
    sorted.AddStrings(target);  // the target's own rules apply
    EXPECT_EQ(Lines(sorted), (Strings{"x", "y"}));
}

struct ChangeCounter {
    int changing = 0, changed = 0;
    void Changing(rtl::TObject*) { ++changing; }
    void Changed(rtl::TObject* sender) {
        ++changed;
        lastSender = sender;
    }
    rtl::TObject* lastSender = nullptr;
};

TEST(StringList, ChangeNotification) {
    TStringList list;
    ChangeCounter counter;
    list.OnChanging = rtl::TNotifyEvent::Bind<&ChangeCounter::Changing>(&counter);
    list.OnChange = rtl::TNotifyEvent::Bind<&ChangeCounter::Changed>(&counter);
    list.Add("a");
    EXPECT_EQ(counter.changing, 1);
    EXPECT_EQ(counter.changed, 1);
    EXPECT_EQ(counter.lastSender, &list);

    // Updates nest. The two edits inside add only one to each counter, however many lines they
    // touch.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("b");
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(counter.changed, 1);  // held back until the outermost EndUpdate
    list.EndUpdate();
    EXPECT_EQ(counter.changing, 2);
    EXPECT_EQ(counter.changed, 2);

    // Replacing the whole text is one change, not one for each line.
    list.SetText("x\ny\nz");
    EXPECT_EQ(counter.changed, 3);
    list.SetCommaText("1,2");
    EXPECT_EQ(counter.changed, 4);
    try {
        list.Insert(9, "bad");
    } catch (const rtl::EListError&) {}
    EXPECT_EQ(counter.changed, 4);  // a refused change is no change
}

TEST(StringList, StreamRoundTrip) {
    TStringList list;
    Fill(list, {"one", "two=2", ""});
    rtl::TMemoryStream stream;
    stream.WriteBuffer("head", 4);
    list.SaveToStream(stream);
    // Saving left the stream at its end, so it is set behind "head" before reading. Unlike the
    // memory stream's LoadFromStream, the list does not rewind its source.
    stream.SetPosition(4);
    TStringList back;
    back.LoadFromStream(stream);  // from the position on
    EXPECT_EQ(Lines(back), Lines(list));
}

}  // namespace
