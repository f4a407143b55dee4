/*
 * Keeps the state of toolbars, tab pages, progress bars, hot-key fields and list views, and builds
 * the tables that publish their properties. A tab sheet and its page control point at each other,
 * and InsertPage and RemovePage change both ends together. List items belong to their list, which
 * can re-sort on a caption change or when the last update block closes, so an item's index may
 * move while its pointer stays good. SelectPage and PressKeys raise the change events, while
 * SetActivePage leaves them alone.
 */
#include "ComCtrls.h"
#include "TypInfo.h"

#include <algorithm>

#include "ImgList.h"
#include "Menus.h"

namespace vcl {

TToolButton::~TToolButton() = default;
TToolBar::~TToolBar() = default;

// Gives the position among the bar's tool buttons, not among all its controls, or -1 when the
// parent is missing or no TToolBar. Each Buttons(i) call walks the controls again, so the cost
// grows with the square of the count.
int TToolButton::Index() const {
    auto* bar = dynamic_cast<const TToolBar*>(Parent());
    if (!bar) return -1;
    for (int i = 0; i < bar->ButtonCount(); ++i)
        if (bar->Buttons(i) == this) return i;
    return -1;
}

// Moves the free notification along with the pointer, so that Notification can drop images_ when
// the list is destroyed elsewhere. Null is accepted and leaves the bar without images.
void TToolBar::SetImages(TCustomImageList* images) {
    if (images == images_) return;
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images_) FreeNotification(images_);
}

void TToolBar::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && images_ && component == images_) images_ = nullptr;
}

int TToolBar::ButtonCount() const {
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TToolButton*>(Controls(i))) ++n;
    return n;
}

// With a button, an edit box and a button as children, Buttons(1) is the third child, because n
// advances only when the cast succeeds. A negative or too large index matches nothing and ends in
// the throw.
TToolButton* TToolBar::Buttons(int index) const {
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(Controls(i)))
            if (n++ == index) return b;
    throw rtl::EListError::IndexOutOfBounds(index);
}

// ---- page controls ---------------------------------------------------------------------

TTabSheet::TTabSheet(rtl::TComponent* owner) : TWinControl(owner) { SetVisible(false); }

// Leaving the control here keeps its pages_ and activePage_ from holding a dead pointer. If the
// control died first, its destructor has already cleared pageControl_.
TTabSheet::~TTabSheet() {
    if (pageControl_) pageControl_->RemovePage(this);
}

// Leaves the old control while pageControl_ still names it, then changes the parent, then joins
// the new control as its last page. The base SetParent is called by qualified name, because this
// class's own would come back here for a page control. Null detaches the page.
void TTabSheet::SetPageControl(TPageControl* pageControl) {
    if (pageControl == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    TWinControl::SetParent(pageControl);
    if (pageControl) pageControl->InsertPage(this);
}

// Keeps parent and page control in step: a page control as parent goes through SetPageControl, so
// the page also lands in pages_. Any other parent, null included, first takes the page off its
// control.
void TTabSheet::SetParent(TWinControl* parent) {
    if (auto* pc = dynamic_cast<TPageControl*>(parent)) {
        SetPageControl(pc);
        return;
    }
    if (pageControl_) pageControl_->RemovePage(this);
    TWinControl::SetParent(parent);
}

// A page with pageControl_ set is in that control's pages_, so the search finds it. SetPageIndex
// relies on this when it erases at that position.
int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// The index means the position after the page is taken out. With pages A, B, C, setting A to 2
// leaves B, C, where 2 is still in range, and gives B, C, A. Values out of range go to the nearest
// end. The active page doesn't change.
void TTabSheet::SetPageIndex(int index) {
    if (!pageControl_) return;
    auto& pages = pageControl_->pages_;
    pages.erase(pages.begin() + PageIndex());
    index = std::clamp(index, 0, static_cast<int>(pages.size()));
    pages.insert(pages.begin() + index, this);
}

// Counts visible tabs only, where PageIndex counts every page. With pages A, B, C and B's tab
// hidden, C has page index 2 and tab index 1.
int TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_) return -1;
    int n = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this) return n;
        if (p->tabVisible_) ++n;
    }
    return -1;
}

TPageControl::TPageControl(rtl::TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

// Unlinks the pages without deleting them. Clearing each pageControl_ stops a page destroyed later
// from calling RemovePage on a control that is gone.
TPageControl::~TPageControl() {
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount()) throw rtl::EListError::IndexOutOfBounds(index);
    return pages_[static_cast<size_t>(index)];
}

// Doesn't check for duplicates or set the parent; SetPageControl sees to both before it calls
// this.
void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    page->pageControl_ = this;
}

void TPageControl::RemovePage(TTabSheet* page) {
    // The successor must be found before the erase, while the page still has a position to search
    // from. A lone page finds itself, and that is turned into null.
    TTabSheet* next = FindNextPage(page, true, false);
    if (next == page) next = nullptr;
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    page->pageControl_ = nullptr;
    if (page == activePage_) {
        // Cleared first so that SetActivePage doesn't call SetVisible on the leaving page, which
        // may be in its destructor. With next null, no page is active afterwards.
        activePage_ = nullptr;
        SetActivePage(next);
    }
}

// Walks one full turn round the pages and tries current last, so it can return current itself.
// Null comes back when there are no pages, or when tabsOnly is set and no tab is visible.
TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool tabsOnly) const {
    const int n = PageCount();
    if (n == 0) return nullptr;
    auto it = std::find(pages_.begin(), pages_.end(), current);
    // A page not in the list, null included, starts one step outside the wanted end. With three
    // pages, forward starts at 2 and first tries 0; backward starts at 0 and first tries 2.
    int start = it == pages_.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - pages_.begin());
    int i = start;
    for (int k = 0; k < n; ++k) {
        // Adding n - 1 steps back without going negative: from 0 with n = 3, (0 + 2) % 3 is 2.
        i = goForward ? (i + 1) % n : (i + n - 1) % n;
        TTabSheet* p = pages_[static_cast<size_t>(i)];
        if (!tabsOnly || p->TabVisible()) return p;
    }
    return nullptr;
}

// Hides the old page before showing the new one; pages are built hidden, so they appear only when
// made active. A page of another control is ignored, while null leaves no active page.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->pageControl_ != this) return;
    if (page == activePage_) return;
    if (activePage_) activePage_->SetVisible(false);
    activePage_ = page;
    if (page) page->SetVisible(true);
}

void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr);
}

// Without an OnChanging handler, or with one that leaves allow alone, the switch goes ahead.
// OnChanging runs while the old page is still active, OnChange once the new one is. Null, a page
// of another control and the active page return false with no events.
bool TPageControl::SelectPage(TTabSheet* page) {
    if (!page || page->pageControl_ != this || page == activePage_) return false;
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return false;
    SetActivePage(page);
    if (OnChange) OnChange(this);
    return true;
}

void TPageControl::SetImages(TCustomImageList* images) {
    if (images == images_) return;
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images_) FreeNotification(images_);
}

void TPageControl::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && images_ && component == images_) images_ = nullptr;
}

// ---- progress bars and hot-key fields --------------------------------------------------

TProgressBar::TProgressBar(rtl::TComponent* owner) : TWinControl(owner) {}
TProgressBar::~TProgressBar() = default;

// Keeps min_ <= max_, which std::clamp in SetPosition requires, by dragging the other bound along.
// With a range of 0 to 100 and position 30, SetMin(150) makes all three 150. SetMax mirrors this.
void TProgressBar::SetMin(int v) {
    min_ = v;
    if (max_ < min_) max_ = min_;
    SetPosition(position_);
}

void TProgressBar::SetMax(int v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    SetPosition(position_);
}

// Set the range before a position that needs it: with a maximum of 100, position 150 becomes 100,
// and a later SetMax(200) doesn't bring it back.
void TProgressBar::SetPosition(int v) { position_ = std::clamp(v, min_, max_); }

// Wraps round instead of stopping. With 0 to 100, step 10 and position 95, next is 105 and the
// position goes to 0, dropping the 5 left over. Landing on 100 exactly doesn't wrap. A negative
// step wraps from the bottom to max_.
void TProgressBar::StepIt() {
    // Added in 64 bits because the sum can overflow int.
    const long long next = static_cast<long long>(position_) + step_;
    if (next > max_)
        position_ = min_;
    else if (next < min_)
        position_ = max_;
    else
        position_ = static_cast<int>(next);
}

// Stops at the bounds, where StepIt wraps: from 95 with a maximum of 100, a delta of 10 ends at
// 100. Clamping in 64 bits comes before the cast, so a huge delta can't overflow.
void TProgressBar::StepBy(int delta) {
    SetPosition(static_cast<int>(std::clamp(static_cast<long long>(position_) + delta, static_cast<long long>(min_),
                                            static_cast<long long>(max_))));
}

THotKey::THotKey(rtl::TComponent* owner) : TWinControl(owner) { SetTabStop(true); }
THotKey::~THotKey() = default;

// Backspace alone clears the hot key; with a modifier held it is handled like other keys. Both
// paths raise OnChange, even when the value stays the same.
void THotKey::PressKeys(uint16_t key, TShiftState shift) {
    const bool s = shift & ssShift, c = shift & ssCtrl, a = shift & ssAlt;
    if (key == VK_BACK && !s && !c && !a) {
        hotKey_ = 0;
        if (OnChange) OnChange(this);
        return;
    }
    const unsigned combination = !s && !c && !a  ? hcNone
                                 : s && !c && !a ? hcShift
                                 : !s && c && !a ? hcCtrl
                                 : !s && !c && a ? hcAlt
                                 : s && c && !a  ? hcShiftCtrl
                                 : s && !c && a  ? hcShiftAlt
                                 : !s && c && a  ? hcCtrlAlt
                                                 : hcShiftCtrlAlt;
    // A forbidden combination has its modifiers replaced, not extended. With hcNone and hcShift
    // invalid and hkAlt in modifiers_, both A and Shift+A become Alt+A, while Ctrl+A is kept.
    if (invalidKeys_ & combination) {
        shift = 0;
        if (modifiers_ & hkShift) shift |= ssShift;
        if (modifiers_ & hkCtrl) shift |= ssCtrl;
        if (modifiers_ & hkAlt) shift |= ssAlt;
    }
    hotKey_ = ShortCut(key, shift);
    if (OnChange) OnChange(this);
}

// ---- list views --------------------------------------------------------------------------

TListItem::TListItem(TListItems* owner) : owner_(owner) {}
TListItem::~TListItem() = default;

TCustomListView* TListItem::ListView() const { return owner_->Owner(); }

// Under a text sort this reorders the list at once unless an update block is open, so a loop by
// index that sets captions can skip or repeat items.
void TListItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    ListView()->Resort();
}

// Under single selection the other items are cleared first, through selected_ directly.
// Deselecting touches this item alone.
void TListItem::SetSelected(bool selected) {
    if (selected && !ListView()->MultiSelect())
        for (auto& other : owner_->items_) other->selected_ = false;
    selected_ = selected;
}

int TListItem::Index() const { return owner_->IndexOf(this); }

// Destroys this item, because the list owns it; the pointer is dead once the call returns.
void TListItem::Delete() { owner_->Delete(Index()); }

TListItems::~TListItems() = default;

TListItem* TListItems::Item(int index) const {
    if (index < 0 || index >= Count()) throw rtl::EListError::IndexOutOfBounds(index);
    return items_[static_cast<size_t>(index)].get();
}

TListItem* TListItems::Add() { return Insert(Count()); }

// An index equal to Count() appends, which Add relies on. The list owns the item, and the returned
// pointer stays valid while others are inserted, deleted or sorted, since only the unique_ptrs
// move. No sort happens here; setting the caption asks for one.
TListItem* TListItems::Insert(int index) {
    if (index < 0 || index > Count()) throw rtl::EListError::IndexOutOfBounds(index);
    items_.insert(items_.begin() + index, std::make_unique<TListItem>(this));
    return items_[static_cast<size_t>(index)].get();
}

void TListItems::Delete(int index) {
    // Called for its bounds check alone: it throws before erase can be given a bad iterator.
    Item(index);
    items_.erase(items_.begin() + index);
}

void TListItems::Clear() { items_.clear(); }

int TListItems::IndexOf(const TListItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

// With two blocks open, the first call takes the count from 2 to 1 and does nothing; the second
// reaches 0 and calls Resort. An extra call at zero is ignored.
void TListItems::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) owner_->Resort();
}

TListColumn::~TListColumn() = default;
TListColumns::~TListColumns() = default;

TListColumn* TListColumns::Items(int index) const {
    if (index < 0 || index >= Count()) throw rtl::EListError::IndexOutOfBounds(index);
    return columns_[static_cast<size_t>(index)].get();
}

TListColumn* TListColumns::Add() {
    columns_.push_back(std::make_unique<TListColumn>());
    return columns_.back().get();
}

void TListColumns::Delete(int index) {
    Items(index);
    columns_.erase(columns_.begin() + index);
}

TCustomListView::TCustomListView(rtl::TComponent* owner) : TWinControl(owner), items_(this) { SetTabStop(true); }
TCustomListView::~TCustomListView() = default;
TListView::~TListView() = default;

// Applies a text order at once. Switching to another type leaves the items as they stand, since
// the earlier order isn't kept.
void TCustomListView::SetSortType(TSortType v) {
    sortType_ = v;
    Resort();
}

// Holds back while an update block is open, and EndUpdate makes up for it. stNone and stData sort
// nothing here.
void TCustomListView::Resort() {
    if (items_.updateCount_ == 0 && (sortType_ == stText || sortType_ == stBoth)) AlphaSort();
}

// Sorts whatever the sort type or update count; only Resort checks those. The stable sort keeps
// items with equal captions in their existing order, so repeated sorts don't shuffle them.
void TCustomListView::AlphaSort() {
    std::stable_sort(items_.items_.begin(), items_.items_.end(),
                     [](const auto& a, const auto& b) { return rtl::CompareText(a->Caption(), b->Caption()) < 0; });
}

TListItem* TCustomListView::Selected() const {
    for (const auto& item : items_.items_)
        if (item->Selected()) return item.get();
    return nullptr;
}

// Makes item the sole selection even when MultiSelect is on; the item's own SetSelected adds to a
// selection. Null clears it.
void TCustomListView::SetSelected(TListItem* item) {
    for (auto& other : items_.items_) other->selected_ = false;
    if (item) item->selected_ = true;
}

int TCustomListView::SelCount() const {
    return static_cast<int>(
        std::count_if(items_.items_.begin(), items_.items_.end(), [](const auto& item) { return item->Selected(); }));
}

// The selection comes first so that whatever Click sets off already sees the new item in
// Selected().
void TCustomListView::Select(TListItem* item) {
    SetSelected(item);
    Click();
}

void TCustomListView::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

// ---- published properties ----------------------------------------------------------------

const rtl::TTypeData* TToolButton::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo styleType =
        rtl::MakeEnumType("TToolButtonStyle", {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"});
    static const rtl::TTypeData data =
        rtl::TPublisher<TToolButton>(cls)
            .Republish({"Action", "AutoSize", "Caption", "Cursor", "DragCursor", "DragKind", "DragMode", "Enabled",
                        "Hint", "ParentShowHint", "PopupMenu"})
            .Value("AllowAllUp", rtl::BooleanTypeInfo(), 0)
            .Value("Down", rtl::BooleanTypeInfo(), 0)
            .ValueObject("DropdownMenu", TPopupMenu::StaticClass())
            .Value("Grouped", rtl::BooleanTypeInfo(), 0)
            .Property("ImageIndex", rtl::IntegerTypeInfo(), &TToolButton::ImageIndex, &TToolButton::SetImageIndex, -1)
            .Value("Indeterminate", rtl::BooleanTypeInfo(), 0)
            .Value("Marked", rtl::BooleanTypeInfo(), 0)
            .ValueObject("MenuItem", TMenuItem::StaticClass())
            .Value("Style", styleType, 0)
            .Value("Wrap", rtl::BooleanTypeInfo(), 0)
            .Republish({"ShowHint", "Visible", "OnClick", FH_CONTROL_EVENTS})
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

const rtl::TTypeData* TToolBar::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo edgeBorder =
        rtl::MakeEnumType("TEdgeBorder", {"ebLeft", "ebTop", "ebRight", "ebBottom"});
    // The set type is built from its element type, so edgeBorder has to come first. In the table
    // below, 1 << 1 is the bit of the second name, ebTop.
    static const rtl::TTypeInfo edgeBordersType = rtl::MakeSetType("TEdgeBorders", edgeBorder);
    static const rtl::TTypeInfo edgeType = rtl::MakeEnumType("TEdgeStyle", {"esNone", "esRaised", "esLowered"});
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<TToolBar>(cls)
            .Republish({"Align", "Anchors", "Color", "Enabled", "Font", "Hint", "ParentFont", "ShowHint", "Visible", "TabOrder",
                        "TabStop", "Caption", FH_WINCONTROL_VALUES, "AutoSize", "BorderWidth", "DockSite", "ParentColor",
                        "OnClick", "OnDblClick", "OnEnter", "OnExit", "OnResize", FH_CONTROL_EVENTS, FH_DOCK_EVENTS})
            .Value("ButtonHeight", rtl::IntegerTypeInfo(), 22)
            .Value("ButtonWidth", rtl::IntegerTypeInfo(), 23)
            .ValueObject("DisabledImages", TCustomImageList::StaticClass())
            .Value("EdgeBorders", edgeBordersType, 1 << 1)
            .Value("EdgeInner", edgeType, 1)
            .Value("EdgeOuter", edgeType, 2)
            .Value("Flat", rtl::BooleanTypeInfo(), 0)
            .ValueObject("HotImages", TCustomImageList::StaticClass())
            .Object("Images", TCustomImageList::StaticClass(), &TToolBar::Images, &TToolBar::SetImages)
            .Value("Indent", rtl::IntegerTypeInfo(), 0)
            .Value("List", rtl::BooleanTypeInfo(), 0)
            .Value("Transparent", rtl::BooleanTypeInfo(), 0)
            .Value("Wrapable", rtl::BooleanTypeInfo(), 1)
            .Property("ShowCaptions", rtl::BooleanTypeInfo(), &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions, 0)
            .Sorted()
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

const rtl::TTypeData* TTabSheet::PublishedData(const rtl::TClassInfo& cls) {
    using C = TTabSheet;
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Republish({"Left", "Top", "Width", "Height"})  // the page control places its pages
            .StoredIf({"Left", "Top", "Width", "Height"}, [](C&) { return false; })
            .Republish({"BorderWidth", "Caption", "Constraints", "Cursor", "DragMode", "Enabled", "Font", "HelpContext", "Hint",
                        "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "OnEnter", "OnExit", "OnResize",
                        "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnMouseDown", "OnMouseMove",
                        "OnMouseUp", "OnStartDrag"})
            .Value("Highlighted", rtl::BooleanTypeInfo(), 0)
            .ValueEvent<rtl::TNotifyEvent>("OnHide", "TNotifyEvent")
            .ValueEvent<rtl::TNotifyEvent>("OnShow", "TNotifyEvent")
            .Property("ImageIndex", rtl::IntegerTypeInfo(), &C::ImageIndex, &C::SetImageIndex, 0)
            .Property("PageIndex", rtl::IntegerTypeInfo(), &C::PageIndex, &C::SetPageIndex)
            .StoredIf([](C&) { return false; })  // the order of the pages in the design carries it
            .Property("TabVisible", rtl::BooleanTypeInfo(), &C::TabVisible, &C::SetTabVisible, 1)
            .Sorted()
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

const rtl::TTypeData* TPageControl::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo tabStyleType = rtl::MakeEnumType("TTabStyle", {"tsTabs", "tsButtons", "tsFlatButtons"});
    static const rtl::TTypeInfo tabPositionType =
        rtl::MakeEnumType("TTabPosition", {"tpTop", "tpBottom", "tpLeft", "tpRight"});
    using C = TPageControl;
    // ActivePage goes through SetActivePage, which ignores a page that hasn't joined this control
    // yet, so pages must be linked before it is set.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Object("ActivePage", TTabSheet::StaticClass(), &C::ActivePage, &C::SetActivePage)
            .Republish({"Align", "Anchors", "Color", "Enabled", "Font", "Hint", "ParentFont", "ShowHint", "Visible",
                        "TabOrder", "TabStop", FH_WINCONTROL_VALUES, "DockSite", "OnEnter", "OnExit", "OnResize",
                        FH_CONTROL_EVENTS, FH_DOCK_EVENTS})
            .Value("HotTrack", rtl::BooleanTypeInfo(), 0)
            .Object("Images", TCustomImageList::StaticClass(), &C::Images, &C::SetImages)
            .Property("MultiLine", rtl::BooleanTypeInfo(), &C::MultiLine, &C::SetMultiLine, 0)
            .Value("OwnerDraw", rtl::BooleanTypeInfo(), 0)
            .Value("RaggedRight", rtl::BooleanTypeInfo(), 0)
            .Value("ScrollOpposite", rtl::BooleanTypeInfo(), 0)
            .Value("Style", tabStyleType, 0)
            .Value("TabHeight", rtl::IntegerTypeInfo(), 0)
            .Value("TabPosition", tabPositionType, 0)
            .Value("TabWidth", rtl::IntegerTypeInfo(), 0)
            .Event("OnChange", &C::OnChange, "TNotifyEvent")
            .Event("OnChanging", &C::OnChanging, "TTabChangingEvent")
            .DefaultOf({"TabStop"}, 1)
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

const rtl::TTypeData* TProgressBar::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo orientationType =
        rtl::MakeEnumType("TProgressBarOrientation", {"pbHorizontal", "pbVertical"});
    using C = TProgressBar;
    // Min, Max and Position go through the clamping setters, so a position applied before its
    // range is cut to the old one.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Republish({"Align", "Anchors", "Color", "Enabled", "Font", "Hint", "ParentFont", "ShowHint", "Visible",
                        "TabOrder", "TabStop", FH_WINCONTROL_VALUES, "BorderWidth", FH_WINCONTROL_EVENTS})
            .Property("Min", rtl::IntegerTypeInfo(), &C::Min, &C::SetMin, 0)
            .Property("Max", rtl::IntegerTypeInfo(), &C::Max, &C::SetMax, 100)
            .Property("Orientation", orientationType, &C::Orientation, &C::SetOrientation, pbHorizontal)
            .Property("Position", rtl::IntegerTypeInfo(), &C::Position, &C::SetPosition, 0)
            .Property("Smooth", rtl::BooleanTypeInfo(), &C::Smooth, &C::SetSmooth, 0)
            .Property("Step", rtl::IntegerTypeInfo(), &C::Step, &C::SetStep, 10)
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

const rtl::TTypeData* THotKey::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo invalidKey = rtl::MakeEnumType(
        "THKInvalidKey",
        {"hcNone", "hcShift", "hcCtrl", "hcAlt", "hcShiftCtrl", "hcShiftAlt", "hcCtrlAlt", "hcShiftCtrlAlt"});
    static const rtl::TTypeInfo invalidKeys = rtl::MakeSetType("THKInvalidKeys", invalidKey);
    static const rtl::TTypeInfo modifier = rtl::MakeEnumType("THKModifier", {"hkShift", "hkCtrl", "hkAlt", "hkExt"});
    static const rtl::TTypeInfo modifiers = rtl::MakeSetType("THKModifiers", modifier);
    using C = THotKey;
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Republish({"Anchors", "Color", "Enabled", "Font", "Hint", "ParentFont", "ShowHint", "Visible", "TabOrder", "TabStop",
                        "BiDiMode", "Constraints", "Cursor", "HelpContext", "ParentBiDiMode", "ParentShowHint", "PopupMenu",
                        "OnContextPopup", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
            .Property("HotKey", rtl::IntegerTypeInfo(), &C::HotKey, &C::SetHotKey, scAlt | 'A')
            .Property("InvalidKeys", invalidKeys, &C::InvalidKeys, &C::SetInvalidKeys, hcNone | hcShift)
            .Property("Modifiers", modifiers, &C::Modifiers, &C::SetModifiers, hkAlt)
            .Event("OnChange", &C::OnChange, "TNotifyEvent")
            .DefaultOf({"TabStop"}, 1)
            .Sorted()
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

const rtl::TTypeData* TListColumn::PublishedData(const rtl::TClassInfo& cls) {
    using C = TListColumn;
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Property("Alignment", AlignmentTypeInfo(), &C::Alignment, &C::SetAlignment, taLeftJustify)
            .Property("AutoSize", rtl::BooleanTypeInfo(), &C::AutoSize, &C::SetAutoSize, 0)
            .Property("Caption", rtl::StringTypeInfo(), &C::Caption, &C::SetCaption)
            .Property("Width", rtl::IntegerTypeInfo(), &C::Width, &C::SetWidth, 50)
            .Build();
    return &data;
}

const rtl::TTypeData* TListColumns::PublishedData(const rtl::TClassInfo& cls) {
    // A collection: the form reader adds its items (Add) and reaches them (Count, Items).
    static const rtl::TTypeData data = rtl::TPublisher<TListColumns>(cls).Build();
    return &data;
}

// TListView republishes these properties by name, so a name changed here has to be changed in its
// list too.
const rtl::TTypeData* TCustomListView::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo viewType =
        rtl::MakeEnumType("TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"});
    static const rtl::TTypeInfo sortType = rtl::MakeEnumType("TSortType", {"stNone", "stData", "stText", "stBoth"});
    using C = TCustomListView;
    // Columns has no setter: its accessor hands out the view's own collection by reference, to be
    // filled in place.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Declare("Checkboxes", rtl::BooleanTypeInfo(), &C::Checkboxes, &C::SetCheckboxes, 0)
            .DeclareObject(
                "Columns", TListColumns::StaticClass(), [](C& c) -> TListColumns& { return c.Columns(); }, nullptr)
            .Declare("HideSelection", rtl::BooleanTypeInfo(), &C::HideSelection, &C::SetHideSelection, 1)
            .Declare("MultiSelect", rtl::BooleanTypeInfo(), &C::MultiSelect, &C::SetMultiSelect, 0)
            .Declare("ReadOnly", rtl::BooleanTypeInfo(), &C::ReadOnly, &C::SetReadOnly, 0)
            .Declare("RowSelect", rtl::BooleanTypeInfo(), &C::RowSelect, &C::SetRowSelect, 0)
            .Declare("SortType", sortType, &C::SortType, &C::SetSortType, stNone)
            .Declare("ViewStyle", viewType, &C::ViewStyle, &C::SetViewStyle, vsIcon)
            .DeclareValue("BorderStyle", BorderStyleTypeInfo(), 1)
            .DeclareValue("ColumnClick", rtl::BooleanTypeInfo(), 1)
            .DeclareValue("GridLines", rtl::BooleanTypeInfo(), 0)
            .DeclareValue("HotTrack", rtl::BooleanTypeInfo(), 0)
            .DeclareValueObject("LargeImages", TCustomImageList::StaticClass())
            .DeclareValue("ParentColor", rtl::BooleanTypeInfo(), 0)
            .DeclareValue("ShowColumnHeaders", rtl::BooleanTypeInfo(), 1)
            .DeclareValueObject("SmallImages", TCustomImageList::StaticClass())
            .DeclareValueObject("StateImages", TCustomImageList::StaticClass())
            .DeclareEvent("OnDblClick", &C::OnDblClick, "TNotifyEvent")
            .Build();
    return &data;
}

const rtl::TTypeData* TListView::PublishedData(const rtl::TClassInfo& cls) {
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<TListView>(cls)
            .Republish({"Align", "Anchors", "Color", "Enabled", "Font", "Hint", "ParentFont", "ShowHint", "Visible", "TabOrder", "TabStop", "Checkboxes", "Columns", "HideSelection", "MultiSelect", "ReadOnly",
                        "RowSelect", "SortType", "ViewStyle", "OnClick", "OnDblClick", FH_WINCONTROL_VALUES, "BorderStyle",
                        "ColumnClick", "GridLines", "HotTrack", "LargeImages", "ParentColor", "ShowColumnHeaders",
                        "SmallImages", "StateImages", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
                        FH_CONTROL_EVENTS})
            .DefaultOf({"TabStop"}, 1)
            .Sorted()
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

}  // namespace vcl
