/*
 * Builds an edit window, a form with a local menu and tabs, and makes views of source editors its
 * pages; menu clicks and the block and position objects act on those views. A TEditView keeps the
 * cursor, top line and bookmarks, while the text and the block belong to the TSourceEditor. Edits
 * here take their changes from BlockRemoval or the cursor, pass them to ApplyStep and then place
 * the cursor from a byte offset. Detach cuts a view from window and editor, so editor_ is tested
 * before it is used.
 */
#include "headless/modules/EditView.h"

#include <algorithm>

#include "headless/modules/ClassNavigation.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "platform/Clipbrd.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

namespace headless {

namespace {

// The edit window's local menu as the IDE has it (name, caption; ">" marks a sub-item).
struct TLocalMenuRow {
    const char* Name;
    const char* Caption;
};
// The rows run in menu order, and LocalMenuClick tells items apart by Name, so a renamed row needs
// its branch there renamed too.
const TLocalMenuRow LocalMenuRows[] = {
    {"ClosePageItem", "&Close Page"},
    {"OpenFileAtCursorItem", "&Open File at Cursor"},
    {"NewEditWindowItem", "New &Edit Window"},
    {"N1", "-"},
    {"BrowseSymbolItem", "&Browse Symbol at Cursor"},
    {"TopicSearchItem", "&Topic Search"},
    {"N2", "-"},
    {"EditCutItem", "Cu&t"},
    {"EditCopyItem", "&Copy"},
    {"EditPasteItem", "&Paste"},
    {"N3", "-"},
    {"ToggleBookmarks", "Toggle &Bookmarks"},
    {"GotoBookmarks", "&Goto Bookmarks"},
    {"N4", "-"},
    {"ViewAsFormItem", "View as &Form"},
    {"ReadOnlyItem", "Read &Only"},
    {"PropertiesItem", "&Properties"},
};

}  // namespace

// ---- TEditWindow --------------------------------------------------------------------

TEditWindow::TEditWindow(TModuleServices& services, int number) : services_(services), number_(number) {
    // The form has no owner, so the destructor must delete it; the components below name it as
    // their owner and go with it.
    form_ = new vcl::TForm(nullptr);
    form_->SetName("EditWindow_" + std::to_string(number));
    form_->SetCaption("Unit");
    localMenu_ = new vcl::TPopupMenu(form_);
    localMenu_->SetName("EditorLocalMenu");
    const auto click = rtl::TNotifyEvent::Bind<&TEditWindow::LocalMenuClick>(this);
    for (const TLocalMenuRow& row : LocalMenuRows) {
        auto* item = new vcl::TMenuItem(localMenu_);
        item->SetName(row.Name);
        item->SetCaption(row.Caption);
        localMenu_->Items()->Add(item);
        if (std::string(row.Name) == "ToggleBookmarks" || std::string(row.Name) == "GotoBookmarks") {
            bool toggle = row.Name[0] == 'T';
            // The sub-items share one handler, and Tag carries the bookmark number 0 to 9 that it
            // reads back.
            for (int i = 0; i < 10; ++i) {
                auto* sub = new vcl::TMenuItem(localMenu_);
                sub->SetName(std::string(toggle ? "ToggleBookmark" : "GotoBookmark") + std::to_string(i));
                sub->SetCaption("Bookmark &" + std::to_string(i));
                sub->SetTag(i);
                sub->OnClick = click;
                item->Add(sub);
            }
        } else if (!item->IsLine()) {
            item->OnClick = click;
        }
    }
    auto* toolBar = new vcl::TToolBar(form_);
    toolBar->SetName("ToolBar1");
    toolBar->SetParent(form_);
    tabs_ = new TEditTabControl(form_);
    tabs_->SetName("TabControl");
    tabs_->window_ = this;
    tabs_->SetParent(form_);
    auto* editor = new TEditControl(form_);
    editor->SetName("Editor");
    editor->SetParent(tabs_);
    auto* panel = new vcl::TWinControl(form_);
    panel->SetName("Panel4");
    panel->SetParent(form_);
    // A right click on any of them shows the local menu.
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{toolBar, tabs_, editor, panel})
        c->SetPopupMenu(localMenu_);
}

TEditWindow::~TEditWindow() {
    // From here the tab control reports no tabs, as its window's pages are about to go.
    tabs_->window_ = nullptr;
    // Works on a copy, since Detach calls RemovePage, which erases from pages_ and would upset a
    // loop over it.
    for (TEditView* v : std::vector<TEditView*>(pages_)) v->Detach();
    delete form_;
}

void TEditWindow::AddPage(TEditView* view) {
    pages_.push_back(view);
    front_ = pages_.size() - 1;
    SyncTabs();
}

void TEditWindow::RemovePage(TEditView* view) {
    auto it = std::find(pages_.begin(), pages_.end(), view);
    if (it == pages_.end()) return;
    size_t index = static_cast<size_t>(it - pages_.begin());
    pages_.erase(it);
    // Keeps the same page in front where it can. With pages A, B, C and C in front, removing A
    // moves front_ from 2 to 1, still C; removing C moves it to 1, which is B. If B is in front
    // and goes, front_ stays 1 and C takes its place.
    if (front_ > index || front_ >= pages_.size()) front_ = front_ > 0 ? front_ - 1 : 0;
    SyncTabs();
}

void TEditWindow::BringToFront(TEditView* view) {
    auto it = std::find(pages_.begin(), pages_.end(), view);
    if (it != pages_.end()) front_ = static_cast<size_t>(it - pages_.begin());
    SyncTabs();
}

const std::vector<std::string>& TEditTabControl::Tabs() const {
    // Rebuilt from the pages at each call, so a reference from an earlier call shows the new list.
    // A page whose editor is gone gets an empty name, which keeps tab indexes in step with page
    // indexes.
    tabs_.clear();
    if (window_)
        for (TEditView* v : window_->Pages())
            tabs_.push_back(v->Editor() ? rtl::ChangeFileExt(rtl::ExtractFileName(v->Editor()->GetFileName()), "")
                                        : std::string());
    return tabs_;
}

int TEditTabControl::TabIndex() const {
    return !window_ || window_->Pages().empty() ? -1 : static_cast<int>(window_->FrontIndex());
}

void TEditWindow::LocalMenuClick(rtl::TObject* sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    TEditView* view = FrontPage();
    if (!item || !view) return;
    const std::string& name = item->Name();
    const int number = static_cast<int>(item->Tag());
    // The prefix tests further down would match the parent items ToggleBookmarks and GotoBookmarks
    // as well, so these are excluded by their full names.
    if (name == "ClosePageItem")
        view->ClosePage();
    else if (name == "NewEditWindowItem")
        services_.NewEditWindow();
    else if (name == "EditCutItem")
        view->CutBlock();
    else if (name == "EditCopyItem")
        view->CopyBlock();
    else if (name == "EditPasteItem")
        view->PasteClipboard();
    else if (name.rfind("ToggleBookmark", 0) == 0 && name != "ToggleBookmarks")
        view->BookmarkToggle(number);
    else if (name.rfind("GotoBookmark", 0) == 0 && name != "GotoBookmarks")
        view->BookmarkGoto(number);
    else if (name == "ViewAsFormItem")
        view->ToggleFormUnit();
}

void TEditWindow::SyncTabs() {
    TEditView* f = FrontPage();
    // Only the caption is set here; the tab names are read from the pages when asked for. Without
    // a front page the last caption stays.
    if (f && f->Editor()) form_->SetCaption(f->Editor()->GetFileName());
}

// ---- the block and cursor objects ----------------------------------------------------

namespace {

// Gives access to the block through a view. The block's state is the source editor's, so objects
// made by separate GetBlock calls work on the same one. The reference held here keeps the view,
// though not its link to the editor: after Detach, calls that need the editor raise.
class TEditBlock : public rtl::TInterfacedObject, public virtual ota::IOTAEditBlock {
public:
    explicit TEditBlock(TEditView* view) : view_(view) {}
    void BeginBlock() override {
        TSourceEditor& e = Editor();
        e.Block().Start = Cursor();
        e.Block().Visible = true;
        // An end not yet set starts out at the cursor too, so a block made visible has both its
        // ends. EndBlock does the same for Start.
        if (!e.Block().After.Set) e.Block().After = e.Block().Start;
    }
    void EndBlock() override {
        TSourceEditor& e = Editor();
        e.Block().After = Cursor();
        e.Block().Visible = true;
        if (!e.Block().Start.Set) e.Block().Start = e.Block().After;
    }
    void Copy(bool append) override {
        std::string text = Editor().BlockText();
        vcl::TClipboard& clip = vcl::Clipboard();
        clip.SetAsText(append ? clip.AsText() + text : text);
    }
    ota::TOTABlockType GetStyle() override { return Editor().Block().Style; }
    void SetStyle(ota::TOTABlockType style) override { Editor().SetBlockStyle(style); }
    std::string GetText() override { return Editor().BlockText(); }
    bool GetVisible() override { return Editor().Block().Visible; }
    void SetVisible(bool visible) override { Editor().Block().Visible = visible; }
    void Save() override { Editor().PushBlock(); }
    void Restore() override { Editor().PopBlock(); }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAEditBlock>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    TSourceEditor& Editor() {
        if (!view_->Editor()) throw rtl::Exception("The edit view is closed");
        return *view_->Editor();
    }
    TTextMark Cursor() {
        ota::TOTAEditPos c = view_->GetCursorPos();
        return Editor().MarkOf({static_cast<int16_t>(c.Col - 1), c.Line});
    }
    rtl::IPtr<TEditView> view_;
};

// Moves and reads the view's cursor. The object holds no position itself, so two of them on one
// view move the same cursor.
class TEditPosition : public rtl::TInterfacedObject, public virtual ota::IOTAEditPosition {
public:
    explicit TEditPosition(TEditView* view) : view_(view) {}
    int32_t GetColumn() override { return view_->GetCursorPos().Col; }
    int32_t GetRow() override { return view_->GetCursorPos().Line; }
    int32_t GetLastRow() override { return Editor().Buffer().LineCount(); }
    bool Move(int32_t row, int32_t col) override {
        if (row < 1 || row > GetLastRow()) return false;
        view_->SetCursorPos({ota::ClampColumn(std::max(col, 1)), row});
        return true;
    }
    bool MoveBOL() override {
        view_->SetCursorPos({1, GetRow()});
        return true;
    }
    bool MoveEOL() override {
        TEditBuffer& b = Editor().Buffer();
        int32_t row = GetRow();
        view_->SetCursorPos({ota::ClampColumn(b.LineEnd(row) - b.LineStart(row) + 1), row});
        return true;
    }
    void InsertText(const std::string& text) override { view_->InsertAtCursor(text); }
    void Save() override { view_->SavedPositions().push_back(view_->GetCursorPos()); }
    void Restore() override {
        // Positions come back last in, first out, from a stack in the view. They are plain line
        // and column pairs that edits do not move, so SetCursorPos clamps the line to the text as
        // it is now.
        auto& saved = view_->SavedPositions();
        if (saved.empty()) return;
        view_->SetCursorPos(saved.back());
        saved.pop_back();
    }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAEditPosition>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    TSourceEditor& Editor() {
        if (!view_->Editor()) throw rtl::Exception("The edit view is closed");
        return *view_->Editor();
    }
    rtl::IPtr<TEditView> view_;
};

}  // namespace

// ---- TEditView ----------------------------------------------------------------------

TEditView::TEditView(TSourceEditor& editor, TEditWindow& window) : editor_(&editor), window_(&window) {
    // The buffer keeps the addresses, so bookmarks_ must stay in place until Detach takes them out
    // again.
    for (TTextMark& m : bookmarks_) editor.Buffer().AddMark(&m);
    window.AddPage(this);
}

TEditView::~TEditView() { Detach(); }

// Cuts the view loose from both sides; a second call does nothing. window_ is cleared before
// RemovePage runs, so a Detach reached again from there would not repeat it. The marks leave the
// buffer while editor_ still leads to it.
void TEditView::Detach() {
    if (window_) {
        TEditWindow* w = window_;
        window_ = nullptr;
        w->RemovePage(this);
    }
    if (editor_) {
        for (TTextMark& m : bookmarks_) editor_->Buffer().RemoveMark(&m);
        editor_ = nullptr;
    }
}

bool TEditView::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAEditView, ota::IOTAEditActions>(this, iid, obj) ||
           rtl::TInterfacedObject::GetInterface(iid, obj);
}

// Moves the top line just far enough to show the cursor's line. With 40 lines from top 1, a cursor
// at 50 gives top 11, showing 11 to 50. Columns are not scrolled.
void TEditView::Scroll() {
    int height = editor_ && !editor_->Closed() ? editor_->Module()->Services().ViewHeight() : 40;
    if (cursor_.Line < top_.Line) top_.Line = cursor_.Line;
    if (cursor_.Line > top_.Line + height - 1) top_.Line = cursor_.Line - height + 1;
}

void TEditView::SetCursorPos(const ota::TOTAEditPos& pos) {
    int32_t last = editor_ ? editor_->Buffer().LineCount() : 1;
    // The line is held inside the text but the column only above 0, so the cursor can stand past
    // the end of its line.
    cursor_.Line = std::clamp(pos.Line, 1, last);
    cursor_.Col = std::max<int16_t>(pos.Col, 1);
    Scroll();
}

void TEditView::SetTopPos(const ota::TOTAEditPos& pos) {
    int32_t last = editor_ ? editor_->Buffer().LineCount() : 1;
    top_.Line = std::clamp(pos.Line, 1, last);
    top_.Col = std::max<int16_t>(pos.Col, 1);
}

vcl::TSize TEditView::GetViewSize() {
    int height = editor_ && !editor_->Closed() ? editor_->Module()->Services().ViewHeight() : 40;
    return vcl::TSize{80, height};
}

ota::TOTABufferOffset TEditView::CharPosToPos(const ota::TOTACharPos& charPos) {
    if (!editor_) return 0;
    return editor_->Buffer().OffsetOf(charPos.Line, charPos.CharIndex);
}

ota::TOTACharPos TEditView::PosToCharPos(ota::TOTABufferOffset pos) {
    if (!editor_) return {0, 0};
    int32_t line = 0, ch = 0;
    editor_->Buffer().PositionOf(pos, line, ch);
    return {ota::ClampColumn(ch), line};
}

// A cursor past its line's end gives the offset of that end, as OffsetOf clamps.
int32_t TEditView::CursorOffset() { return CharPosToPos({static_cast<int16_t>(cursor_.Col - 1), cursor_.Line}); }

TTextMark& TEditView::Bookmark(int id) {
    if (id < 0 || id >= BookmarkCount) throw rtl::Exception("Bookmark number " + std::to_string(id) + " out of range");
    return bookmarks_[static_cast<size_t>(id)];
}

void TEditView::BookmarkGoto(int bookmarkID) {
    TTextMark& m = Bookmark(bookmarkID);
    if (!m.Set || !editor_) return;
    ota::TOTACharPos p = editor_->CharPosOf(m);
    SetCursorPos({ota::ClampColumn(p.CharIndex + 1), p.Line});
}

void TEditView::BookmarkRecord(int bookmarkID) {
    TTextMark& m = Bookmark(bookmarkID);
    if (!editor_) return;
    m = editor_->MarkOf({static_cast<int16_t>(cursor_.Col - 1), cursor_.Line});
}

void TEditView::BookmarkToggle(int bookmarkID) {
    TTextMark& m = Bookmark(bookmarkID);
    if (!editor_) return;
    // Only the line is compared: a bookmark elsewhere on the cursor's line is cleared, one on
    // another line moves here. Clearing assigns in place, so the buffer's pointer to the mark
    // still holds.
    if (m.Set && editor_->CharPosOf(m).Line == cursor_.Line)
        m = TTextMark{};
    else
        BookmarkRecord(bookmarkID);
}

ota::TOTACharPos TEditView::GetBookmarkPos(int bookmarkID) {
    TTextMark& m = Bookmark(bookmarkID);
    if (!editor_) return {0, 0};
    return editor_->CharPosOf(m);
}

rtl::IPtr<ota::IOTASourceEditor> TEditView::GetBuffer() { return rtl::IPtr<ota::IOTASourceEditor>(editor_.get()); }

vcl::TCustomForm* TEditView::GetEditWindow() { return window_ ? window_->Form() : nullptr; }

rtl::IPtr<ota::IOTAEditBlock> TEditView::GetBlock() { return rtl::IPtr<ota::IOTAEditBlock>(new TEditBlock(this)); }

rtl::IPtr<ota::IOTAEditPosition> TEditView::GetPosition() {
    return rtl::IPtr<ota::IOTAEditPosition>(new TEditPosition(this));
}

void TEditView::InsertAtCursor(const std::string& text) {
    if (!editor_) throw rtl::Exception("The edit view is closed");
    TSourceEditor& e = *editor_;
    if (e.WriterAlive()) throw rtl::Exception("Cannot insert while a writer of " + e.GetFileName() + " is open");
    TEditBuffer& b = e.Buffer();
    std::vector<TTextChange> changes = e.BlockRemoval();
    int32_t at;
    std::string insert = text;
    if (!changes.empty()) {
        // Typed text replaces the block; it goes where the block began.
        at = changes.front().Offset;
        changes.front().Inserted = insert;
    } else {
        int32_t lineStart = b.LineStart(cursor_.Line), width = b.LineEnd(cursor_.Line) - lineStart;
        int32_t col = cursor_.Col - 1;
        if (col > width) insert = std::string(static_cast<size_t>(col - width), ' ') + insert;
        at = lineStart + std::min(col, width);
        changes.push_back({at, 0, insert});
    }
    e.ApplyStep(changes);
    // at still holds after the step, because changes run in ascending order and nothing before the
    // first one moved.
    int32_t end = at + static_cast<int32_t>(insert.size());
    int32_t line = 0, ch = 0;
    b.PositionOf(end, line, ch);
    cursor_ = {ota::ClampColumn(ch + 1), line};
    Scroll();
    // Once the block's text has been replaced, the block is hidden and shrinks to the cursor, so
    // it no longer spans what was put in.
    if (e.Block().Visible && changes.front().RemoveCount > 0) {
        e.Block().Visible = false;
        e.Block().Start = e.Block().After = b.MarkAt(line, ch);
    }
}

void TEditView::SelectAll() {
    if (!editor_) return;
    TEditBuffer& b = editor_->Buffer();
    // A text that ends in a line break has an empty last line, so last is that line and width is
    // 0; the cursor then ends in column 1.
    const int32_t last = b.LineCount(), width = b.LineEnd(last) - b.LineStart(last);
    TSourceEditor::TBlockState& block = editor_->Block();
    block.Start = b.MarkAt(1, 0);
    block.After = b.MarkAt(last, width);
    block.Style = ota::btNonInclusive;
    block.Visible = true;
    SetCursorPos({ota::ClampColumn(width + 1), last});
}

void TEditView::CopyBlock() {
    if (editor_ && editor_->Block().Visible) GetBlock()->Copy(false);
}

void TEditView::DeleteBlock() {
    if (!editor_) return;
    TSourceEditor& e = *editor_;
    if (e.WriterAlive()) throw rtl::Exception("Cannot delete while a writer of " + e.GetFileName() + " is open");
    std::vector<TTextChange> changes = e.BlockRemoval();
    if (changes.empty()) return;
    // Taken before the step; text ahead of the first removal does not move, so the offset is still
    // right for placing the cursor afterwards.
    const int32_t from = changes.front().Offset;
    e.ApplyStep(changes);
    int32_t line = 0, ch = 0;
    e.Buffer().PositionOf(from, line, ch);
    e.Block().Visible = false;
    e.Block().Start = e.Block().After = e.Buffer().MarkAt(line, ch);
    SetCursorPos({ota::ClampColumn(ch + 1), line});
}

void TEditView::CutBlock() {
    if (!editor_ || !editor_->Block().Visible) return;
    // The copy must come first, as DeleteBlock hides the block and collapses it.
    CopyBlock();
    DeleteBlock();
}

void TEditView::PasteClipboard() {
    std::string text = vcl::Clipboard().AsText();
    // Empty clipboard text is dropped here, since InsertAtCursor would still remove the block for
    // it.
    if (!text.empty()) InsertAtCursor(text);
}

void TEditView::ClassNavigate(int reserved) {
    if (reserved != 0 || !editor_) return;
    std::optional<int32_t> target = FindClassNavigationTarget(editor_->Text(), CursorOffset());
    if (!target) return;
    ota::TOTACharPos p = PosToCharPos(*target);
    SetCursorPos({ota::ClampColumn(p.CharIndex + 1), p.Line});
}

void TEditView::ClosePage() {
    // The services are reached through the editor's module, so a closed editor is not asked for
    // them.
    if (editor_ && !editor_->Closed()) editor_->Module()->Services().ClosePage(*this);
}

void TEditView::ToggleFormUnit() {
    if (editor_ && !editor_->Closed()) editor_->Module()->Services().ToggleFormUnit();
}

}  // namespace headless
