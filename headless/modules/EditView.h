// Edit windows and the views they show. An edit window is a form with the IDE's editor
// controls ("EditorLocalMenu", "Editor", "TabControl", "Panel4", "ToolBar1"; a context-menu
// request of any of the four controls shows the local menu, whose items act on the page in
// front) and a page per file it shows; each page is one view of that file's source editor, with its own
// cursor, top line, size and twenty bookmarks. The block and cursor-position objects
// and the editor commands are reached through the view.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "headless/modules/EditBuffer.h"
#include "ide/host/ToolsAPI.h"
#include "platform/Controls.h"

namespace vcl {
class TForm;
class TPopupMenu;
class TToolBar;
}  // namespace vcl

namespace headless {

class TModuleServices;
class TSourceEditor;
class TEditView;

// The text area of an edit window.
class TEditControl : public vcl::TCustomControl {
    FH_CLASSINFO(TEditControl, vcl::TCustomControl)
public:
    using vcl::TCustomControl::TCustomControl;
};

class TEditWindow;

// The page tabs of an edit window: one caption per page (its file's name without the
// extension, as the file is named now), the front page's index. The captions are made
// when read: a window of thousands of pages does not make them all again at every page.
class TEditTabControl : public vcl::TWinControl {
    FH_CLASSINFO(TEditTabControl, vcl::TWinControl)
public:
    using vcl::TWinControl::TWinControl;
    const std::vector<std::string>& Tabs() const;
    int TabIndex() const;

private:
    friend class TEditWindow;
    const TEditWindow* window_ = nullptr;
    mutable std::vector<std::string> tabs_;
};

class TEditWindow {
public:
    TEditWindow(TModuleServices& services, int number);
    ~TEditWindow();  // frees the form with its controls
    TEditWindow(const TEditWindow&) = delete;
    TEditWindow& operator=(const TEditWindow&) = delete;

    int Number() const { return number_; }
    vcl::TForm* Form() const { return form_; }
    vcl::TPopupMenu* LocalMenu() const { return localMenu_; }
    TEditTabControl* TabControl() const { return tabs_; }
    const std::vector<TEditView*>& Pages() const { return pages_; }
    TEditView* FrontPage() const { return front_ < pages_.size() ? pages_[front_] : nullptr; }
    size_t FrontIndex() const { return front_; }
    void AddPage(TEditView* view);
    void RemovePage(TEditView* view);
    void BringToFront(TEditView* view);

private:
    void SyncTabs();
    // The local menu's commands, on the page in front: close the page, a new edit
    // window, cut, copy, paste, toggle and go to bookmarks 0 to 9, view the form.
    void LocalMenuClick(rtl::TObject* sender);

    TModuleServices& services_;
    int number_;
    vcl::TForm* form_ = nullptr;
    vcl::TPopupMenu* localMenu_ = nullptr;
    TEditTabControl* tabs_ = nullptr;
    std::vector<TEditView*> pages_;
    size_t front_ = 0;
};

class TEditView : public rtl::TInterfacedObject, public virtual ota::IOTAEditView, public virtual ota::IOTAEditActions {
    FH_CLASSINFO(TEditView, rtl::TInterfacedObject)
public:
    static constexpr int BookmarkCount = 20;

    TEditView(TSourceEditor& editor, TEditWindow& window);
    ~TEditView() override;

    // IOTAEditView
    ota::TOTAEditPos GetCursorPos() override { return cursor_; }
    void SetCursorPos(const ota::TOTAEditPos& pos) override;
    ota::TOTAEditPos GetTopPos() override { return top_; }
    void SetTopPos(const ota::TOTAEditPos& pos) override;
    vcl::TSize GetViewSize() override;
    ota::TOTABufferOffset CharPosToPos(const ota::TOTACharPos& charPos) override;
    ota::TOTACharPos PosToCharPos(ota::TOTABufferOffset pos) override;
    void BookmarkGoto(int bookmarkID) override;
    void BookmarkRecord(int bookmarkID) override;
    void BookmarkToggle(int bookmarkID) override;
    ota::TOTACharPos GetBookmarkPos(int bookmarkID) override;
    rtl::IPtr<ota::IOTASourceEditor> GetBuffer() override;
    vcl::TCustomForm* GetEditWindow() override;
    rtl::IPtr<ota::IOTAEditBlock> GetBlock() override;
    rtl::IPtr<ota::IOTAEditPosition> GetPosition() override;
    void Paint() override { ++paintCount_; }
    // IOTAEditActions
    void ClassNavigate(int reserved) override;
    void ClosePage() override;
    void ToggleFormUnit() override;

    // The IDE's side.
    TSourceEditor* Editor() const { return editor_.get(); }
    TEditWindow* Window() const { return window_; }
    int PaintCount() const { return paintCount_; }
    // The cursor's offset in the buffer.
    int32_t CursorOffset();
    // Inserts at the cursor as one undo step, replacing the block when it is marked and
    // visible; the cursor ends after the text.
    void InsertAtCursor(const std::string& text);
    // The IDE's editing commands on the view. Select All marks the whole text (the cursor
    // goes to its end); Copy puts the marked text on the clipboard, Cut too and then
    // deletes it, Delete deletes it (each deletion one undo step; the cursor goes where
    // the block began; nothing without a marked block); Paste types the clipboard's text.
    void SelectAll();
    void CopyBlock();
    void CutBlock();
    void DeleteBlock();
    void PasteClipboard();
    std::vector<ota::TOTAEditPos>& SavedPositions() { return savedPositions_; }
    // Ends the view: the window and the editor are let go.
    void Detach();

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    TTextMark& Bookmark(int id);
    void Scroll();

    rtl::IPtr<TSourceEditor> editor_;
    TEditWindow* window_;
    ota::TOTAEditPos cursor_{1, 1};
    ota::TOTAEditPos top_{1, 1};
    std::array<TTextMark, BookmarkCount> bookmarks_{};
    std::vector<ota::TOTAEditPos> savedPositions_;
    int paintCount_ = 0;
};

}  // namespace headless
