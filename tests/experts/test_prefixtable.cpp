// The prefix table: lookup, the shared text routines, the configuration view, the
// settings store (a memory store behind the headless IDE) and prefix define files.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "experts/forms/FHPrefixTable.h"
#include "framework/FHExpert.h"
#include "framework/FHTextUtils.h"
#include "headless/HeadlessIDE.h"
#include "ide/FHOTALib.h"
#include "ide/IDEServices.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"

namespace {

// A string list made of the lines given.
struct Lines : rtl::TStringList {
    // Adds the lines unchanged, so a test can also set up duplicates, lines without "=" and lines
    // with an empty name.
    Lines(std::initializer_list<const char*> lines) {
        for (const char* line : lines) Add(line);
    }
};

// ---- text routines --------------------------------------------------------------------------

TEST(TextUtils, TextStartsWithIgnoresLetterCase) {
    // An empty prefix starts no text at all. In the last pair "b" matches "B", but the bytes e9
    // and c9 do not match each other: letter case is ignored for ASCII letters only.
    struct Case {
        const char* prefix;
        const char* text;
        bool starts;
    } cases[] = {
        {"btn", "btnButton1", true}, {"btn", "BTNButton1", true}, {"BTN", "btnOk", true},
        {"btn", "btn", true},        {"btn", "bt", false},        {"btn", "Button1", false},
        {"btn", "xbtn", false},      {"", "Button1", false},      {"b\xe9", "B\xc9x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(fh::TextStartsWith(c.prefix, c.text), c.starts) << c.prefix << " " << c.text;
}

// The digits in the middle of a1b22 stay, giving a1b. A text made of digits alone is returned
// whole, so stripping never turns a non-empty text into an empty one.
TEST(TextUtils, StripTrailingDigitsDropsOnlyTheLastRun) {
    struct Case {
        const char* text;
        const char* stripped;
    } cases[] = {
        {"btnButton1", "btnButton"},
        {"Edit123", "Edit"},
        {"a1b22", "a1b"},
        {"Button", "Button"},
        {"123", "123"},
        {"", ""},
        {"x0", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(fh::StripTrailingDigits(c.text), c.stripped) << c.text;
}

// The line tedit=edt fills the installed TEdit= and takes its spelling. TButton first gets btn and
// then b2, so the last duplicate wins here, whereas LookupPrefix takes the first.
TEST(TextUtils, MergeOverlaysMatchingNamesAndAppendsTheRestInOrder) {
    Lines names({"TButton=", "TLabel=", "TEdit="});
    Lines table({"TMyGrid=grd", "tedit=edt", "TButton=btn", "TOther=oth", "TButton=b2"});
    std::unique_ptr<rtl::TStringList> merged = fh::MergeNameValueLists(names, table);
    // The installed spelling stays; a later line of the same class overrides the view;
    // classes that are not installed come after every installed one.
    EXPECT_EQ(merged->Text(), "TButton=b2\r\nTLabel=\r\nTEdit=edt\r\nTMyGrid=grd\r\nTOther=oth\r\n");
    EXPECT_EQ(names.Count(), 3);  // the inputs are left alone
    EXPECT_EQ(names.Strings(0), "TButton=");
}

// The name ends at the first "=", so the prefix here is "a=b " with its trailing blank. Lines
// without a usable name match nothing and are appended as they stand.
TEST(TextUtils, MergeKeepsTheWholePrefixAfterTheFirstEquals) {
    Lines names({"TButton="});
    Lines table({"TButton=a=b ", "=x", "NoEquals"});
    std::unique_ptr<rtl::TStringList> merged = fh::MergeNameValueLists(names, table);
    EXPECT_EQ(merged->Text(), "TButton=a=b \r\n=x\r\nNoEquals\r\n");
}

// ---- lookup ---------------------------------------------------------------------------------

TEST(PrefixLookup, FirstLineOfTheClassLetterCaseIgnoredNoAncestors) {
    Lines table({"TLabel=", "TButton=btn", "TBUTTON=other", "TBitBtn", "TEdit=e=1"});
    struct Case {
        const char* className;
        const char* prefix;
    } cases[] = {
        {"TButton", "btn"}, {"tbutton", "btn"},  // letter case ignored, first line wins
        {"TMyButton", ""},                       // derived class without a line of its own
        {"TLabel", ""},                          // an empty value part is no prefix
        {"TBitBtn", ""},                         // a line without "=" names no class
        {"TEdit", "e=1"},   {"", ""},
    };
    // A missing line and a line with an empty value both give an empty string, so a caller cannot
    // tell the two apart from the result.
    for (const Case& c : cases) EXPECT_EQ(fh::LookupPrefix(table, c.className), c.prefix) << c.className;
}

TEST(PrefixLookup, SetPrefixChangesTheFirstLineOrAppends) {
    // The first matching line is replaced as a whole, so the class takes the spelling passed in:
    // TButton becomes TBUTTON. The duplicate tbutton=b2 stays, but lookups never reach it, because
    // they stop at the first line.
    Lines table({"TButton=btn", "tbutton=b2"});
    fh::SetPrefix(table, "TBUTTON", "cmd");
    fh::SetPrefix(table, "TEdit", "edt");
    EXPECT_EQ(table.Text(), "TBUTTON=cmd\r\ntbutton=b2\r\nTEdit=edt\r\n");
}

// ---- settings store and prefix define files -------------------------------------------------

class PrefixStore : public ::testing::Test {
protected:
    // Puts a headless IDE on top of the memory store and makes its services the global ones, so
    // the table code reads and writes store_ and each test starts with an empty one.
    void SetUp() override {
        ide_ = std::make_unique<headless::THeadlessIDE>(store_);
        fh::BorlandIDEServices =
            rtl::IPtr<ota::IBorlandIDEServices>(static_cast<ota::IBorlandIDEServices*>(&ide_->Services()));
        std::string pattern = testing::TempDir() + "prefixtable_XXXXXX";
        // mkdtemp writes the final name into the buffer it is given, so pattern may be copied to
        // dir_ only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The global refers to services that belong to ide_, so it is cleared before the IDE is
        // destroyed.
        fh::BorlandIDEServices = nullptr;
        ide_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::string Key() const { return fh::SettingsRootKey() + fh::PrefixTableSection; }
    // The stored values of the table key, as "name=data" lines in the store's order
    // (non-string data shown by type).
    std::string Stored() {
        // Keeps the store's own order instead of sorting, because the tests also check the order
        // in which values were written.
        std::string out;
        for (const std::string& name : store_.GetValueNames(vcl::HKEY_CURRENT_USER, Key())) {
            // Used without a check: the name has just been listed under the same key, so the value
            // exists.
            auto value = store_.ReadValue(vcl::HKEY_CURRENT_USER, Key(), name);
            out += name + "=" + (value->Type == vcl::rdString ? value->Text : "<other>") + "\n";
        }
        return out;
    }
    void Put(const std::string& name, const vcl::TRegValue& value) {
        // The first Put of a test finds no key, so it is created here. On later calls the values
        // already under it stay, which is how a test builds up several.
        store_.CreateKey(vcl::HKEY_CURRENT_USER, Key());
        store_.WriteValue(vcl::HKEY_CURRENT_USER, Key(), name, value);
    }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }
    std::string WriteFile(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so a caller that gets the path
        // can read the complete file.
        std::ofstream(File(name), std::ios::binary) << bytes;
        return File(name);
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Declared before ide_, which is built on it, so the store is destroyed after the IDE.
    vcl::TMemoryRegistryStore store_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
    std::filesystem::path dir_;
};

TEST_F(PrefixStore, NoKeyOrAnEmptyKeyGivesAnEmptyTable) {
    // The table starts with a line so that the load has something to clear; an empty table at the
    // start would prove nothing.
    Lines table({"TButton=btn"});
    fh::LoadPrefixTable(table);  // no key at all
    EXPECT_EQ(table.Count(), 0);
    store_.CreateKey(vcl::HKEY_CURRENT_USER, Key());
    // Filled again because the first load emptied it. Now the key exists but holds no values,
    // which is the second case.
    table.Add("TButton=btn");
    fh::LoadPrefixTable(table);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(fh::LookupPrefix(table, "TButton"), "");
}

// Of the nine values put here, three become lines. The other six are skipped one by one with a
// warning, and a bad value does not stop the load of those after it.
TEST_F(PrefixStore, LoadsUsableValuesInStoreOrderAndNamesTheOthers) {
    Put("TEdit", vcl::TRegValue::String("edt"));
    Put("TTimer", vcl::TRegValue::Integer(7));  // not a string: no line, not "Error"
    Put("TMemo", vcl::TRegValue::Binary("mem"));
    Put("TLabel", vcl::TRegValue::ExpandString("lbl"));
    Put("", vcl::TRegValue::String("default value"));  // the key's own value names no class
    Put("TButton", vcl::TRegValue::String(""));        // no prefix
    Put("TPanel", vcl::TRegValue::String("pnl-"));     // a prefix no component name can begin with
    Put("T-Shape", vcl::TRegValue::String("shp"));     // no class name
    Put("TImage", vcl::TRegValue::String("img"));
    // The driver is local, so it is installed only around the load and taken out again before the
    // test ends; otherwise the global would point to a destroyed object.
    vcl::TRecordingUIDriver ui;
    vcl::SetUIDriver(&ui);
    rtl::TStringList table;
    fh::LoadPrefixTable(table);
    vcl::SetUIDriver(nullptr);
    // TImage comes last although it sorts first: the lines follow the order of storing. An
    // expandable string counts as text like a plain one.
    EXPECT_EQ(table.Text(), "TEdit=edt\r\nTLabel=lbl\r\nTImage=img\r\n");
    // Each value left out is named, with what is wrong with it.
    std::string shown;
    // Captions and texts are joined, so the checks below hold whether the warnings come in one box
    // or in several.
    for (const auto& record : ui.Records()) shown += record.Caption + ": " + record.Text + "\n";
    for (const char* named :
         {"PrefixExpert\\Prefixes\\TTimer: a number is not text",
          "PrefixExpert\\Prefixes\\TMemo: binary data is not text", "PrefixExpert\\Prefixes\\: '' is not a class name",
          "PrefixExpert\\Prefixes\\TButton: '' is not a prefix",
          "PrefixExpert\\Prefixes\\TPanel: 'pnl-' is not a prefix",
          "PrefixExpert\\Prefixes\\T-Shape: 'T-Shape' is not a class name"})
        EXPECT_NE(shown.find(named), std::string::npos) << named << "\n" << shown;
    // A value that was loaded must not be named among the warnings.
    EXPECT_EQ(shown.find("TEdit"), std::string::npos) << shown;
    EXPECT_EQ(shown.rfind("Warning: ", 0), 0u) << shown;
}

TEST_F(PrefixStore, SaveThenLoadGivesTheSameTableAndDropsRemovedClasses) {
    // Both values are there before the save: TOld, which the new table lacks, and TEdit, with a
    // different prefix. If old values were merely overwritten, TEdit would still stand ahead of
    // TButton.
    Put("TOld", vcl::TRegValue::String("old"));
    Put("TEdit", vcl::TRegValue::String("e"));
    Lines table({"TButton=btn", "TEdit=edt", "TPanel=p_1"});
    fh::SavePrefixTable(table);
    // The removed class is gone from the store, and the values follow table order.
    EXPECT_EQ(Stored(), "TButton=btn\nTEdit=edt\nTPanel=p_1\n");
    rtl::TStringList loaded;
    fh::LoadPrefixTable(loaded);
    EXPECT_EQ(loaded.Text(), table.Text());
    EXPECT_EQ(fh::LookupPrefix(loaded, "TOld"), "");
}

// Lookups use the first line of a class, so the save must keep that one: btn and not other. Lines
// that name no class are dropped here without an error, whereas SavePrefixFile refuses a table
// that has them.
TEST_F(PrefixStore, SaveKeepsTheFirstLineOfADuplicatedClass) {
    Lines table({"TButton=btn", "tbutton=other", "NoEquals", "=x"});
    fh::SavePrefixTable(table);
    EXPECT_EQ(Stored(), "TButton=btn\n");
    rtl::TStringList loaded;
    fh::LoadPrefixTable(loaded);
    EXPECT_EQ(fh::LookupPrefix(loaded, "TButton"), fh::LookupPrefix(table, "TButton"));
}

TEST_F(PrefixStore, DefinedPrefixIsUsedAtOnceAndSurvivesTheNextSave) {
    Lines prefixes({"TButton=btn"});
    rtl::TStringList prefixTable;
    prefixTable.Assign(prefixes);
    // The definition goes to three places in one call: the working copy, the expert's own list and
    // the store. If it were missing from the expert's list, the save step below would wipe it out.
    fh::DefinePrefix("TEdit", "edt", prefixTable, prefixes);
    EXPECT_EQ(fh::LookupPrefix(prefixTable, "tedit"), "edt");
    // Only the new class is written; TButton=btn is not in the store before the full save.
    EXPECT_EQ(Stored(), "TEdit=edt\n");  // written at once, before any save
    // The expert's save step: the working copy is reset from the expert's table, which is
    // then written; the definition is still in both.
    prefixTable.Assign(prefixes);
    // Writes the whole list, so TButton reaches the store as well. TEdit comes second because the
    // definition was appended to the list.
    fh::SavePrefixTable(prefixes);
    EXPECT_EQ(fh::LookupPrefix(prefixTable, "TEdit"), "edt");
    rtl::TStringList loaded;
    fh::LoadPrefixTable(loaded);
    EXPECT_EQ(loaded.Text(), "TButton=btn\r\nTEdit=edt\r\n");
}

TEST_F(PrefixStore, ConfigurationViewListsInstalledClassesThenTheOthers) {
    std::unique_ptr<rtl::TStringList> installed = fh::GetInstalledComponentNames();
    // Greater than 0, not just found: TButton must not be the first class, because the last check
    // expects the first row to be without a prefix.
    ASSERT_GT(installed->IndexOf("TButton"), 0);
    rtl::TStringList names;
    for (int i = 0; i < installed->Count(); ++i) names.Add(installed->Strings(i) + "=");
    Lines table({"TNotInstalled=ni", "tbutton=btn"});
    std::unique_ptr<rtl::TStringList> view = fh::MergeNameValueLists(names, table);
    // One row more than the installed classes: TNotInstalled adds its own, while tbutton merges
    // into the row of TButton and gets that row's spelling.
    ASSERT_EQ(view->Count(), installed->Count() + 1);
    EXPECT_EQ(view->Strings(installed->IndexOf("TButton")), "TButton=btn");
    EXPECT_EQ(view->Strings(view->Count() - 1), "TNotInstalled=ni");
    EXPECT_EQ(view->Strings(0), installed->Strings(0) + "=");
}

// A file keeps both lines of a duplicated class, in order, unlike the store, which keeps one value
// for each class. The comment line at the top is skipped on loading.
TEST_F(PrefixStore, PrefixFileLoadsBackToTheSameTable) {
    Lines table({"TButton=btn", "TEdit=_e2", "tbutton=dup", "T_2=x"});
    const std::string path = File("table.pre");
    fh::SavePrefixFile(table, path);
    EXPECT_EQ(ReadFile(path), "; Fernhold prefix define file\r\nTButton=btn\r\nTEdit=_e2\r\ntbutton=dup\r\nT_2=x\r\n");
    Lines loaded({"TOld=old"});  // loading replaces what was there
    fh::LoadPrefixFile(loaded, path);
    EXPECT_EQ(loaded.Text(), table.Text());

    // An empty table must also survive the trip. The list still holds four lines from the load
    // above, so a count of 0 shows that loading a file without entries clears it.
    rtl::TStringList empty;
    fh::SavePrefixFile(empty, path);
    fh::LoadPrefixFile(loaded, path);
    EXPECT_EQ(loaded.Count(), 0);
}

TEST_F(PrefixStore, PrefixFileWrittenByHandIsRead) {
    // One text with all that is tolerated: a byte order mark, comments, blank lines, blanks around
    // the name and the prefix, both kinds of line end, and a last line without one. The tab before
    // the semicolon does not keep that line from being a comment, so TEdit is absent below.
    const std::string path =
        WriteFile("hand.pre", "\xEF\xBB\xBF; my prefixes\n\n   \n  TButton = btn \r\n\t; TEdit=edt\nTMemo=mem");
    rtl::TStringList table;
    fh::LoadPrefixFile(table, path);
    EXPECT_EQ(table.Text(), "TButton=btn\r\nTMemo=mem\r\n");
}

TEST_F(PrefixStore, BadPrefixFileIsRefusedWithItsLineAndLeavesTheTable) {
    struct Case {
        const char* what;
        // A std::string and not a char pointer, because one case begins with a zero byte, where a
        // C string would end; its length of 7 is given for the same reason.
        std::string bytes;
        // The text that must follow the file's path at the start of the message. The number in
        // brackets counts every line, comments and blank ones included, so the empty TLabel after
        // a comment and a blank line is reported as 3.
        const char* where;
    } cases[] = {
        {"no equals", "TButton=btn\r\nTEdit\r\n", "(2): "},
        {"no class name", "=btn\r\n", "(1): "},
        {"digit first", "; c\r\n1TButton=btn\r\n", "(2): "},
        {"blank inside the name", "T Button=btn\r\n", "(1): "},
        {"binary garbage", std::string("\x00\x01\xff=\x80\r\n", 7), "(1): "},
        {"a form file", "object Form1: TForm1\r\n  Left = 0\r\nend\r\n", "(1): "},
        // The prefix must be one the dialogs take: a component name can begin with it.
        {"a dash in the prefix", "TButton=btn\r\nTEdit=ed-t\r\n", "(2): invalid prefix 'ed-t' of TEdit"},
        {"a blank inside the prefix", "TMemo=m m\r\n", "(1): invalid prefix 'm m' of TMemo"},
        {"a digit first", "TMemo=1m\r\n", "(1): invalid prefix"},
        {"no prefix", "; c\r\n\r\nTLabel=\r\n", "(3): invalid prefix '' of TLabel"},
        {"a second equals sign", "TPanel=p=1\r\n", "(1): invalid prefix 'p=1'"},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFile("bad.pre", c.bytes);
        // Holds a line that none of the files contain, so both a table cleared too early and a
        // partly loaded one are noticed. In the first case TButton=btn is a good line ahead of the
        // bad one and still must not arrive.
        Lines table({"TKeep=k"});
        try {
            fh::LoadPrefixFile(table, path);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const fh::EPrefixFileError& e) {
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the message begins with the path and the line number.
            EXPECT_EQ(e.Message().rfind(path + c.where, 0), 0u) << c.what << ": " << e.Message();
        }
        EXPECT_EQ(table.Text(), "TKeep=k\r\n") << c.what;
    }
}

TEST_F(PrefixStore, MissingPrefixFileRaisesTheStreamError) {
    Lines table({"TKeep=k"});
    // A file that cannot be opened raises the stream's own error, not the one for bad contents,
    // and the table keeps its line as it does after a bad file.
    EXPECT_THROW(fh::LoadPrefixFile(table, File("absent.pre")), rtl::EStreamError);
    EXPECT_EQ(table.Count(), 1);
}

TEST_F(PrefixStore, TableThatWouldNotLoadBackIsNotSaved) {
    // The file has contents before the save, so the test can see whether a refused save has
    // touched it.
    const std::string path = WriteFile("keep.pre", "TButton=btn\r\n");
    for (const char* line :
         {"NoEquals", "=x", "T-X=y", " TEdit=e", "TMemo=m\r\nTX=y", "TLabel=", "TLabel=l l", "TPanel=p-1"}) {
        // Each bad line follows a good one, so a save that checked line by line while writing
        // would already have replaced the file. Some of these would load back differently rather
        // than fail: the blank before TEdit would be trimmed, and the line with a break inside
        // would return as two.
        Lines table({"TEdit=edt", line});
        EXPECT_THROW(fh::SavePrefixFile(table, path), fh::EPrefixFileError) << line;
        // The old bytes must still be there, which requires the whole table to be checked before
        // the file is opened for writing.
        EXPECT_EQ(ReadFile(path), "TButton=btn\r\n") << line;
    }
}

}  // namespace
