// The regular-expression edit: typing filtered by the input expression, Valid, and the
// refusal of expressions that do not compile.
#include <gtest/gtest.h>

#include <string>

#include "framework/controls/REEdit.h"
#include "platform/Clipbrd.h"
#include "platform/SysUtils.h"

using fh::TREEdit;

namespace {

constexpr const char* kPrefixInput = "^[a-z, A-Z,_]*$";
constexpr const char* kPrefix = "^[a-z, A-Z,_]{1,}$";

// The typed character replaces the selection at the caret; that text is what the input
// expression judges.
TEST(REEditTyping, InputExpressionJudgesTheTextAsTheKeyLeavesIt) {
    struct Case {
        const char* input;
        const char* text;
        int selStart, selLength;
        char key;
        const char* after;
    };
    const Case cases[] = {
        {"", "ab", 2, 0, '7', "ab7"},
        {kPrefixInput, "ab", 2, 0, '7', "ab"},
        {kPrefixInput, "ab", 2, 0, 'c', "abc"},
        {kPrefixInput, "ab", 1, 0, ' ', "a b"},
        {kPrefixInput, "ab", 0, 0, ',', ",ab"},
        {kPrefixInput, "ab", 2, 0, '_', "ab_"},
        {kPrefixInput, "ab", 1, 0, '1', "ab"},
        // Backspace always works, even where the text left does not match.
        {kPrefixInput, "ab1", 3, 0, '\b', "ab"},
        {"^x+$", "xyz", 1, 2, '\b', "x"},
        // At the caret, not at the end.
        {"^[A-Z][a-z]*$", "bc", 0, 0, 'A', "Abc"},
        {"^[A-Z][a-z]*$", "Ab", 0, 0, 'x', "Ab"},
        // In place of the selection.
        {"^[0-9]{0,3}$", "123", 1, 1, '9', "193"},
        {"^[0-9]{0,3}$", "123", 3, 0, '9', "123"},
        {"^[a-z]{2}$", "abcd", 1, 3, 'x', "ax"},
    };
    for (const Case& c : cases) {
        TREEdit edit(nullptr);
        edit.SetInputExpression(c.input);
        edit.SetText(c.text);
        edit.SetSelStart(c.selStart);
        edit.SetSelLength(c.selLength);
        edit.KeyPress(c.key);
        EXPECT_EQ(edit.Text(), c.after) << c.input << " on \"" << c.text << "\" at " << c.selStart << "+" << c.selLength
                                        << " key " << int(c.key);
    }
}

// Control characters are judged like any other: Ctrl+X (24) cuts only when the text
// with that character in place of the selection matches.
TEST(REEditTyping, ClipboardKeysAreRefusedUnlessTheCandidateMatches) {
    for (const char* input : {kPrefixInput, "^[^0-9]*$"}) {
        const bool passes = std::string(input) != kPrefixInput;
        vcl::Clipboard().SetAsText("before");
        TREEdit edit(nullptr);
        edit.SetInputExpression(input);
        edit.SetText("abc");
        edit.SelectAll();
        edit.KeyPress(24);
        EXPECT_EQ(edit.Text(), passes ? "" : "abc") << input;
        EXPECT_EQ(vcl::Clipboard().AsText(), passes ? "abc" : "before") << input;
    }
}

TEST(REEditTyping, RefusedCharacterNeverReachesOnKeyPress) {
    struct KeyLog {
        std::string Keys;
        void Press(rtl::TObject*, char& key) { Keys += key; }
    } log;
    TREEdit edit(nullptr);
    edit.SetInputExpression(kPrefixInput);
    edit.OnKeyPress = vcl::TKeyPressEvent::Bind<&KeyLog::Press>(&log);
    for (char k : std::string("a1b")) edit.KeyPress(k);
    EXPECT_EQ(log.Keys, "ab");
    EXPECT_EQ(edit.Text(), "ab");
}

TEST(REEditValid, ExpressionAndCanEmptyDecide) {
    struct Case {
        const char* expression;
        bool canEmpty;
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"", true, "", true},
        {"", false, "", false},
        {"", false, "1 2", true},
        {kPrefix, true, "", false},  // the expression wants one character
        {kPrefix, true, "Ab, c_", true},
        {kPrefix, true, "ab1", false},
        {"b", true, "abc", true},  // a match anywhere counts
        {"^\\d+(?=x)", true, "12x", true},
        {"^\\d+(?=x)", true, "12y", false},
    };
    for (const Case& c : cases) {
        TREEdit edit(nullptr);
        edit.SetExpression(c.expression);
        edit.SetCanEmpty(c.canEmpty);
        edit.SetText(c.text);
        EXPECT_EQ(edit.Valid(), c.valid) << c.expression << " on \"" << c.text << "\"";
        EXPECT_EQ(edit.Empty(), std::string(c.text).empty());
    }
}

TEST(REEditExpressions, InvalidExpressionIsRefusedEveryTimeAndTheOldOneKept) {
    struct Setter {
        void (TREEdit::*set)(const std::string&);
        const std::string& (TREEdit::*get)() const;
        const char* message;
    };
    for (Setter s :
         {Setter{&TREEdit::SetExpression, &TREEdit::Expression, "Invalid regular expression"},
          Setter{&TREEdit::SetInputExpression, &TREEdit::InputExpression, "Invalid input regular expression"}}) {
        TREEdit edit(nullptr);
        (edit.*s.set)("^a+$");
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                (edit.*s.set)("([a-");
                ADD_FAILURE() << "no error for an invalid expression";
            } catch (const rtl::Exception& e) {
                EXPECT_EQ(e.Message(), s.message);
            }
            EXPECT_EQ((edit.*s.get)(), "^a+$");
        }
        (edit.*s.set)("");
        EXPECT_EQ((edit.*s.get)(), "");
        (edit.*s.set)("");
        EXPECT_EQ((edit.*s.get)(), "");
    }
}

// The checks keep working with what was stored after a refused expression.
TEST(REEditExpressions, ChecksUseTheStoredExpressionAfterARefusal) {
    TREEdit edit(nullptr);
    edit.SetExpression("^a+$");
    edit.SetInputExpression("^a*$");
    EXPECT_THROW(edit.SetExpression("("), rtl::Exception);
    EXPECT_THROW(edit.SetInputExpression("("), rtl::Exception);
    edit.KeyPress('a');
    edit.KeyPress('b');
    EXPECT_EQ(edit.Text(), "a");
    EXPECT_TRUE(edit.Valid());
}

}  // namespace
