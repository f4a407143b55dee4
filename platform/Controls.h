// Controls: the visual component tree without windows.
//
// A control has an owner (who frees it) and a parent (the container it is shown
// in); the two are independent. Freeing a container frees only what it owns and
// leaves its other children without parent; freeing a child takes it out of its
// parent. Every control has a fake window handle, a process-wide unique number,
// so that hosts can name windows; FindControl maps it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Classes.h"
#include "Events.h"
#include "Graphics.h"

namespace vcl {

class TWinControl;
class TCustomForm;

// "Cannot focus a disabled or invisible window" and other misuse of controls and forms.
class EInvalidOperation : public rtl::Exception {
public:
    ~EInvalidOperation() override;
    using rtl::Exception::Exception;
};

using HWND = uintptr_t;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crHandPoint = -21;
// The type of published cursor properties: a number or a named cursor (crHandPoint).
const rtl::TTypeInfo& CursorTypeInfo();

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind : unsigned { akLeft = 1u << 0, akTop = 1u << 1, akRight = 1u << 2, akBottom = 1u << 3 };
using TAnchors = unsigned;  // a set of TAnchorKind bits
// The border of a form; other controls use the first two (bsNone, bsSingle).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

// The handlers a design may bind to the events of controls that nothing raises here
// (there is no mouse, keyboard or docking): their signatures as the class library has
// them, so that a form's handler binds only to an event it fits.
class TControl;
class TPopupMenu;
class TDragObject;
class TDragDockObject;
struct TWMKey;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
// The state of the modifier keys and mouse buttons, a set of these flags.
enum TShiftStateFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
using TShiftState = unsigned;
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TMouseEvent = rtl::Event<void(rtl::TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = rtl::Event<void(rtl::TObject* sender, TShiftState shift, int x, int y)>;
using TMouseWheelEvent =
    rtl::Event<void(rtl::TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
using TMouseWheelUpDownEvent =
    rtl::Event<void(rtl::TObject* sender, TShiftState shift, TPoint mousePos, bool& handled)>;
// (Sender: TObject; var Key: Word; Shift: TShiftState)
using TKeyEvent = rtl::Event<void(rtl::TObject* sender, uint16_t& key, TShiftState shift)>;
// (Sender: TObject; var Key: Char): a handler may change the key or cancel it with 0.
using TKeyPressEvent = rtl::Event<void(rtl::TObject* sender, char& key)>;
using TDragDropEvent = rtl::Event<void(rtl::TObject* sender, rtl::TObject* source, int x, int y)>;
using TDragOverEvent =
    rtl::Event<void(rtl::TObject* sender, rtl::TObject* source, int x, int y, TDragState state, bool& accept)>;
using TEndDragEvent = rtl::Event<void(rtl::TObject* sender, rtl::TObject* target, int x, int y)>;
using TStartDragEvent = rtl::Event<void(rtl::TObject* sender, TDragObject*& dragObject)>;
using TStartDockEvent = rtl::Event<void(rtl::TObject* sender, TDragDockObject*& dragObject)>;
using TDockDropEvent = rtl::Event<void(rtl::TObject* sender, TDragDockObject* source, int x, int y)>;
using TDockOverEvent =
    rtl::Event<void(rtl::TObject* sender, TDragDockObject* source, int x, int y, TDragState state, bool& accept)>;
using TUnDockEvent = rtl::Event<void(rtl::TObject* sender, TControl* client, TWinControl* newTarget, bool& allow)>;
using TGetSiteInfoEvent =
    rtl::Event<void(rtl::TObject* sender, TControl* dockClient, TRect& influenceRect, TPoint mousePos, bool& canDock)>;
using TContextPopupEvent = rtl::Event<void(rtl::TObject* sender, TPoint mousePos, bool& handled)>;
using TCanResizeEvent = rtl::Event<void(rtl::TObject* sender, int& newWidth, int& newHeight, bool& resize)>;
using TConstrainedResizeEvent =
    rtl::Event<void(rtl::TObject* sender, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight)>;

// ---- window messages ----------------------------------------------------------------------
// A message as the system delivers it to a window procedure; Result is the procedure's answer.
struct TMessage {
    uint32_t Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};
// The request for a control's context menu (a right click, Shift+F10, the menu key):
// WParam is the window asked, LParam the screen position packed by PointToLParam,
// (-1, -1) when it comes from the keyboard.
constexpr uint32_t WM_CONTEXTMENU = 0x007B;
// A point packed into a message's LParam as the system packs it: x and y as 16-bit
// signed halves, x in the low one.
intptr_t PointToLParam(TPoint point);
TPoint LParamToPoint(intptr_t lParam);
using TWndMethod = rtl::Event<void(TMessage& message)>;

// The designer of a form open in the IDE's form designer: it sees the messages of the
// form's controls before they do and keeps those it handles (answers true).
class TDesignerHook {
public:
    virtual ~TDesignerHook() = default;
    virtual bool IsDesignMsg(TControl* sender, TMessage& message) = 0;
};

// The sizes a control may take, as a design gives them (0: no bound); nothing enforces
// them here.
class TSizeConstraints : public rtl::TPersistent {
    FH_PUBLISHED(TSizeConstraints, rtl::TPersistent)
public:
    TSizeConstraints() = default;
    ~TSizeConstraints() override;
};

// What a control publishes is the class library's list for its class. Properties and
// events that a control here cannot act on (bidirectional text, docking, dragging, the
// mouse, the keyboard, size constraints, its pop-up menu) are value properties: kept as
// a design gives them (TypInfo.h), references to components included.
class TControl : public rtl::TComponent {
    FH_PUBLISHED(TControl, rtl::TComponent)
public:
    explicit TControl(rtl::TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    // Moves the control into `parent` (nullptr takes it out of its parent).
    virtual void SetParent(TWinControl* parent);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    // Caption and Text are one string, as the class library keeps them.
    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& caption) { SetText(caption); }
    const std::string& Text() const { return text_; }
    virtual void SetText(const std::string& text);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }
    TRect ClientRect() const { return Rect(0, 0, width_, height_); }

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }
    // Stored as a design gives them; nothing lays controls out by them here.
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align) { align_ = align; }
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors) { anchors_ = anchors; }
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v) { parentFont_ = v; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; }

    HWND Handle() const { return handle_; }

    // The pop-up menu the control shows on a context-menu request (the published
    // PopupMenu of the classes that publish it); nil for none, and once the menu is freed.
    TPopupMenu* PopupMenu() const;
    void SetPopupMenu(TPopupMenu* menu);

    rtl::TNotifyEvent OnClick;
    // What a user's click does: runs OnClick.
    virtual void Click();

    // The control's window procedure: WndProc until something replaces it (a window hook
    // keeps the procedure it found and passes each message on to it).
    TWndMethod WindowProc;
    // Delivers the message to WindowProc and answers its Result.
    intptr_t Perform(uint32_t msg, intptr_t wParam, intptr_t lParam);
    // The control's own handling, behind the designer of its form (TDesignerHook): a
    // context-menu request shows PopupMenu (its PopupComponent the control) when it has
    // one that pops up automatically, else goes on to the parent, as the system passes it
    // on; other messages are ignored.
    virtual void WndProc(TMessage& message);

private:
    // The parent's list changes through InsertControl/RemoveControl only.
    friend class TWinControl;

    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    std::string text_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::string hint_;
    TFont font_;
    TCursor cursor_ = crDefault;
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeft | akTop;
    TColor color_ = clBtnFace;
    bool parentFont_ = true;
    bool showHint_ = false;
    HWND handle_;
};

class TWinControl : public TControl {
    FH_PUBLISHED(TWinControl, TControl)
public:
    explicit TWinControl(rtl::TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;  // EListError outside the list
    // Makes this control the parent of `control` (taking it from its old parent).
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // True when `control` is this control or lies somewhere inside it.
    bool ContainsControl(const TControl* control) const;

    // The focus: the screen's active control. Raises EInvalidOperation "Cannot focus a
    // disabled or invisible window" unless the control and every parent are visible
    // and enabled.
    bool CanFocus() const;
    virtual void SetFocus();
    bool Focused() const;

    // Stored for the tab order of a dialog; nothing moves the focus by them here.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int tabOrder) { tabOrder_ = tabOrder; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop) { tabStop_ = tabStop; }

protected:
    // Called by InsertControl before `control` joins the list; may raise to refuse it
    // or adjust the control (a container that disables what is put into it).
    virtual void ValidateInsert(TControl* control) {}

private:
    std::vector<TControl*> controls_;
    int tabOrder_ = -1;
    bool tabStop_ = false;
};

// A windowed control that paints itself on its canvas. Without a screen, repainting
// runs Paint at once.
class TCustomControl : public TWinControl {
    FH_CLASSINFO(TCustomControl, TWinControl)
public:
    explicit TCustomControl(rtl::TComponent* owner) : TWinControl(owner) {}
    TCanvas& Canvas() { return canvas_; }
    void Invalidate() { Repaint(); }
    void Repaint();

protected:
    virtual void Paint() {}

private:
    TCanvas canvas_;
};

// The border of controls other than forms: bsNone, bsSingle.
const rtl::TTypeInfo& BorderStyleTypeInfo();

// Names the class library's controls publish, for their tables (TPublisher::Republish):
// what most controls and most windowed controls publish besides their own properties,
// and the events of the mouse, of dragging and docking, and of the keyboard.
#define FH_CONTROL_VALUES                                                                                          \
    "BiDiMode", "Constraints", "Cursor", "DragCursor", "DragKind", "DragMode", "ParentBiDiMode", "ParentShowHint", \
        "PopupMenu"
#define FH_WINCONTROL_VALUES FH_CONTROL_VALUES, "Ctl3D", "HelpContext", "ParentCtl3D"
#define FH_CONTROL_EVENTS                                                                                              \
    "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnMouseDown", "OnMouseMove", "OnMouseUp", \
        "OnStartDock", "OnStartDrag"
#define FH_WINCONTROL_EVENTS FH_CONTROL_EVENTS, "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"
#define FH_DOCK_EVENTS "OnDockDrop", "OnDockOver", "OnGetSiteInfo", "OnUnDock"

// The form a control lies in (the outermost parent that is a form), or nullptr.
TCustomForm* GetParentForm(const TControl* control);
// The control with that fake window handle, or nullptr.
TControl* FindControl(HWND handle);

}  // namespace vcl
