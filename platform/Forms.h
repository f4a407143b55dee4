// Forms: the application object with its message loop and clock, the screen, and forms.
//
// The loop is driven, not waited on: the host (or a test) runs posted work with
// ProcessMessages, idles with Idle, and moves the application's virtual clock with
// AdvanceClock, which fires every timer that comes due on the way, each at its own
// time, in due order. Nothing sleeps, so "fires after 10000 ms" is a matter of
// advancing the clock by 10000. RunFor follows the wall clock for interactive hosts.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "Events.h"

namespace vcl {

class TMainMenu;
class TTimer;

// The answer of a modal form or a message dialog.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

// What closing a form does with it; an OnClose handler may change it.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TIdleEvent = rtl::Event<void(rtl::TObject* sender, bool& done)>;
using TExceptionEvent = rtl::Event<void(rtl::TObject* sender, const std::exception& error)>;
using TCloseEvent = rtl::Event<void(rtl::TObject* sender, TCloseAction& action)>;

enum TBorderIcon : unsigned { biSystemMenu = 1u << 0, biMinimize = 1u << 1, biMaximize = 1u << 2, biHelp = 1u << 3 };
using TBorderIcons = unsigned;  // a set of TBorderIcon bits
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };

// The scroll bar of a form or a scroll box as a design gives it; nothing scrolls here.
class TControlScrollBar : public rtl::TPersistent {
    FH_PUBLISHED(TControlScrollBar, rtl::TPersistent)
public:
    TControlScrollBar() = default;
    ~TControlScrollBar() override;
};

using TCloseQueryEvent = rtl::Event<void(rtl::TObject* sender, bool& canClose)>;
using THelpEvent = rtl::Event<bool(uint16_t command, intptr_t data, bool& callHelp)>;
using TShortCutEvent = rtl::Event<void(TWMKey& message, bool& handled)>;

class TCustomForm : public TWinControl {
    FH_PUBLISHED(TCustomForm, TWinControl)
public:
    explicit TCustomForm(rtl::TComponent* owner);
    ~TCustomForm() override;  // runs OnDestroy first

    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);  // forgotten when the menu is freed

    // Stored as a design gives them; the UI driver may show them.
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v) { borderStyle_ = v; }
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons v) { borderIcons_ = v; }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition v) { position_ = v; }
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle v) { formStyle_ = v; }
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool v) { autoScroll_ = v; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    bool Modal() const { return modal_; }

    // Runs the form modally through the UI driver and returns how it ended: the
    // driver's answer, mrCancel when it gave none. OnShow runs before, OnClose after;
    // an OnClose that answers caFree frees the form later (Release). The driver
    // decides when the run ends, so caNone does not keep it open. Raises
    // EInvalidOperation "Cannot make a visible window modal" for a shown form.
    virtual TModalResult ShowModal();
    // A modal form ends with mrCancel; a modeless one runs OnClose and then hides
    // (caHide), is freed later (caFree) or stays (caNone).
    void Close();
    // Frees the form once the work posted before has run (Application->Post);
    // without an application it is freed at once.
    void Release();
    // Shown forms are the screen's active form while they are in front; a form shown
    // inside another control (a settings page in a dialog's tab) runs OnShow but stays
    // out of the screen's front.
    void SetVisible(bool visible) override;
    void BringToFront();

    // The control inside the form that has (or gets) the focus.
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);

    // Runs OnCreate once. Form classes call it when they are built and their
    // design has been read, as the class library does after construction.
    void DoCreate();

    // The designer of a form open in the form designer (not owned); nil for others.
    TDesignerHook* Designer() const { return designer_; }
    void SetDesigner(TDesignerHook* designer) { designer_ = designer; }

    rtl::TNotifyEvent OnCreate;
    rtl::TNotifyEvent OnShow;
    TCloseEvent OnClose;
    rtl::TNotifyEvent OnDestroy;

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    friend class TScreen;
    void DoClose(TCloseAction& action);

    TMainMenu* menu_ = nullptr;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    TFormStyle formStyle_ = fsNormal;
    bool autoScroll_ = true;
    bool keyPreview_ = false;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool created_ = false;
    TWinControl* activeControl_ = nullptr;
    TDesignerHook* designer_ = nullptr;
};

class TForm : public TCustomForm {
    FH_PUBLISHED(TForm, TCustomForm)
public:
    using TCustomForm::TCustomForm;
    ~TForm() override;
};

// The forms of the process and where the focus is. One screen per process (vcl::Screen),
// there from the start and never freed.
class TScreen : public rtl::TComponent {
    FH_CLASSINFO(TScreen, rtl::TComponent)
public:
    TScreen() : rtl::TComponent(nullptr) {}

    // Every existing form, the one most recently brought to front first.
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const;  // EListError outside the list
    TCustomForm* ActiveForm() const { return activeForm_; }
    void SetActiveForm(TCustomForm* form);
    TWinControl* ActiveControl() const { return activeControl_; }
    // Focuses `control` (nullptr: nothing) and makes its form the active form.
    void SetActiveControl(TWinControl* control);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }

private:
    friend class TCustomForm;
    friend class TControl;
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void ControlDestroying(TControl* control);

    std::vector<TCustomForm*> forms_;
    TCustomForm* activeForm_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    TCursor cursor_ = crDefault;
};

class TApplication : public rtl::TComponent {
    FH_CLASSINFO(TApplication, rtl::TComponent)
public:
    // The process's one application object: sets vcl::Application. Raises
    // EComponentError when one exists already.
    explicit TApplication(rtl::TComponent* owner = nullptr);
    // Frees the forms and other components it owns, forgets its timers and posted
    // work, and clears vcl::Application.
    ~TApplication() override;

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* form);  // forgotten when the form is freed

    TIdleEvent OnIdle;
    // Replaces the standard report of an exception that reached the loop.
    TExceptionEvent OnException;

    // One idle step: OnIdle (done starts true), then, when the handler left done
    // true, the action-update cycle (vcl::UpdateActions). Answers done.
    bool Idle();
    // Runs the work posted before this call and the timers that are due now, without
    // idling and without moving the clock. Work posted meanwhile waits for the next call.
    void ProcessMessages();
    // Deferred work for the main thread; runs with the next ProcessMessages or clock step.
    void Post(std::function<void()> work);
    int PendingPosts() const { return static_cast<int>(posted_.size()); }

    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    // Milliseconds of the application's virtual clock (0 at construction).
    uint64_t TickCount() const { return now_; }
    // Moves the clock forward by `ms`. Posted work runs first; then every timer due on
    // the way fires at its own time (the clock stands at that time while it runs), in
    // due order, timers due at the same time in the order they were armed; after the
    // messages of each moment one idle step runs, as a real loop idles once its queue
    // is empty. A handler may itself run the loop; the clock never goes back.
    void AdvanceClock(uint64_t ms);
    // Follows the wall clock for `ms` milliseconds (or until Terminate), sleeping until
    // the next timer is due. For interactive hosts; tests advance the clock instead.
    void RunFor(uint64_t ms);

    // The message box of the UI driver (see Dialogs.h); the flags and the answer are
    // the system's MB_ and ID values.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags = 0);
    // Reports the exception being handled (call it inside a catch block): OnException
    // when set, otherwise a message box with its message, the title as caption.
    void HandleException(rtl::TObject* sender);
    void ShowException(const std::exception& error);

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    friend class TTimer;
    struct TTimerSlot {
        TTimer* Timer;
        uint64_t Due;
        uint64_t Sequence;
    };
    // (Re)starts the timer's count from now, or stops it.
    void ArmTimer(TTimer* timer);
    void DisarmTimer(TTimer* timer);
    // Fires the earliest timer due by `until`; false when none is.
    bool FireNextTimer(uint64_t until);
    bool RunPosted();
    // Runs one piece of the loop's work; an exception goes to HandleException.
    template <class F>
    void Dispatch(F&& work);

    std::string title_;
    TCustomForm* mainForm_ = nullptr;
    bool terminated_ = false;
    uint64_t now_ = 0;
    uint64_t sequence_ = 0;
    std::vector<TTimerSlot> timers_;
    std::deque<std::function<void()>> posted_;
};

// The application object of the process (nullptr before the host creates it and after
// it went) and the screen (always there).
extern TApplication* Application;
extern TScreen* const Screen;

}  // namespace vcl
