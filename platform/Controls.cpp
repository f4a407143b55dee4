/*
 * Implements the base controls: the tree of parents and children, fake window handles, message
 * dispatch and the property tables. A control takes a handle when built and gives it back when
 * destroyed, and FindControl maps handles to controls in between. The child list and each child's
 * parent link change together in InsertControl and RemoveControl, which SetParent calls. A message
 * enters at Perform and goes through WindowProc, by default to WndProc, which asks the form's
 * designer first and then passes an unanswered context-menu request up the parents. PopupMenu has
 * no field here; it is read and written through the type information PublishedData builds.
 */
#include "Controls.h"
#include "TypInfo.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "ActnList.h"
#include "Forms.h"
#include "Menus.h"

namespace vcl {

namespace {

// Fake window handles: unique for the life of the process, never reused.
struct THandleTable {
    // Guards both Next and Controls; every function that touches the table holds it.
    std::mutex Lock;
    HWND Next = 0x100;
    // Does not own the controls: an entry is added while its control is constructed and erased by
    // the TControl destructor.
    std::unordered_map<HWND, TControl*> Controls;
};

// The table is allocated once and not deleted, so a control destroyed during static teardown can
// still give its handle back.
THandleTable& Handles() {
    static THandleTable* table = new THandleTable();  // outlives every control
    return *table;
}

// Handles go up in steps of 4: the first control gets 0x100, the next 0x104, then 0x108. Taking
// the number and recording the control happen under one lock, so two threads cannot get the same
// handle.
HWND AllocateHandle(TControl* control) {
    THandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.Lock);
    HWND h = t.Next;
    t.Next += 4;
    t.Controls[h] = control;
    return h;
}

// Erases the entry but leaves Next alone, so a stale handle finds nothing instead of some newer
// control. An unknown handle is ignored.
void FreeHandle(HWND handle) {
    THandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.Lock);
    t.Controls.erase(handle);
}

}  // namespace

// Gives nullptr for a handle that was not handed out or whose control has been destroyed.
TControl* FindControl(HWND handle) {
    THandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.Lock);
    auto it = t.Controls.find(handle);
    return it == t.Controls.end() ? nullptr : it->second;
}

// ---- TControl -----------------------------------------------------------------------

TControl::TControl(rtl::TComponent* owner) : rtl::TComponent(owner), handle_(AllocateHandle(this)) {
    // Messages go through this replaceable member instead of straight to WndProc, so code that
    // puts its own handler here sees them first.
    WindowProc = TWndMethod::Bind<&TControl::WndProc>(this);
}

// Screen is told first, while the control still has its parent and its handle. Leaving the parent
// next keeps a dangling pointer out of the parent's child list.
TControl::~TControl() {
    Screen->ControlDestroying(this);
    if (parent_) parent_->RemoveControl(this);
    FreeHandle(handle_);
}

// InsertControl takes the control away from its old parent itself, so a move needs no separate
// removal. In the else branch parent_ cannot be null: the new parent is null there, and equal
// values have already returned.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent)
        parent->InsertControl(this);
    else
        parent_->RemoveControl(this);
}

void TControl::SetVisible(bool visible) { visible_ = visible; }
void TControl::SetEnabled(bool enabled) { enabled_ = enabled; }
void TControl::SetText(const std::string& text) { text_ = text; }

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

namespace {

// Looks the property up by name once and keeps the reference for all controls. The name must match
// the "PopupMenu" entry in TControl::PublishedData.
const rtl::TPropInfo& PopupMenuProp() {
    static const rtl::TPropInfo& prop = rtl::FindDeclaredProp(TControl::StaticClass(), "PopupMenu");
    return prop;
}

}  // namespace

// The static_cast relies on PublishedData declaring this property with the TPopupMenu class. The
// const_cast is there because GetObjectProp is handed a mutable object; this method only reads.
TPopupMenu* TControl::PopupMenu() const {
    return static_cast<TPopupMenu*>(rtl::GetObjectProp(const_cast<TControl*>(this), PopupMenuProp()));
}

void TControl::SetPopupMenu(TPopupMenu* menu) { rtl::SetObjectProp(this, PopupMenuProp(), menu); }

// Runs the handler synchronously and returns what it left in Result, which starts at 0. With no
// WindowProc set the answer is 0 too.
intptr_t TControl::Perform(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    TMessage message{msg, wParam, lParam, 0};
    if (WindowProc) WindowProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& message) {
    // In a form with a designer, the designer sees each message first. If it claims the message,
    // the control does nothing more with it, so no popup menu opens.
    if (TCustomForm* form = GetParentForm(this);
        form && form->Designer() && form->Designer()->IsDesignMsg(this, message))
        return;
    // Other messages have no default handling here and leave Result as it was.
    if (message.Msg != WM_CONTEXTMENU) return;
    TPopupMenu* menu = PopupMenu();
    if (menu && menu->AutoPopup()) {
        // The coordinates must come back signed for the keyboard test: an lParam of 0xFFFFFFFF
        // unpacks to (-1, -1).
        TPoint at = LParamToPoint(message.LParam);
        if (at.X == -1 && at.Y == -1) at = TPoint{Left(), Top()};  // from the keyboard: at the control
        // Set before Popup, so the menu already knows which control it was opened for while it is
        // showing.
        menu->SetPopupComponent(this);
        menu->Popup(at.X, at.Y);
        message.Result = 1;
    } else if (Parent()) {
        // Reached when the control has no menu or its menu has AutoPopup off. Going through
        // Perform lets the parent's own WindowProc and menu answer, and the parent's result
        // becomes this one's. The climb ends at a control without a parent, where Result stays 0.
        message.Result = Parent()->Perform(message.Msg, message.WParam, message.LParam);
    }
}

// Packs X into the low 16 bits and Y into the high 16. The casts to uint16_t keep the sign bits of
// a negative X out of Y's half: (-2, 3) gives 0x0003FFFE. Coordinates outside -32768..32767 wrap
// and do not survive the trip.
intptr_t PointToLParam(TPoint point) {
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(point.Y)) << 16) |
                                 static_cast<uint16_t>(point.X));
}

// Reverses PointToLParam. The int16_t casts restore the signs: 0x0003FFFE has the low half 0xFFFE,
// which is -2, and the high half 3.
TPoint LParamToPoint(intptr_t lParam) {
    auto bits = static_cast<uint32_t>(lParam);
    return TPoint{static_cast<int16_t>(bits & 0xFFFF), static_cast<int16_t>(bits >> 16)};
}

// ---- TWinControl --------------------------------------------------------------------

TWinControl::TWinControl(rtl::TComponent* owner) : TControl(owner) {}

// Clears the links directly, because RemoveControl would erase from controls_ while the loop walks
// it. This runs before the TControl destructor takes the control itself out of its own parent.
TWinControl::~TWinControl() {
    // The children stay alive (their owners free them) but lose their parent.
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
}

// Valid indexes run from 0 to ControlCount() - 1; with no children every index throws.
TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount()) throw rtl::EListError::IndexOutOfBounds(index);
    return controls_[static_cast<size_t>(index)];
}

// A null control or one that is already a child here is left alone, so its place in the child
// order does not change.
void TWinControl::InsertControl(TControl* control) {
    if (!control || control->parent_ == this) return;
    // Keeps the tree free of cycles, on which the parent walks below would not end. If A holds B,
    // inserting A into B asks A.ContainsControl(B), which climbs from B to A and refuses.
    if (control == this ||
        (dynamic_cast<TWinControl*>(control) && static_cast<TWinControl*>(control)->ContainsControl(this)))
        throw EInvalidOperation("A control cannot have itself as its parent");
    // Comes before any change, so if it throws, the control stays with its old parent.
    ValidateInsert(control);
    if (control->parent_) control->parent_->RemoveControl(control);
    controls_.push_back(control);
    control->parent_ = this;
}

// Does nothing for a control whose parent is another one. The remaining children keep their
// relative order.
void TWinControl::RemoveControl(TControl* control) {
    if (!control || control->parent_ != this) return;
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    control->parent_ = nullptr;
}

// Climbs from the given control towards the root, so it covers any depth. A control counts as
// containing itself, and null gives false.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

// One hidden or disabled ancestor is enough to refuse, even when this control is itself visible
// and enabled.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

// Throws before Screen is touched, so a refused call leaves the active control unchanged.
void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    Screen->SetActiveControl(this);
}

bool TWinControl::Focused() const { return Screen->ActiveControl() == this; }

// The control's font is copied to the canvas before each Paint, so a font change Paint makes on
// the canvas does not carry over to the next Repaint.
void TCustomControl::Repaint() {
    canvas_.Font().Assign(Font());
    Paint();
}

// The loop does not stop at the first form: for a form nested in another form the outermost one
// wins. The control itself counts when it is a form. The result is nullptr when there is no form
// on the way up.
TCustomForm* GetParentForm(const TControl* control) {
    TCustomForm* form = nullptr;
    for (const TControl* c = control; c; c = c->Parent())
        if (auto* f = dynamic_cast<const TCustomForm*>(c)) form = const_cast<TCustomForm*>(f);
    return form;
}

// ---- published properties ----------------------------------------------------------------
// TControl publishes its place; the rest it declares for descendants to publish by name.

const rtl::TTypeInfo& CursorTypeInfo() {
    // Pairs each name with its number explicitly, since the values are negative and have gaps,
    // such as the one between -4 and -6.
    static const rtl::TTypeInfo t = rtl::MakeIdentType("TCursor", {{"crDefault", crDefault},
                                                                   {"crNone", -1},
                                                                   {"crArrow", crArrow},
                                                                   {"crCross", -3},
                                                                   {"crIBeam", -4},
                                                                   {"crSizeNESW", -6},
                                                                   {"crSizeNS", -7},
                                                                   {"crSizeNWSE", -8},
                                                                   {"crSizeWE", -9},
                                                                   {"crUpArrow", -10},
                                                                   {"crHourGlass", crHourGlass},
                                                                   {"crDrag", crDrag},
                                                                   {"crNoDrop", -13},
                                                                   {"crHSplit", -14},
                                                                   {"crVSplit", -15},
                                                                   {"crMultiDrag", -16},
                                                                   {"crSQLWait", -17},
                                                                   {"crNo", -18},
                                                                   {"crAppStart", -19},
                                                                   {"crHelp", -20},
                                                                   {"crHandPoint", crHandPoint},
                                                                   {"crSizeAll", -22}});
    return t;
}

const rtl::TTypeInfo& BorderStyleTypeInfo() {
    static const rtl::TTypeInfo t = rtl::MakeEnumType("TBorderStyle", {"bsNone", "bsSingle"});
    return t;
}

TSizeConstraints::~TSizeConstraints() = default;

const rtl::TTypeData* TSizeConstraints::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data = rtl::TPublisher<TSizeConstraints>(cls)
                                           .Value("MaxHeight", rtl::IntegerTypeInfo())
                                           .Value("MaxWidth", rtl::IntegerTypeInfo())
                                           .Value("MinHeight", rtl::IntegerTypeInfo())
                                           .Value("MinWidth", rtl::IntegerTypeInfo())
                                           .Creatable()
                                           .Build();
    return &data;
}

// The tables are function statics, so they are built on the first call, the only one that uses
// cls, and the returned pointer stays valid afterwards.
const rtl::TTypeData* TControl::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo alignType =
        rtl::MakeEnumType("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"});
    static const rtl::TTypeInfo anchorKind =
        rtl::MakeEnumType("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
    // Built from anchorKind, which therefore has to be initialized above it.
    static const rtl::TTypeInfo anchorsType = rtl::MakeSetType("TAnchors", anchorKind);
    static const rtl::TTypeInfo biDiModeType = rtl::MakeEnumType(
        "TBiDiMode", {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
    static const rtl::TTypeInfo dragKindType = rtl::MakeEnumType("TDragKind", {"dkDrag", "dkDock"});
    static const rtl::TTypeInfo dragModeType = rtl::MakeEnumType("TDragMode", {"dmManual", "dmAutomatic"});
    using C = TControl;
    // Entries with a getter and setter work on the control's own members; the DeclareValue forms
    // are given no accessors. StoredIf applies to the entry just before it, Font, and keeps the
    // font from being stored while ParentFont is on, so the two must stay adjacent.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Property("Left", rtl::IntegerTypeInfo(), &C::Left, &C::SetLeft)
            .Property("Top", rtl::IntegerTypeInfo(), &C::Top, &C::SetTop)
            .Property("Width", rtl::IntegerTypeInfo(), &C::Width, &C::SetWidth)
            .Property("Height", rtl::IntegerTypeInfo(), &C::Height, &C::SetHeight)
            .DeclareValueObject("Action", TBasicAction::StaticClass())
            .Declare("Align", alignType, &C::Align, &C::SetAlign, alNone)
            .Declare("Anchors", anchorsType, &C::Anchors, &C::SetAnchors, akLeft | akTop)
            .DeclareValue("AutoSize", rtl::BooleanTypeInfo(), 0)
            .DeclareValue("BiDiMode", biDiModeType, 0)
            .Declare("Caption", rtl::StringTypeInfo(), &C::Caption, &C::SetCaption)
            .Declare("Color", ColorTypeInfo(), &C::Color, &C::SetColor, clBtnFace)
            .DeclareValueObject("Constraints", TSizeConstraints::StaticClass())
            .Declare("Cursor", CursorTypeInfo(), &C::Cursor, &C::SetCursor, crDefault)
            .DeclareValue("DragCursor", CursorTypeInfo(), crDrag)
            .DeclareValue("DragKind", dragKindType, 0)
            .DeclareValue("DragMode", dragModeType, 0)
            .Declare("Enabled", rtl::BooleanTypeInfo(), &C::Enabled, &C::SetEnabled, 1)
            .DeclareObject(
                "Font", TFont::StaticClass(), [](C& c) -> TFont& { return c.Font(); },
                [](C& c, const TFont& f) { c.Font().Assign(f); })
            .StoredIf([](C& c) { return !c.ParentFont(); })
            .Declare("Hint", rtl::StringTypeInfo(), &C::Hint, &C::SetHint)
            .DeclareValue("ParentBiDiMode", rtl::BooleanTypeInfo(), 1)
            .DeclareValue("ParentColor", rtl::BooleanTypeInfo(), 1)
            .Declare("ParentFont", rtl::BooleanTypeInfo(), &C::ParentFont, &C::SetParentFont, 1)
            .DeclareValue("ParentShowHint", rtl::BooleanTypeInfo(), 1)
            .DeclareValueObject("PopupMenu", TPopupMenu::StaticClass())
            .Declare("ShowHint", rtl::BooleanTypeInfo(), &C::ShowHint, &C::SetShowHint, 0)
            .Declare("Text", rtl::StringTypeInfo(), &C::Text, &C::SetText)
            .Declare("Visible", rtl::BooleanTypeInfo(), &C::Visible, &C::SetVisible, 1)
            .DeclareValueEvent<TCanResizeEvent>("OnCanResize", "TCanResizeEvent")
            .DeclareEvent("OnClick", &C::OnClick, "TNotifyEvent")
            .DeclareValueEvent<TConstrainedResizeEvent>("OnConstrainedResize", "TConstrainedResizeEvent")
            .DeclareValueEvent<TContextPopupEvent>("OnContextPopup", "TContextPopupEvent")
            .DeclareValueEvent<rtl::TNotifyEvent>("OnDblClick", "TNotifyEvent")
            .DeclareValueEvent<TDragDropEvent>("OnDragDrop", "TDragDropEvent")
            .DeclareValueEvent<TDragOverEvent>("OnDragOver", "TDragOverEvent")
            .DeclareValueEvent<TEndDragEvent>("OnEndDock", "TEndDragEvent")
            .DeclareValueEvent<TEndDragEvent>("OnEndDrag", "TEndDragEvent")
            .DeclareValueEvent<TMouseEvent>("OnMouseDown", "TMouseEvent")
            .DeclareValueEvent<TMouseMoveEvent>("OnMouseMove", "TMouseMoveEvent")
            .DeclareValueEvent<TMouseEvent>("OnMouseUp", "TMouseEvent")
            .DeclareValueEvent<TMouseWheelEvent>("OnMouseWheel", "TMouseWheelEvent")
            .DeclareValueEvent<TMouseWheelUpDownEvent>("OnMouseWheelDown", "TMouseWheelUpDownEvent")
            .DeclareValueEvent<TMouseWheelUpDownEvent>("OnMouseWheelUp", "TMouseWheelUpDownEvent")
            .DeclareValueEvent<rtl::TNotifyEvent>("OnResize", "TNotifyEvent")
            .DeclareValueEvent<TStartDockEvent>("OnStartDock", "TStartDockEvent")
            .DeclareValueEvent<TStartDragEvent>("OnStartDrag", "TStartDragEvent")
            .Build();
    return &data;
}

const rtl::TTypeData* TWinControl::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo imeModeType =
        rtl::MakeEnumType("TImeMode", {"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha", "imHira",
                                       "imSKata", "imKata", "imChinese", "imSHanguel", "imHanguel"});
    // A copy of the string type under another name, so ImeName is handled as a string but reports
    // its type as TImeName.
    static const rtl::TTypeInfo imeNameType = [] {
        rtl::TTypeInfo t = rtl::StringTypeInfo();
        t.Name = "TImeName";
        return t;
    }();
    using C = TWinControl;
    // Only TabOrder and TabStop are tied to members of the control here. The 3 given for ImeMode
    // is imDontCare, counting the names in imeModeType from zero, so reordering that list would
    // change its meaning.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .DeclareValue("BorderWidth", rtl::IntegerTypeInfo(), 0)
            .DeclareValue("Ctl3D", rtl::BooleanTypeInfo(), 1)
            .DeclareValue("DockSite", rtl::BooleanTypeInfo(), 0)
            .DeclareValue("HelpContext", rtl::IntegerTypeInfo(), 0)
            .DeclareValue("ImeMode", imeModeType, 3)
            .DeclareValue("ImeName", imeNameType)
            .DeclareValue("ParentCtl3D", rtl::BooleanTypeInfo(), 1)
            .Declare("TabOrder", rtl::IntegerTypeInfo(), &C::TabOrder, &C::SetTabOrder, -1)
            .Declare("TabStop", rtl::BooleanTypeInfo(), &C::TabStop, &C::SetTabStop, 0)
            .DeclareValue("UseDockManager", rtl::BooleanTypeInfo(), 0)
            .DeclareValueEvent<TDockDropEvent>("OnDockDrop", "TDockDropEvent")
            .DeclareValueEvent<TDockOverEvent>("OnDockOver", "TDockOverEvent")
            .DeclareValueEvent<rtl::TNotifyEvent>("OnEnter", "TNotifyEvent")
            .DeclareValueEvent<rtl::TNotifyEvent>("OnExit", "TNotifyEvent")
            .DeclareValueEvent<TGetSiteInfoEvent>("OnGetSiteInfo", "TGetSiteInfoEvent")
            .DeclareValueEvent<TKeyEvent>("OnKeyDown", "TKeyEvent")
            .DeclareValueEvent<TKeyPressEvent>("OnKeyPress", "TKeyPressEvent")
            .DeclareValueEvent<TKeyEvent>("OnKeyUp", "TKeyEvent")
            .DeclareValueEvent<TUnDockEvent>("OnUnDock", "TUnDockEvent")
            .Build();
    return &data;
}

// Out of line, so their virtual tables live in this library (see TObject).
EInvalidOperation::~EInvalidOperation() = default;

}  // namespace vcl
