/*
 * Keeps track of forms and their activation, and runs the application's loop of posted work,
 * timers and idle steps. Forms enter the screen's list when built and leave it when destroyed; the
 * screen keeps that list with the last activated form in front, and each form remembers its own
 * active control for the time it is active again. The application has its own millisecond clock,
 * `now_`, which moves only when timers fire or AdvanceClock and RunFor push it on. Work and
 * handlers started by the loop run inside Dispatch, which hands their exceptions to
 * HandleException. The tables at the end describe the published properties.
 */
#include "Forms.h"
#include "TypInfo.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "ActnList.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Menus.h"

namespace vcl {

namespace {

// Built on the first call, so a form made during static initialization finds a screen even if
// `Screen` has not been set yet.
TScreen* TheScreen() {
    static TScreen* screen = new TScreen();  // outlives every form
    return screen;
}

}  // namespace

// Set by the TApplication constructor and cleared by its destructor. It may be null while forms
// exist, which is why the form code tests it before use.
TApplication* Application = nullptr;
TScreen* const Screen = TheScreen();

// ---- TCustomForm --------------------------------------------------------------------

TCustomForm::TCustomForm(rtl::TComponent* owner) : TWinControl(owner) {
    // The base setter is called by name to pass over TCustomForm::SetVisible, whose OnShow and
    // activation steps are not for a form still being built.
    TWinControl::SetVisible(false);
    TheScreen()->AddForm(this);
}

TForm::~TForm() = default;

// OnDestroy runs first, while the form is still whole and on the screen's list. An exception that
// left the destructor would end the program, so it stops here; without an application it is
// dropped.
TCustomForm::~TCustomForm() {
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            // A destructor cannot pass it on; the loop's report shows it.
            if (Application) Application->HandleException(this);
        }
    }
    BeginDestruction();
    // Leaves the list before the base classes are torn down, so that no later search of the
    // screen's forms meets a dead one.
    TheScreen()->RemoveForm(this);
}

// The old menu's notification is given up before the pointer changes, and the new one is asked to
// report its end, so that Notification can clear `menu_` in time.
void TCustomForm::SetMenu(TMainMenu* menu) {
    if (menu == menu_) return;
    if (menu_) RemoveFreeNotification(menu_);
    menu_ = menu;
    if (menu_) FreeNotification(menu_);
}

void TCustomForm::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != rtl::TOperation::opRemove) return;
    // Cleared directly and not through SetMenu, which would call back into the menu that is going
    // away.
    if (menu_ && component == menu_) menu_ = nullptr;
}

void TCustomForm::SetVisible(bool visible) {
    // Read before the base call changes it: OnShow and the hand-over of activation belong to a
    // real change, not to setting the same value again.
    bool was = Visible();
    TWinControl::SetVisible(visible);
    if (visible && !was) {
        if (OnShow) OnShow(this);
        // Comes after OnShow, so the handler runs before the form is made active. A form placed
        // inside a parent does not become the active form by being shown.
        if (!Parent()) BringToFront();
    } else if (!visible && was && Screen->ActiveForm() == this) {
        // The next shown form comes to the front.
        TCustomForm* next = nullptr;
        // The list runs from front to back, so the first visible form found is the one nearest the
        // front.
        for (int i = 0; i < Screen->FormCount() && !next; ++i) {
            TCustomForm* f = Screen->Forms(i);
            if (f != this && f->Visible()) next = f;
        }
        // `next` is null when no other form is visible; the screen then has neither an active form
        // nor an active control.
        Screen->SetActiveForm(next);
    }
}

void TCustomForm::BringToFront() { Screen->SetActiveForm(this); }

// On an inactive form the control is only remembered; SetActiveForm passes it to the screen when
// the form's turn comes.
void TCustomForm::SetActiveControl(TWinControl* control) {
    activeControl_ = control;
    if (Screen->ActiveForm() == this) Screen->SetActiveControl(control);
}

void TCustomForm::DoCreate() {
    if (created_) return;
    // Set before the handler runs, so that a nested DoCreate, or one after a handler that threw,
    // does not call OnCreate a second time.
    created_ = true;
    if (OnCreate) OnCreate(this);
}

// The caller presets `action`, and that value stands when there is no handler.
void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

// Shows the form, lets the UI driver run it, and then closes it. OnClose is called after the
// driver has returned but before the form is hidden, so the handler still sees it visible and
// finds the final answer in `modalResult_`.
TModalResult TCustomForm::ShowModal() {
    if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    TCustomForm* previous = Screen->ActiveForm();
    auto restore = [&] {
        modal_ = false;
        SetVisible(false);
        // `previous` may have been destroyed during the modal run, so its address is looked up in
        // the list first and followed only when found there. This comes after hiding, which
        // activates the next visible form by itself.
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i) == previous && previous->Visible()) Screen->SetActiveForm(previous);
    };
    modal_ = true;
    modalResult_ = mrNone;
    TModalResult result;
    TCloseAction action = TCloseAction::caHide;
    try {
        SetVisible(true);
        result = UIDriver().ShowModal(*this);
        // The caller does not get mrNone back: a run that ended without an answer counts as
        // cancelled.
        if (result == mrNone) result = mrCancel;
        modalResult_ = result;
        DoClose(action);
    } catch (...) {
        // Also covers an exception from OnShow or OnClose: without it the form would stay marked
        // modal, and the next ShowModal would refuse it.
        restore();
        throw;
    }
    restore();
    // Only caFree makes a difference here, as restore has hidden the form whatever the action.
    // `result` is a local, so it can still be returned when Release deletes the form at once.
    if (action == TCloseAction::caFree) Release();
    return result;
}

void TCustomForm::Close() {
    // For a modal form only the answer is recorded; OnClose and hiding are left to ShowModal, so
    // they do not happen twice.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    TCloseAction action = TCloseAction::caHide;
    DoClose(action);
    // An action other than caHide and caFree leaves the form as it is.
    if (action == TCloseAction::caHide)
        SetVisible(false);
    else if (action == TCloseAction::caFree)
        Release();
}

// With an application the deletion waits for RunPosted, so a form can release itself from its own
// handler and return into a living object. Without one it is deleted at once, and the caller must
// not touch it afterwards.
void TCustomForm::Release() {
    if (!Application) {
        delete this;
        return;
    }
    // Found again by its handle: the form may be gone by the time the work runs.
    HWND handle = Handle();
    Application->Post([handle] { delete FindControl(handle); });
}

// ---- TScreen ------------------------------------------------------------------------

TCustomForm* TScreen::Forms(int index) const {
    // Checked while still signed: a negative index would turn into a huge one in the cast below.
    if (index < 0 || index >= FormCount()) throw rtl::EListError::IndexOutOfBounds(index);
    return forms_[static_cast<size_t>(index)];
}

// New forms go to the back; they are hidden and come to the front only when activated.
void TScreen::AddForm(TCustomForm* form) { forms_.push_back(form); }

// Does not choose a successor: when the active form goes, there is no active form until another is
// set. The active control is dropped only if it sits on this form.
void TScreen::RemoveForm(TCustomForm* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    if (activeForm_ == form) {
        activeForm_ = nullptr;
        if (activeControl_ && GetParentForm(activeControl_) == form) activeControl_ = nullptr;
    }
}

void TScreen::SetActiveForm(TCustomForm* form) {
    activeForm_ = form;
    if (!form) {
        activeControl_ = nullptr;
        return;
    }
    auto it = std::find(forms_.begin(), forms_.end(), form);
    // Moves the form to the front and keeps the order of the others: with {A, B, C}, activating C
    // gives {C, A, B}.
    if (it != forms_.end()) std::rotate(forms_.begin(), it, it + 1);
    activeControl_ = form->activeControl_;
}

// Activating a control also activates its form. A null control clears only the screen's pointer;
// the active form and the control it remembers stay.
void TScreen::SetActiveControl(TWinControl* control) {
    activeControl_ = control;
    if (!control) return;
    if (TCustomForm* form = GetParentForm(control)) {
        // Written before any change of form, so that the form comes back to this control when it
        // is activated again later.
        form->activeControl_ = control;
        if (activeForm_ != form) {
            activeForm_ = form;
            auto it = std::find(forms_.begin(), forms_.end(), form);
            if (it != forms_.end()) std::rotate(forms_.begin(), it, it + 1);
        }
    }
}

void TScreen::ControlDestroying(TControl* control) {
    if (activeControl_ == control) activeControl_ = nullptr;
    if (activeForm_ == control) activeForm_ = nullptr;
    // Goes through all the forms, as an inactive one may remember the control too and would hand a
    // dead pointer to SetActiveForm.
    for (TCustomForm* f : forms_)
        if (f->activeControl_ == control) f->activeControl_ = nullptr;
}

// ---- TApplication -------------------------------------------------------------------

TApplication::TApplication(rtl::TComponent* owner) : rtl::TComponent(owner) {
    // Thrown before the global changes, so the first application stays in place.
    if (Application) throw rtl::EComponentError("The application object exists already");
    Application = this;
}

TApplication::~TApplication() {
    // The forms go while the application still stands: their parts may reach it.
    BeginDestruction();
    // `Application` still points here, so an exception in the OnDestroy of an owned form can reach
    // HandleException.
    DestroyComponents();
    mainForm_ = nullptr;
    // Timers that outlive the application must not keep a pointer to it. Work still queued is
    // dropped without being run.
    for (TTimerSlot& slot : timers_) slot.Timer->app_ = nullptr;
    timers_.clear();
    posted_.clear();
    if (Application == this) Application = nullptr;
}

void TApplication::SetMainForm(TCustomForm* form) {
    if (form == mainForm_) return;
    if (mainForm_) RemoveFreeNotification(mainForm_);
    mainForm_ = form;
    if (mainForm_) FreeNotification(mainForm_);
}

void TApplication::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    rtl::TComponent::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == mainForm_) mainForm_ = nullptr;
}

// Keeps one failing handler from stopping the loop. HandleException has to be called inside the
// catch block, since it throws the current exception again.
template <class F>
void TApplication::Dispatch(F&& work) {
    try {
        work();
    } catch (...) {
        HandleException(this);
    }
}

bool TApplication::Idle() {
    // Stays true without a handler. An OnIdle that sets it to false puts off UpdateActions for
    // this step, and so does one that throws.
    bool done = true;
    Dispatch([&] {
        if (OnIdle) OnIdle(this, done);
        if (done) UpdateActions();
    });
    return done;
}

void TApplication::Post(std::function<void()> work) {
    // Empty functions are left out here because calling one would throw in RunPosted.
    if (work) posted_.push_back(std::move(work));
}

bool TApplication::RunPosted() {
    // Only what is queued now is run: if the first of two jobs posts a third, the two run and the
    // third waits for the next round. Work that keeps posting itself therefore cannot hold the
    // loop.
    size_t n = posted_.size();
    for (size_t i = 0; i < n && !posted_.empty(); ++i) {
        // Taken off the queue before it runs, so that a job which runs the loop again does not
        // meet itself. Such a nested run may also empty the queue, hence the second condition of
        // the loop.
        std::function<void()> work = std::move(posted_.front());
        posted_.pop_front();
        Dispatch(work);
    }
    return n > 0;
}

void TApplication::ArmTimer(TTimer* timer) {
    // Leaves at most one slot per timer, so arming again restarts the interval. It also clears
    // `app_`, which is why that is set last.
    DisarmTimer(timer);
    timers_.push_back({timer, now_ + timer->Interval(), ++sequence_});
    timer->app_ = this;
}

void TApplication::DisarmTimer(TTimer* timer) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const TTimerSlot& s) { return s.Timer == timer; }),
                  timers_.end());
    if (timer->app_ == this) timer->app_ = nullptr;
}

// Fires at most one timer, the earliest one due by `until`; of two due at the same time, the one
// armed first goes first. Returns false when none is due.
bool TApplication::FireNextTimer(uint64_t until) {
    TTimerSlot* next = nullptr;
    for (TTimerSlot& s : timers_)
        if (s.Due <= until && (!next || s.Due < next->Due || (s.Due == next->Due && s.Sequence < next->Sequence)))
            next = &s;
    if (!next) return false;
    // The clock goes forward to the due time but not back. With `now_` 100, a timer due at 130
    // every 50 ms fires at 130 and is next due at 180; with `now_` already 200 it is next due at
    // 250, and the ticks missed are not made up.
    now_ = std::max(now_, next->Due);
    // Re-armed before it runs: the handler may free the timer, change it, or run
    // the loop again, and finds it counting towards its next tick.
    next->Due = now_ + next->Timer->Interval();
    next->Sequence = ++sequence_;
    // Copied out of the slot because the handler may arm or disarm timers, which changes `timers_`
    // and can leave `next` dangling.
    TTimer* timer = next->Timer;
    Dispatch([timer] { timer->Timer(); });
    return true;
}

void TApplication::ProcessMessages() {
    RunPosted();
    // Ends because a fired timer is due again at `now_` plus its interval, which lies past `now_`
    // as long as the interval is above 0.
    while (FireNextTimer(now_)) {}
}

// Runs the loop for `ms` of its own time without waiting. From 0, advancing by 100 with a 40 ms
// timer fires it at 40 and 80 and leaves the clock at 100, with the next tick due at 120.
void TApplication::AdvanceClock(uint64_t ms) {
    uint64_t target = now_ + ms;
    if (RunPosted()) Idle();
    for (;;) {
        // Stays at the maximum without timers, which ends the loop.
        uint64_t due = UINT64_MAX;
        for (const TTimerSlot& s : timers_) due = std::min(due, s.Due);
        if (due > target) break;
        // Every message of this moment, then one idle step.
        uint64_t moment = std::max(now_, due);
        while (FireNextTimer(moment)) {}
        RunPosted();
        Idle();
    }
    // A handler may have run the loop itself and gone past `target`; the clock is not set back.
    now_ = std::max(now_, target);
}

// Ties the application's clock to real time for `ms` milliseconds or until terminated. `base` is
// where the clock stood at the start, so after 30 ms of real time it is brought to `base` + 30.
void TApplication::RunFor(uint64_t ms) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    uint64_t base = now_;
    while (!terminated_) {
        auto elapsed =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        // Cut to `ms`, so that a late wake-up does not carry the clock past the end of the run.
        if (elapsed > ms) elapsed = ms;
        if (base + elapsed > now_) {
            // Moment by moment, so that a handler that ends the loop ends it at its own
            // time even when the wall clock jumped past later timers meanwhile.
            uint64_t target = base + elapsed;
            while (now_ < target && !terminated_) {
                // Lies after `now_` in every round, as `target` does and only later due times are
                // considered, so each step moves the clock on.
                uint64_t next = target;
                for (const TTimerSlot& s : timers_)
                    if (s.Due > now_) next = std::min(next, s.Due);
                AdvanceClock(next - now_);
            }
        } else {
            ProcessMessages();
        }
        // Tested after the work, so even RunFor(0) handles the pending messages once.
        if (elapsed >= ms) break;
        // Sleep until the next timer is due, waking at least every 50 ms for posted work.
        uint64_t next = base + ms;
        for (const TTimerSlot& s : timers_) next = std::min(next, s.Due);
        // An overdue timer gives 1 and not a negative difference, which would wrap around in
        // unsigned arithmetic.
        uint64_t wait = next > now_ ? next - now_ : 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp<uint64_t>(wait, 1, 50)));
    }
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return UIDriver().MessageBox(text, caption, flags);
}

// Throws the current exception again to learn its type, so it may be called only while one is
// being handled; otherwise the bare throw ends the program. Anything not derived from
// std::exception is replaced by a general one, so that OnException gets an object with a message.
void TApplication::HandleException(rtl::TObject* sender) {
    try {
        throw;
    } catch (const std::exception& e) {
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    } catch (...) {
        rtl::Exception e("Unknown exception");
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    }
}

void TApplication::ShowException(const std::exception& error) {
    MessageBox(error.what(), title_, win::MB_OK | win::MB_ICONSTOP);
}

// ---- published properties ----------------------------------------------------------------

TControlScrollBar::~TControlScrollBar() = default;

// The table is built on the first call, with the `cls` of that call, and shared by later ones. The
// pointer returned stays valid and is not the caller's to free.
const rtl::TTypeData* TControlScrollBar::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo styleType = rtl::MakeEnumType("TScrollBarStyle", {"ssRegular", "ssFlat", "ssHotTrack"});
    static const rtl::TTypeData data = rtl::TPublisher<TControlScrollBar>(cls)
                                           .Value("ButtonSize", rtl::IntegerTypeInfo())
                                           .Value("Color", ColorTypeInfo(), clBtnHighlight)
                                           .Value("Increment", rtl::IntegerTypeInfo(), 8)
                                           .Value("Margin", rtl::IntegerTypeInfo())
                                           .Value("ParentColor", rtl::BooleanTypeInfo(), 1)
                                           .Value("Position", rtl::IntegerTypeInfo())
                                           .Value("Range", rtl::IntegerTypeInfo())
                                           .Value("Size", rtl::IntegerTypeInfo())
                                           .Value("Smooth", rtl::BooleanTypeInfo())
                                           .Value("Style", styleType)
                                           .Value("ThumbSize", rtl::IntegerTypeInfo())
                                           .Value("Tracking", rtl::BooleanTypeInfo())
                                           .Value("Visible", rtl::BooleanTypeInfo(), 1)
                                           .Creatable()
                                           .Build();
    return &data;
}

const rtl::TTypeData* TCustomForm::PublishedData(const rtl::TClassInfo& cls) {
    // The names stand for the constants by position, so their order has to follow that of the C++
    // enum.
    static const rtl::TTypeInfo borderStyleType = rtl::MakeEnumType(
        "TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    static const rtl::TTypeInfo borderIcon =
        rtl::MakeEnumType("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    // Built from `borderIcon`, which therefore comes first and is static as well.
    static const rtl::TTypeInfo borderIconsType = rtl::MakeSetType("TBorderIcons", borderIcon);
    static const rtl::TTypeInfo positionType = rtl::MakeEnumType(
        "TPosition",
        {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter"});
    static const rtl::TTypeInfo formStyleType =
        rtl::MakeEnumType("TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
    // The 3 given for DefaultMonitor below is dmActiveForm, counting this list from 0.
    static const rtl::TTypeInfo monitorType =
        rtl::MakeEnumType("TDefaultMonitor", {"dmDesktop", "dmPrimary", "dmMainForm", "dmActiveForm"});
    // Counted the same way, the 1 given for PrintScale is poProportional.
    static const rtl::TTypeInfo printScaleType =
        rtl::MakeEnumType("TPrintScale", {"poNone", "poProportional", "poPrintToFit"});
    static const rtl::TTypeInfo windowStateType =
        rtl::MakeEnumType("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});
    using C = TCustomForm;
    // Used in two roles: as the getter of OldCreateOrder, which so reads false, and as the
    // StoredIf condition of the properties that are accepted but not kept.
    auto never = [](C&) { return false; };
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .DeclareObject("ActiveControl", TWinControl::StaticClass(), &C::ActiveControl, &C::SetActiveControl)
            .Declare("AutoScroll", rtl::BooleanTypeInfo(), &C::AutoScroll, &C::SetAutoScroll, 1)
            .Declare("BorderIcons", borderIconsType, &C::BorderIcons, &C::SetBorderIcons,
                     biSystemMenu | biMinimize | biMaximize)
            .Declare("BorderStyle", borderStyleType, &C::BorderStyle, &C::SetBorderStyle, bsSizeable)
            .Declare("ClientHeight", rtl::IntegerTypeInfo(), &C::Height, &C::SetHeight)
            .Declare("ClientWidth", rtl::IntegerTypeInfo(), &C::Width, &C::SetWidth)
            .DeclareValue("DefaultMonitor", monitorType, 3)
            .Declare("FormStyle", formStyleType, &C::FormStyle, &C::SetFormStyle, fsNormal)
            .DeclareValue("HelpFile", rtl::StringTypeInfo())
            .DeclareValueObject("HorzScrollBar", TControlScrollBar::StaticClass())
            .DeclareValueObject("Icon", TIcon::StaticClass())
            .Declare("KeyPreview", rtl::BooleanTypeInfo(), &C::KeyPreview, &C::SetKeyPreview, 0)
            .DeclareObject("Menu", TMainMenu::StaticClass(), &C::Menu, &C::SetMenu)
            .DeclareValueObject("ObjectMenuItem", TMenuItem::StaticClass())
            .Declare("Position", positionType, &C::Position, &C::SetPosition, poDesigned)
            .DeclareValue("PrintScale", printScaleType, 1)
            .DeclareValueObject("VertScrollBar", TControlScrollBar::StaticClass())
            .DeclareValueObject("WindowMenu", TMenuItem::StaticClass())
            .DeclareValue("WindowState", windowStateType, 0)
            // Taken from a design and not kept: forms are not scaled here.
            .Declare("OldCreateOrder", rtl::BooleanTypeInfo(), never, [](C&, bool) {})
            .StoredIf(never)
            .Declare(
                "PixelsPerInch", rtl::IntegerTypeInfo(), [](C&) { return 96; }, [](C&, int) {})
            .StoredIf(never)
            .Declare(
                "Scaled", rtl::BooleanTypeInfo(), [](C&) { return true; }, [](C&, bool) {})
            .StoredIf(never)
            .Declare(
                "TextHeight", rtl::IntegerTypeInfo(), [](C&) { return 13; }, [](C&, int) {})
            .StoredIf(never)
            .DeclareValueEvent<rtl::TNotifyEvent>("OnActivate", "TNotifyEvent")
            .DeclareEvent("OnClose", &C::OnClose, "TCloseEvent")
            .DeclareValueEvent<TCloseQueryEvent>("OnCloseQuery", "TCloseQueryEvent")
            .DeclareEvent("OnCreate", &C::OnCreate, "TNotifyEvent")
            .DeclareValueEvent<rtl::TNotifyEvent>("OnDeactivate", "TNotifyEvent")
            .DeclareEvent("OnDestroy", &C::OnDestroy, "TNotifyEvent")
            .DeclareValueEvent<THelpEvent>("OnHelp", "THelpEvent")
            .DeclareValueEvent<rtl::TNotifyEvent>("OnHide", "TNotifyEvent")
            .DeclareValueEvent<rtl::TNotifyEvent>("OnPaint", "TNotifyEvent")
            .DeclareValueEvent<TShortCutEvent>("OnShortCut", "TShortCutEvent")
            .DeclareEvent("OnShow", &C::OnShow, "TNotifyEvent")
            .Build();
    return &data;
}

// Names again the inherited properties that a form publishes. Width and Height are marked as not
// stored because ClientWidth and ClientHeight in TCustomForm's table use the same getters and
// setters; storing both would write each size twice.
const rtl::TTypeData* TForm::PublishedData(const rtl::TClassInfo& cls) {
    auto never = [](TForm&) { return false; };
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<TForm>(cls)
            .Republish({"Width"}).StoredIf(never)  // the client size carries it
            .Republish({"Height"}).StoredIf(never)
            .Republish({"Action", "ActiveControl", "Align", "Anchors", "AutoScroll", "AutoSize", "BiDiMode", "BorderIcons",
                        "BorderStyle", "BorderWidth", "Caption", "ClientHeight", "ClientWidth", "Color", "Constraints",
                        "Ctl3D", "Cursor", "UseDockManager", "DefaultMonitor", "DockSite", "DragKind", "DragMode",
                        "Enabled", "Font", "FormStyle", "HelpContext", "HelpFile", "Hint",
                        "HorzScrollBar", "Icon", "KeyPreview", "Menu", "OldCreateOrder", "ObjectMenuItem",
                        "ParentBiDiMode", "ParentFont", "PixelsPerInch", "PopupMenu", "Position", "PrintScale", "Scaled", "ShowHint",
                        "VertScrollBar", "Visible", "WindowState", "WindowMenu", "OnActivate", "OnCanResize", "OnClick",
                        "OnClose", "OnCloseQuery", "OnConstrainedResize", "OnContextPopup", "OnCreate", "OnDblClick",
                        "OnDestroy", "OnDeactivate", FH_DOCK_EVENTS, "OnDragDrop", "OnDragOver", "OnEndDock",
                        "OnHide", "OnHelp", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown",
                        "OnMouseMove", "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnPaint",
                        "OnResize", "OnShortCut", "OnShow", "OnStartDock", "TextHeight"})
            .DefaultOf({"Visible"}, 0)  // a form is shown in code, not by its design
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

}  // namespace vcl
