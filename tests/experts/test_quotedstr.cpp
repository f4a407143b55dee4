// The quoted-string expert in this process: its action on the headless IDE's editor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "experts/source/FHQuotedStr.h"
#include "headless/HeadlessIDE.h"
#include "headless/modules/EditView.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "ide/IDEServices.h"
#include "platform/ActnList.h"
#include "platform/Registry.h"
#include "tests/headless/EditorsFixture.h"

namespace {

const char* const kForm = "object Form1: TForm1\r\nend\r\n";

class QuotedStr : public ::testing::Test {
protected:
    void SetUp() override {
        ide_ = std::make_unique<headless::THeadlessIDE>(store_);
        fh::BorlandIDEServices =
            rtl::IPtr<ota::IBorlandIDEServices>(static_cast<ota::IBorlandIDEServices*>(&ide_->Services()));
        expert_ = new fh::TFHQuotedStrExpert();
        ref_ = rtl::IPtr<fh::IFHEWizard>(expert_);
    }
    void TearDown() override {
        ref_ = nullptr;
        fh::BorlandIDEServices = nullptr;
        ide_.reset();
    }

    // Opens a unit (with a form beside it unless `form` is off) and answers its editor.
    headless::TSourceEditor& Open(const std::string& text, bool form = true, const std::string& name = "Unit1") {
        if (form) folder_.Write(name + ".dfm", kForm);
        rtl::IPtr<headless::TModule> m = ide_->Modules().Open(folder_.Write(name + ".pas", text));
        return *m->SourceEditor();
    }
    // Marks a block as the user does, from (line1, col1) to (line2, col2), columns from 1.
    static void Mark(headless::TSourceEditor& e, int line1, int col1, int line2, int col2,
                     ota::TOTABlockType style = ota::btNonInclusive) {
        rtl::IPtr<ota::IOTAEditView> view = e.GetEditView(0);
        rtl::IPtr<ota::IOTAEditBlock> block = view->GetBlock();
        block->SetStyle(style);
        view->GetPosition()->Move(line1, col1);
        block->BeginBlock();
        view->GetPosition()->Move(line2, col2);
        block->EndBlock();
    }
    vcl::TAction* Action() const { return expert_->GetAction(); }
    bool Enabled() {
        Action()->Update();
        return Action()->Enabled();
    }

    vcl::TMemoryRegistryStore store_;
    TTempFolder folder_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
    fh::TFHQuotedStrExpert* expert_ = nullptr;
    rtl::IPtr<fh::IFHEWizard> ref_;
};

TEST(QuoteLines, TurnsEveryLineIntoALiteralAndKeepsATrailingLineBreak) {
    struct Case {
        const char* Text;
        const char* Break;
        const char* Literals;
    } cases[] = {
        {"abc\r\nit's", "\r\n", "'abc'\r\n'it''s'"},
        {"abc\r\nit's\r\n", "\r\n", "'abc'\r\n'it''s'\r\n"},  // whole lines: the last break stays
        {"a\r\n\r\nb", "\r\n", "'a'\r\n''\r\n'b'"},
        {"a\nb\rc\r\nd", "\r\n", "'a'\r\n'b'\r\n'c'\r\n'd'"},  // LF, lone CR and CR LF all end lines
        {"a\nb\n", "\n", "'a'\n'b'\n"},
        {"''", "\r\n", "''''''"},
        {"{ x } // (* y *)", "\r\n", "'{ x } // (* y *)'"},
        {"\r\n", "\r\n", "''\r\n"},
        {"", "\r\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fh::QuoteLines(c.Text, c.Break), c.Literals) << c.Text;
}

TEST_F(QuotedStr, IdentityAndActionTexts) {
    EXPECT_EQ(expert_->GetSectionName(), "QuotedStrExpert");
    EXPECT_EQ(expert_->GetIDString(), "Fernhold.QuotedStrExpert");
    EXPECT_EQ(expert_->GetName(), "QuotedStr Expert");
    EXPECT_EQ(expert_->GetIconName(), "IDI_Quoted");
    EXPECT_EQ(Action()->Caption(), "QuotedStr Expert");
    EXPECT_EQ(Action()->Name(), "QuotedStrAction");
    EXPECT_EQ(Action()->Hint(), "QuotedStr Expert");
}

TEST_F(QuotedStr, StreamBlocksBecomeLiteralsOnConsecutiveLinesAndTheBlockCollapses) {
    struct Case {
        const char* Name;
        const char* Text;
        int L1, C1, L2, C2;
        const char* Result;
    } cases[] = {
        {"two lines", "abc\r\nit's\r\nnext\r\n", 1, 1, 2, 5, "'abc'\r\n'it''s'\r\nnext\r\n"},
        // The marked line break stays: the next line is not glued onto the last literal.
        {"whole lines", "abc\r\nit's\r\nnext\r\n", 1, 1, 3, 1, "'abc'\r\n'it''s'\r\nnext\r\n"},
        {"empty line inside", "a\r\n\r\nb;\r\n", 1, 1, 3, 2, "'a'\r\n''\r\n'b';\r\n"},
        {"part of a line", "x := abc;\r\n", 1, 6, 1, 9, "x := 'abc';\r\n"},
        // Literals are joined with CR LF; the block's own last line break is kept as it was.
        {"LF file", "a\nb\nc\n", 1, 1, 3, 1, "'a'\r\n'b'\nc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        headless::TSourceEditor& e = Open(c.Text);
        Mark(e, c.L1, c.C1, c.L2, c.C2);
        ASSERT_TRUE(Enabled());
        EXPECT_TRUE(Action()->Execute());
        EXPECT_EQ(e.Text(), c.Result);
        EXPECT_EQ(e.GetBlockStart(), e.GetBlockAfter());
        EXPECT_EQ(e.Buffer().UndoCount(), 1);  // one insert, one undo step
        ide_->Modules().CloseAll();
    }
}

TEST_F(QuotedStr, ColumnBlocksQuoteEachLinesPartInPlace) {
    // Columns 3 to 5 (block bounds: char indexes 2 and 5) of three lines; the middle line
    // ends before the column, the last holds a quote, the fourth only blanks there.
    headless::TSourceEditor& e = Open("abcdefg\r\na\r\nxy'z'w\r\nab   fg\r\nrest\r\n");
    Mark(e, 1, 3, 4, 6, ota::btColumn);
    ASSERT_TRUE(Enabled());
    EXPECT_TRUE(Action()->Execute());
    EXPECT_EQ(e.Text(),
              "ab'cde'fg\r\n"
              "a '    '\r\n"  // nothing under the column: E - S + 1 blanks, at the column
              "xy'''z'''w\r\n"
              "ab'    'fg\r\n"
              "rest\r\n");
    EXPECT_EQ(e.GetBlockStart(), e.GetBlockAfter());
}

TEST_F(QuotedStr, TheActionIsEnabledOnlyForMarkedTextOfAUnitWithAFormInFront) {
    headless::TSourceEditor& e = Open("abc\r\n   \r\n");
    EXPECT_FALSE(Enabled()) << "no block marked";
    Mark(e, 1, 1, 1, 4);
    EXPECT_TRUE(Enabled());
    Mark(e, 2, 1, 3, 1);
    EXPECT_FALSE(Enabled()) << "blanks and a line break only";
    Mark(e, 1, 1, 1, 4);
    ide_->Modules().ShowModule(*e.Module(), true);
    EXPECT_EQ(rtl::ExtractFileExt(ide_->Modules().GetCurrentFile()), ".dfm");
    EXPECT_FALSE(Enabled()) << "the form in front";
    ide_->Modules().ShowModule(*e.Module());
    EXPECT_TRUE(Enabled());
    expert_->SetActive(false);
    EXPECT_FALSE(Enabled()) << "switched off";
    EXPECT_FALSE(Action()->Execute());
    EXPECT_EQ(e.Text(), "abc\r\n   \r\n");
    expert_->SetActive(true);

    headless::TSourceEditor& plain = Open("abc\r\n", false, "Plain");
    Mark(plain, 1, 1, 1, 4);
    EXPECT_FALSE(Enabled()) << "a unit without a form";
    ide_->Modules().CloseAll();
    EXPECT_FALSE(Enabled()) << "nothing open";
}

TEST_F(QuotedStr, AFailedInsertStillCollapsesTheBlock) {
    for (ota::TOTABlockType style : {ota::btNonInclusive, ota::btColumn}) {
        SCOPED_TRACE(style);
        headless::TSourceEditor& e = Open("abc\r\ndef\r\n");
        Mark(e, 1, 1, 2, 3, style);
        ASSERT_TRUE(Enabled());
        {
            rtl::IPtr<ota::IOTAEditWriter> writer = e.CreateUndoableWriter();  // the buffer is busy
            EXPECT_THROW(expert_->QuoteBlock(), rtl::Exception);
        }
        EXPECT_EQ(e.Text(), "abc\r\ndef\r\n");
        EXPECT_EQ(e.GetBlockStart(), e.GetBlockAfter());
        ide_->Modules().CloseAll();
    }
}

TEST_F(QuotedStr, WithoutAnEditorTheIdesMessageReachesTheCaller) {
    try {
        expert_->QuoteBlock();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Sorry, no Module available");
    }
}

}  // namespace
