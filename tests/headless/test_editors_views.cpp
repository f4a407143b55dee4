// Views of a source buffer: the block, the cursor-position object, bookmarks, edit
// windows, the editor commands and the notifications about views.
#include "EditorsFixture.h"
#include "headless/modules/EditView.h"
#include "ide/host/NotifierObject.h"
#include "platform/Clipbrd.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

using ota::TOTACharPos;
using ota::TOTAEditPos;

namespace {

const std::string kLines = "0123456789\r\nabc\r\nABCDEFGHIJ\r\n";

struct TViewParts {
    rtl::IPtr<ota::IOTAEditView> View;
    rtl::IPtr<ota::IOTAEditBlock> Block;
    rtl::IPtr<ota::IOTAEditPosition> Pos;
};

// The three objects come from the editor's first view and work on the same cursor: the block takes
// its bounds from where the position object has moved it.
TViewParts Parts(headless::TSourceEditor& e) {
    rtl::IPtr<ota::IOTAEditView> v = e.GetEditView(0);
    return {v, v->GetBlock(), v->GetPosition()};
}

// Rows and columns are one-based, row first, while TOTAEditPos and TOTACharPos put the column or
// index first. The end is exclusive, and the cursor stays at it, so an InsertText that follows
// replaces the block.
void Mark(TViewParts& p, int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
    p.Pos->Move(row1, col1);
    p.Block->BeginBlock();
    p.Pos->Move(row2, col2);
    p.Block->EndBlock();
}

}  // namespace

TEST_F(EditorsTest, AColumnBlockGivesEachLinesPartWithCrLfAndShortLinesGiveNothing) {
    headless::TSourceEditor& e = OpenText("B.pas", kLines);
    TViewParts p = Parts(e);
    p.Block->SetStyle(ota::btColumn);
    Mark(p, 1, 5, 3, 8);  // columns 5..7 (char indexes 4..6) of lines 1 to 3
    EXPECT_EQ(p.Block->GetStyle(), ota::btColumn);
    EXPECT_EQ(e.GetBlockStart(), (TOTACharPos{4, 1}));
    EXPECT_EQ(e.GetBlockAfter(), (TOTACharPos{7, 3}));
    EXPECT_EQ(p.Block->GetText(), "456\r\n\r\nEFG\r\n");
    // A stream block over the same bounds runs from the start to just before the end.
    p.Block->SetStyle(ota::btNonInclusive);
    EXPECT_EQ(p.Block->GetText(), "456789\r\nabc\r\nABCDEFG");
    p.Block->SetVisible(false);
    EXPECT_EQ(p.Block->GetText(), "");
}

TEST_F(EditorsTest, InsertedTextReplacesAMarkedBlockAsOneUndoStep) {
    headless::TSourceEditor& e = OpenText("B.pas", kLines);
    TViewParts p = Parts(e);
    Mark(p, 1, 3, 2, 2);  // "23456789\r\na"
    p.Pos->InsertText("'x'");
    EXPECT_EQ(e.Text(), "01'x'bc\r\nABCDEFGHIJ\r\n");
    EXPECT_EQ(p.View->GetCursorPos(), (TOTAEditPos{6, 1}));
    EXPECT_FALSE(p.Block->GetVisible());
    // Without a visible block the text goes in at the cursor, past the line's end padded.
    p.Pos->Move(2, 14);
    p.Pos->InsertText("!");
    EXPECT_EQ(e.Text(), "01'x'bc\r\nABCDEFGHIJ   !\r\n");
    ASSERT_TRUE(e.Undo());
    ASSERT_TRUE(e.Undo());
    EXPECT_EQ(e.Text(), kLines);
}

TEST_F(EditorsTest, TheCursorObjectMovesWithinTheTextAndSavesAndRestores) {
    headless::TSourceEditor& e = OpenText("B.pas", kLines);
    TViewParts p = Parts(e);
    EXPECT_EQ(p.Pos->GetLastRow(), 4);  // the text ends with a line break
    EXPECT_FALSE(p.Pos->Move(5, 1));
    EXPECT_FALSE(p.Pos->Move(0, 1));
    // A row outside the text is refused, but a column is clamped: -3 becomes 1 and the move
    // succeeds.
    ASSERT_TRUE(p.Pos->Move(2, -3));
    EXPECT_EQ(p.Pos->GetColumn(), 1);
    p.Pos->MoveEOL();
    EXPECT_EQ(p.Pos->GetColumn(), 4);
    p.Pos->Save();
    p.Pos->Move(3, 2);
    p.Pos->MoveBOL();
    EXPECT_EQ(p.View->GetCursorPos(), (TOTAEditPos{1, 3}));
    p.Pos->Restore();
    EXPECT_EQ(p.View->GetCursorPos(), (TOTAEditPos{4, 2}));
    p.Pos->Restore();  // nothing saved: stays
    EXPECT_EQ(p.View->GetCursorPos(), (TOTAEditPos{4, 2}));
    // Cursor and top position clamp to the text; the view is 40 lines high.
    p.View->SetCursorPos({1, 99});
    EXPECT_EQ(p.View->GetCursorPos().Line, 4);
    EXPECT_EQ(p.View->GetViewSize().cy, 40);
    Modules().SetViewHeight(12);
    EXPECT_EQ(p.View->GetViewSize().cy, 12);
}

// Past the 16-bit columns of a long line every position stops at the last one it can
// hold (32767): none wraps round to a small or negative column.
TEST_F(EditorsTest, ColumnsOfALongLineStopAtTheLargestOneAPositionHolds) {
    // Each width tests a different edge of 16 bits. At 32766 the end column, 32767, just fits; at
    // 32767 it would be 32768. Cut to 16 bits, the column after 40000 characters would come out as
    // -25535, after 65536 as 1 and after 70000 as 4465.
    for (int32_t width : {32766, 32767, 40000, 65536, 70000}) {
        SCOPED_TRACE(width);
        headless::TSourceEditor& e =
            OpenText("Long" + std::to_string(width) + ".pas", "ab\r\n" + std::string(static_cast<size_t>(width), 'x'));
        TViewParts p = Parts(e);
        const int32_t end = 4 + width;
        // Columns are one more than indexes, so they hit the cap one character earlier: at 32767
        // characters both are 32767. The minimum is taken in 32 bits, before the narrowing.
        const int16_t lastCol = static_cast<int16_t>(std::min(width + 1, 32767));
        const int16_t lastIndex = static_cast<int16_t>(std::min(width, 32767));
        ASSERT_TRUE(p.Pos->Move(2, 1));
        p.Pos->MoveEOL();
        EXPECT_EQ(p.View->GetCursorPos(), (TOTAEditPos{lastCol, 2}));
        EXPECT_EQ(p.View->PosToCharPos(end), (TOTACharPos{lastIndex, 2}));
        EXPECT_EQ(p.View->PosToCharPos(end - 1), (TOTACharPos{static_cast<int16_t>(std::min(width - 1, 32767)), 2}));
        p.View->BookmarkRecord(0);
        p.View->SetCursorPos({1, 1});
        p.View->BookmarkGoto(0);
        EXPECT_EQ(p.View->GetCursorPos(), (TOTAEditPos{lastCol, 2}));
        p.Block->BeginBlock();
        // Derived from the cursor's column, so from 32767 characters on it is 32766, one less than
        // lastIndex.
        EXPECT_EQ(e.GetBlockStart(), (TOTACharPos{static_cast<int16_t>(lastCol - 1), 2}));
        // Typing at the end of the line leaves the cursor at the last column too.
        e.SetBlockVisible(false);
        // The block begun above is hidden by now, as InsertText would replace a visible one.
        p.Pos->InsertText("y");
        // The line is now width + 1 long, so its end column is past the cap even at 32766.
        EXPECT_EQ(p.View->GetCursorPos().Col, static_cast<int16_t>(std::min(width + 2, 32767)));
        {
            rtl::IPtr<ota::IOTAEditWriter> w = e.CreateUndoableWriter();
            w->CopyTo(end);
            EXPECT_EQ(w->GetCurrentPos(), (TOTACharPos{lastIndex, 2}));
        }
    }
}

TEST_F(EditorsTest, BlockSaveRestoreAndCopyToTheClipboard) {
    headless::TSourceEditor& e = OpenText("B.pas", kLines);
    TViewParts p = Parts(e);
    Mark(p, 2, 1, 2, 4);
    p.Block->Save();
    Mark(p, 1, 1, 4, 1);  // the whole text
    // The flag chooses between replacing the clipboard and appending to it: false leaves just this
    // block, true below adds "abc" after it.
    p.Block->Copy(false);
    EXPECT_EQ(vcl::Clipboard().AsText(), kLines);
    p.Block->Restore();
    EXPECT_EQ(p.Block->GetText(), "abc");
    p.Block->Copy(true);
    EXPECT_EQ(vcl::Clipboard().AsText(), kLines + "abc");
}

TEST_F(EditorsTest, TwentyBookmarksPerViewFollowTheTextAndOthersRaise) {
    headless::TSourceEditor& e = OpenText("B.pas", kLines);
    TViewParts p = Parts(e);
    EXPECT_EQ(p.View->GetBookmarkPos(19), (TOTACharPos{0, 0}));
    p.View->SetCursorPos({3, 3});
    p.View->BookmarkRecord(19);
    p.View->SetCursorPos({1, 1});
    p.View->BookmarkToggle(0);
    EXPECT_EQ(p.View->GetBookmarkPos(0), (TOTACharPos{0, 1}));
    p.View->SetCursorPos({5, 1});
    p.View->BookmarkToggle(0);  // on its line: cleared
    EXPECT_EQ(p.View->GetBookmarkPos(0), (TOTACharPos{0, 0}));
    EXPECT_THROW(p.View->BookmarkRecord(20), rtl::Exception);
    EXPECT_THROW(p.View->GetBookmarkPos(-1), rtl::Exception);
    // A line inserted above moves the bookmark down with its text.
    {
        rtl::IPtr<ota::IOTAEditWriter> w = e.CreateUndoableWriter();
        // A new writer starts at offset 0, so this goes in above everything. Cursor column 3 was
        // recorded as index 2; the index stays and the line goes from 3 to 4.
        w->Insert("new line\r\n");
    }
    EXPECT_EQ(p.View->GetBookmarkPos(19), (TOTACharPos{2, 4}));
    p.View->BookmarkGoto(19);
    EXPECT_EQ(p.View->GetCursorPos(), (TOTAEditPos{3, 4}));
    p.View->BookmarkGoto(7);  // not set: the cursor stays
    EXPECT_EQ(p.View->GetCursorPos(), (TOTAEditPos{3, 4}));
}

namespace {

class TRecordingEditorNotifier : public ota::TNotifierObject, public virtual ota::IOTAEditorNotifier {
public:
    std::vector<std::string>* Log;
    // The log belongs to the test and must outlive the notifier, which the editor may still call
    // when its module closes.
    explicit TRecordingEditorNotifier(std::vector<std::string>* log) : Log(log) {}
    void ViewNotification(const rtl::IPtr<ota::IOTAEditView>& view, rtl::TOperation op) override {
        // The count is read during the call: a view is counted when its insertion is reported and
        // still counted when its removal is, hence "insert 2" but "remove 2" and "remove 1".
        Log->push_back(std::string(op == rtl::TOperation::opInsert ? "insert " : "remove ") +
                       std::to_string(view->GetBuffer()->GetEditViewCount()));
    }
    void ViewActivated(const rtl::IPtr<ota::IOTAEditView>&) override {}
    void Destroyed() override { Log->push_back("destroyed"); }

protected:
    // Makes the notifier answer queries for IOTAEditorNotifier; everything else goes to the base.
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAEditorNotifier>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
    }
};

}  // namespace

TEST_F(EditorsTest, ANewEditWindowAddsAViewWithTheIdesControlsAndClosingThePageEndsIt) {
    headless::TSourceEditor& e = OpenText("B.pas", kLines);
    std::vector<std::string> log;
    int index = e.AddNotifier(rtl::IPtr<ota::IOTAEditorNotifier>(new TRecordingEditorNotifier(&log)));
    ASSERT_GE(index, 0);
    headless::TEditWindow* second = Modules().NewEditWindow();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(e.GetEditViewCount(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"insert 2"}));
    rtl::IPtr<ota::IOTAEditView> v1 = e.GetEditView(1);
    vcl::TCustomForm* window = v1->GetEditWindow();
    ASSERT_EQ(window, second->Form());
    EXPECT_NE(window, e.GetEditView(0)->GetEditWindow());
    EXPECT_NE(dynamic_cast<vcl::TPopupMenu*>(window->FindComponent("EditorLocalMenu")), nullptr);
    for (const char* name : {"Editor", "TabControl", "Panel4", "ToolBar1"})
        EXPECT_NE(dynamic_cast<vcl::TWinControl*>(window->FindComponent(name)), nullptr) << name;
    auto* menu = dynamic_cast<vcl::TPopupMenu*>(window->FindComponent("EditorLocalMenu"));
    bool paste = false, gotoBookmarks = false;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
        paste |= menu->Items()->Items(i)->Name() == "EditPasteItem";
        gotoBookmarks |= menu->Items()->Items(i)->Name() == "GotoBookmarks";
    }
    EXPECT_TRUE(paste && gotoBookmarks);
    // Views have their own bookmarks.
    v1->BookmarkRecord(3);
    EXPECT_EQ(e.GetEditView(0)->GetBookmarkPos(3), (TOTACharPos{0, 0}));

    // Closing the page of a changed file asks first; the default answer of the message
    // box is Yes, so the file is saved and the module closes.
    {
        rtl::IPtr<ota::IOTAEditWriter> w = e.CreateUndoableWriter();
        w->Insert("//\r\n");
    }
    rtl::IPtr<ota::IOTAEditActions> actions;
    ASSERT_TRUE(rtl::Supports(v1, actions));
    // Holds the editor past the close of its module, so that the view can still be asked
    // afterwards.
    rtl::IPtr<ota::IOTASourceEditor> keep(&e);
    actions->ClosePage();
    EXPECT_EQ(Modules().GetModuleCount(), 0);
    EXPECT_EQ(folder_.Read("B.pas"), "//\r\n" + kLines);
    EXPECT_EQ(log, (std::vector<std::string>{"insert 2", "remove 2", "remove 1", "destroyed"}));
    // A view that outlives its page reports no window instead of a stale pointer.
    EXPECT_EQ(v1->GetEditWindow(), nullptr);
}

TEST_F(EditorsTest, ClassNavigationJumpsBetweenDeclarationAndImplementation) {
    std::string unit =
        "unit U;\r\ninterface\r\ntype\r\n  TFoo = class(TObject)\r\n  public\r\n    procedure Bar(X: Integer);\r\n"
        "    function Baz: Integer;\r\n  end;\r\nimplementation\r\n\r\n{ procedure TFoo.Bar in a comment }\r\n"
        "function TFoo.Baz: Integer;\r\nbegin\r\n  Result := 1;\r\nend;\r\n\r\nprocedure TFoo.Bar(X: Integer);\r\n"
        "begin\r\nend;\r\n\r\nend.\r\n";
    headless::TSourceEditor& e = OpenText("U.pas", unit);
    rtl::IPtr<ota::IOTAEditView> v = e.GetEditView(0);
    rtl::IPtr<ota::IOTAEditActions> actions;
    ASSERT_TRUE(rtl::Supports(v, actions));
    // Lines are counted in the unit above: Bar is declared on 6 and implemented on 17. The comment
    // on 11 that names TFoo.Bar and the body of Baz on 12 must both be passed over.
    v->SetCursorPos({5, 6});  // on "procedure Bar"
    actions->ClassNavigate(0);
    EXPECT_EQ(v->GetCursorPos(), (TOTAEditPos{1, 17}));
    v->SetCursorPos({3, 19});  // inside TFoo.Bar's body
    actions->ClassNavigate(0);
    // Going back lands on the name itself: four spaces and "procedure " put Bar at column 15.
    EXPECT_EQ(v->GetCursorPos(), (TOTAEditPos{15, 6}));
    v->SetCursorPos({1, 3});  // "type": neither
    actions->ClassNavigate(0);
    EXPECT_EQ(v->GetCursorPos(), (TOTAEditPos{1, 3}));
}
