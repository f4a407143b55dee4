// ComCtrls: tool bars and their buttons, page controls, progress bars, hot-key fields
// and list views.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "Events.h"
#include "Menus.h"
#include "StdCtrls.h"

namespace vcl {

class TCustomImageList;

// A button of a tool bar: shown on the tool bar that is its parent.
class TToolButton : public TControl {
    FH_PUBLISHED(TToolButton, TControl)
public:
    explicit TToolButton(rtl::TComponent* owner) : TControl(owner) {}
    ~TToolButton() override;
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; }
    // Its position among the tool bar's buttons, -1 outside a tool bar.
    int Index() const;

private:
    int imageIndex_ = -1;
};

// A bar of tool buttons: its buttons are the tool buttons among its child controls,
// in child order.
class TToolBar : public TWinControl {
    FH_PUBLISHED(TToolBar, TWinControl)
public:
    explicit TToolBar(rtl::TComponent* owner) : TWinControl(owner) {}
    ~TToolBar() override;

    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);  // forgotten when the list is freed
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool show) { showCaptions_ = show; }

    int ButtonCount() const;
    TToolButton* Buttons(int index) const;  // EListError outside the buttons

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    TCustomImageList* images_ = nullptr;
    bool showCaptions_ = false;
};

// ---- page controls ---------------------------------------------------------------------

class TPageControl;

// A page of a page control. Nesting it in a page control (as a design does) or
// setting PageControl appends it to the pages; PageIndex is its place among them.
class TTabSheet : public TWinControl {
    FH_PUBLISHED(TTabSheet, TWinControl)
public:
    explicit TTabSheet(rtl::TComponent* owner);
    ~TTabSheet() override;  // leaves its page control

    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pageControl);
    void SetParent(TWinControl* parent) override;
    int PageIndex() const;  // -1 outside a page control
    // Moves the page; an index past the end puts it last.
    void SetPageIndex(int index);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v) { tabVisible_ = v; }
    // Its place among the visible tabs, -1 when its tab is hidden.
    int TabIndex() const;
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    int imageIndex_ = 0;
};

// (Sender: TObject; var AllowChange: Boolean)
using TTabChangingEvent = rtl::Event<void(rtl::TObject* sender, bool& allowChange)>;

// A page control shows one of its pages, the active page. Setting ActivePage in code
// runs no event; SelectPage is the user's click on a tab (OnChanging may refuse it,
// OnChange follows). When the active page leaves, the next page (or the one before it)
// becomes active.
class TPageControl : public TWinControl {
    FH_PUBLISHED(TPageControl, TWinControl)
public:
    explicit TPageControl(rtl::TComponent* owner);
    ~TPageControl() override;  // its pages stay alive, without page control

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const;  // EListError outside the pages
    TTabSheet* ActivePage() const { return activePage_; }
    // A page of another page control is ignored.
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }
    void SetActivePageIndex(int index);  // outside the pages: no active page
    // The page after (or before) `current` among the pages, wrapping; nullptr when
    // there is none. With tabsOnly, pages whose tab is hidden are skipped.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool tabsOnly) const;
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool v) { multiLine_ = v; }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);  // forgotten when the list is freed

    bool SelectPage(TTabSheet* page);

    TTabChangingEvent OnChanging;
    rtl::TNotifyEvent OnChange;

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);

    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    bool multiLine_ = false;
    TCustomImageList* images_ = nullptr;
};

// ---- progress bars and hot-key fields --------------------------------------------------

enum TProgressBarOrientation { pbHorizontal, pbVertical };

// Position stays within Min .. Max. StepIt moves it by Step and starts over at Min
// when it would pass Max, as the native bar does; StepBy stops at the ends.
class TProgressBar : public TWinControl {
    FH_PUBLISHED(TProgressBar, TWinControl)
public:
    explicit TProgressBar(rtl::TComponent* owner);
    ~TProgressBar() override;

    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int Position() const { return position_; }
    void SetPosition(int v);
    int Step() const { return step_; }
    void SetStep(int v) { step_ = v; }
    TProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TProgressBarOrientation v) { orientation_ = v; }
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool v) { smooth_ = v; }
    void StepIt();
    void StepBy(int delta);

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 10;
    TProgressBarOrientation orientation_ = pbHorizontal;
    bool smooth_ = false;
};

// Combinations of modifiers a hot-key field refuses, and the modifiers it adds instead.
enum THKInvalidKey : unsigned {
    hcNone = 1u << 0,
    hcShift = 1u << 1,
    hcCtrl = 1u << 2,
    hcAlt = 1u << 3,
    hcShiftCtrl = 1u << 4,
    hcShiftAlt = 1u << 5,
    hcCtrlAlt = 1u << 6,
    hcShiftCtrlAlt = 1u << 7,
};
using THKInvalidKeys = unsigned;
enum THKModifier : unsigned { hkShift = 1u << 0, hkCtrl = 1u << 1, hkAlt = 1u << 2, hkExt = 1u << 3 };
using THKModifiers = unsigned;

// A field that shows a key combination as a shortcut code (Alt+A at first). Setting
// HotKey stores the code as it is; PressKeys is the user's key press: a combination
// whose modifiers are among InvalidKeys gets Modifiers instead, as the native field's
// rules do, and Backspace without a modifier clears the field (no shortcut).
class THotKey : public TWinControl {
    FH_PUBLISHED(THotKey, TWinControl)
public:
    explicit THotKey(rtl::TComponent* owner);
    ~THotKey() override;

    TShortCut HotKey() const { return hotKey_; }
    void SetHotKey(TShortCut v) { hotKey_ = v; }
    THKInvalidKeys InvalidKeys() const { return invalidKeys_; }
    void SetInvalidKeys(THKInvalidKeys v) { invalidKeys_ = v; }
    THKModifiers Modifiers() const { return modifiers_; }
    void SetModifiers(THKModifiers v) { modifiers_ = v; }

    void PressKeys(uint16_t key, TShiftState shift);
    rtl::TNotifyEvent OnChange;

private:
    TShortCut hotKey_ = scAlt | 'A';
    THKInvalidKeys invalidKeys_ = hcNone | hcShift;
    THKModifiers modifiers_ = hkAlt;
};

// ---- list views --------------------------------------------------------------------------

class TCustomListView;
class TListItems;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// One row: its caption, the texts of the further columns and the check mark.
class TListItem : public rtl::TPersistent {
    FH_CLASSINFO(TListItem, rtl::TPersistent)
public:
    explicit TListItem(TListItems* owner);
    ~TListItem() override;

    TListItems* Owner() const { return owner_; }
    TCustomListView* ListView() const;
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    rtl::TStrings& SubItems() { return subItems_; }
    const rtl::TStrings& SubItems() const { return subItems_; }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked) { checked_ = checked; }
    // Without MultiSelect, selecting a row unselects the others.
    bool Selected() const { return selected_; }
    void SetSelected(bool selected);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    void* Data() const { return data_; }
    void SetData(void* data) { data_ = data; }
    int Index() const;
    void Delete();  // frees the row

private:
    friend class TListItems;
    friend class TCustomListView;
    TListItems* owner_;
    std::string caption_;
    rtl::TStringList subItems_;
    bool checked_ = false;
    bool selected_ = false;
    int imageIndex_ = -1;
    void* data_ = nullptr;
};

// The rows of a list view; the list owns them.
class TListItems : public rtl::TPersistent {
    FH_CLASSINFO(TListItems, rtl::TPersistent)
public:
    explicit TListItems(TCustomListView* owner) : owner_(owner) {}
    ~TListItems() override;

    TCustomListView* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TListItem* Item(int index) const;  // EListError outside the rows
    TListItem* operator[](int index) const { return Item(index); }
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

private:
    friend class TListItem;
    friend class TCustomListView;
    TCustomListView* owner_;
    std::vector<std::unique_ptr<TListItem>> items_;
    int updateCount_ = 0;
};

class TListColumn : public rtl::TPersistent {
    FH_PUBLISHED(TListColumn, rtl::TPersistent)
public:
    TListColumn() = default;
    ~TListColumn() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    int Width() const { return width_; }
    void SetWidth(int width) { width_ = width; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { alignment_ = v; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v) { autoSize_ = v; }

private:
    std::string caption_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = false;
};

class TListColumns : public rtl::TPersistent {
    FH_PUBLISHED(TListColumns, rtl::TPersistent)
public:
    TListColumns() = default;
    ~TListColumns() override;

    int Count() const { return static_cast<int>(columns_.size()); }
    TListColumn* Items(int index) const;  // EListError outside the columns
    TListColumn* Add();
    void Delete(int index);
    void Clear() { columns_.clear(); }

private:
    std::vector<std::unique_ptr<TListColumn>> columns_;
};

enum TSortType { stNone, stData, stText, stBoth };

// A list view: rows with a caption, sub-items and a check mark, and report columns.
// Rows sort by caption (CompareText) when SortType is stText or stBoth.
class TCustomListView : public TWinControl {
    FH_PUBLISHED(TCustomListView, TWinControl)
public:
    explicit TCustomListView(rtl::TComponent* owner);
    ~TCustomListView() override;

    TListItems& Items() { return items_; }
    const TListItems& Items() const { return items_; }
    TListColumns& Columns() { return columns_; }
    const TListColumns& Columns() const { return columns_; }
    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle v) { viewStyle_ = v; }
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool v) { checkboxes_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v) { rowSelect_ = v; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v) { hideSelection_ = v; }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v) { multiSelect_ = v; }
    TSortType SortType() const { return sortType_; }
    void SetSortType(TSortType v);
    // The first selected row, or nullptr; setting it selects that row only.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    int SelCount() const;
    void AlphaSort();

    // The user clicks a row: it becomes the only selected row, then OnClick runs.
    void Select(TListItem* item);
    void DblClick();

    rtl::TNotifyEvent OnDblClick;

private:
    friend class TListItem;
    friend class TListItems;
    void Resort();

    TListItems items_;
    TListColumns columns_;
    TViewStyle viewStyle_ = vsIcon;
    bool checkboxes_ = false;
    bool readOnly_ = false;
    bool rowSelect_ = false;
    bool hideSelection_ = true;
    bool multiSelect_ = false;
    TSortType sortType_ = stNone;
};

class TListView : public TCustomListView {
    FH_PUBLISHED(TListView, TCustomListView)
public:
    using TCustomListView::TCustomListView;
    ~TListView() override;
};

}  // namespace vcl
