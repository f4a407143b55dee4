// Controls, forms and the screen: ownership against parenthood, modal runs, closing,
// focus, and the canvas's font model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"

using namespace vcl;

namespace {

// Tells whether a component still exists.
class TWatcher : public rtl::TComponent {
public:
    TWatcher() : rtl::TComponent(nullptr) {}
    // Registers this watcher with a component it does not own, so that the component's destruction
    // arrives in Notification.
    void Watch(rtl::TComponent* c) { c->FreeNotification(this); }
    // Addresses of components that have announced their removal. They are only compared, since the
    // objects behind them are being destroyed.
    std::vector<rtl::TComponent*> Gone;

protected:
    void Notification(rtl::TComponent* c, rtl::TOperation op) override {
        rtl::TComponent::Notification(c, op);
        if (op == rtl::TOperation::opRemove) Gone.push_back(c);
    }
};

// Compares addresses and dereferences nothing. A new component could be given the address of a
// dead one, so ask before creating others.
bool IsGone(const TWatcher& w, const rtl::TComponent* c) {
    return std::find(w.Gone.begin(), w.Gone.end(), c) != w.Gone.end();
}

TEST(ControlTreeTest, FreeingAParentFreesOnlyWhatItOwns) {
    TWatcher watcher;
    auto* owner = new TWinControl(nullptr);
    auto* panel = new TWinControl(owner);
    auto* owned = new TControl(panel);    // owned and shown by the panel
    auto* foreign = new TControl(owner);  // owned by the owner, shown in the panel
    owned->SetParent(panel);
    foreign->SetParent(panel);
    watcher.Watch(owned);
    watcher.Watch(foreign);
    ASSERT_EQ(panel->ControlCount(), 2);

    // Ownership decides what dies with the panel. It owns one of its two children and deletes that
    // one; the other only loses its parent.
    delete panel;
    EXPECT_TRUE(IsGone(watcher, owned));
    EXPECT_FALSE(IsGone(watcher, foreign));
    EXPECT_EQ(foreign->Parent(), nullptr);

    // Now one object is both owner and parent of the control. Its destructor has to leave both
    // lists, or deleting the owner afterwards would reach a dead pointer.
    foreign->SetParent(owner);
    delete foreign;  // leaves its parent's list
    EXPECT_EQ(owner->ControlCount(), 0);
    delete owner;
}

TEST(ControlTreeTest, InsertingMovesAControlAndRefusesCycles) {
    TWinControl a(nullptr), b(nullptr);
    TWinControl inner(nullptr);
    TControl c(nullptr);
    c.SetParent(&a);
    // No removal from the old parent comes first: inserting takes the control out of a's list
    // itself, so a control has one parent at a time.
    b.InsertControl(&c);
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_EQ(a.ControlCount(), 0);
    EXPECT_EQ(b.Controls(0), &c);
    // The one child has index 0, so index 1 is the first past the end and must throw.
    EXPECT_THROW(b.Controls(1), rtl::EListError);

    inner.SetParent(&a);
    // The first container already sits in the inner one's parent chain, so this insertion would
    // close a loop. Inserting a control into itself is the shortest such loop.
    EXPECT_THROW(inner.InsertControl(&a), EInvalidOperation);
    EXPECT_THROW(a.InsertControl(&a), EInvalidOperation);
    EXPECT_TRUE(a.ContainsControl(&inner));
    c.SetParent(nullptr);
    EXPECT_EQ(b.ControlCount(), 0);
}

TEST(ControlTreeTest, ContainerSeesEveryInsertionFirst) {
    // A container that disables what is put into it, as a switched-off group box does.
    class TDisablingBox : public TWinControl {
    public:
        using TWinControl::TWinControl;

    protected:
        // Called on the way into the container, even when the insertion starts from the control's
        // own SetParent, as it does below.
        void ValidateInsert(TControl* control) override { control->SetEnabled(false); }
    };
    TDisablingBox box(nullptr);
    TControl c(nullptr);
    c.SetParent(&box);
    EXPECT_FALSE(c.Enabled());
}

TEST(ControlTreeTest, HandlesAreUniqueAndForgottenWithTheirControl) {
    auto* a = new TControl(nullptr);
    auto* b = new TWinControl(nullptr);
    EXPECT_NE(a->Handle(), b->Handle());
    EXPECT_EQ(FindControl(b->Handle()), b);
    // The handle is read before the delete, because the control cannot be asked for it afterwards.
    // The lookup must then give null, not a stale pointer.
    HWND h = a->Handle();
    delete a;
    EXPECT_EQ(FindControl(h), nullptr);
    delete b;
}

// The search goes on past the embedded form, because that form has a parent itself. A form without
// a parent is its own answer, and a control in no form gives null.
TEST(ControlTreeTest, ParentFormIsTheOutermostForm) {
    TForm outer(nullptr), embedded(nullptr);
    TWinControl panel(nullptr);
    embedded.SetParent(&outer);
    panel.SetParent(&embedded);
    EXPECT_EQ(GetParentForm(&panel), &outer);
    EXPECT_EQ(GetParentForm(&outer), &outer);
    TControl loose(nullptr);
    EXPECT_EQ(GetParentForm(&loose), nullptr);
}

TEST(CanvasTest, FixedCellMetricsScaleWithTheFontSize) {
    struct Case {
        int size;
        std::string text;
        TSize extent;
    };
    // Size 8 has cells of 6 by 13, and other sizes scale from it with rounding: size 10 gives 7.5
    // by 16.25, so 8 by 16. Twelve characters at size 8 are 72 wide. An empty text has no width
    // but keeps the line height.
    for (const Case& c : {Case{8, "Yy", {12, 13}}, Case{8, "", {0, 13}}, Case{8, "yy   Caption", {72, 13}},
                          Case{16, "abc", {36, 26}}, Case{10, "a", {8, 16}}, Case{1, "ab", {2, 2}}}) {
        TCanvas canvas;
        canvas.Font().SetSize(c.size);
        EXPECT_EQ(canvas.TextExtent(c.text), c.extent) << c.size << " '" << c.text << "'";
    }
    TCanvas canvas;
    // Bold does not widen the cells: two characters still take 12, as in the plain size 8 case.
    canvas.Font().SetStyle(fsBold);
    EXPECT_EQ(canvas.TextWidth("Yy"), 12);
}

TEST(CanvasTest, CustomControlPaintsWithItsFontAndTheCanvasRecordsIt) {
    class TBox : public TCustomControl {
    public:
        using TCustomControl::TCustomControl;
        int H = 0;

    protected:
        // Measures first, because the frame's top edge depends on the text height: at size 16 that
        // is 26, so the edge lies at 26 / 2 - 1 = 12, behind the caption.
        void Paint() override {
            H = Canvas().TextHeight("Yy");
            Canvas().SetBrushColor(clBtnShadow);
            Canvas().FrameRect(Rect(0, H / 2 - 1, Width(), Height()));
            Canvas().TextOut(8, 0, Caption());
        }
    };
    TBox box(nullptr);
    box.SetBounds(0, 0, 100, 50);
    box.SetCaption("Box");
    box.Font().SetSize(16);
    box.Repaint();
    EXPECT_EQ(box.H, 26);
    const auto& ops = box.Canvas().Operations();
    // Measuring and setting the brush record nothing; only the two drawing calls do. The colour
    // set on the brush shows up in the frame's record.
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].Kind, TCanvasOperation::coFrameRect);
    EXPECT_EQ(ops[0].Rect, Rect(0, 12, 100, 50));
    EXPECT_EQ(ops[0].Color, clBtnShadow);
    EXPECT_EQ(ops[1].Text, "Box");
    EXPECT_EQ(ops[1].Rect, Rect(8, 0, 8 + 36, 26));
}

class FormTest : public testing::Test {
protected:
    void SetUp() override { SetUIDriver(&ui); }
    // Runs before the members are destroyed, so the global driver pointer never outlives the
    // recording driver it points to.
    void TearDown() override { SetUIDriver(nullptr); }

    // Declared before the driver and so destroyed after it. Forms still owned by the application
    // are freed then, when the recording driver is no longer installed.
    TApplication app;
    TRecordingUIDriver ui;
};

// A dialog with an OK button whose click handler ends the dialog, and a log of events.
class TLogForm : public TForm {
public:
    // The button is both owned and shown by the form, so it dies with it. The handlers are bound
    // to this form and need no separate release.
    explicit TLogForm(rtl::TComponent* owner) : TForm(owner) {
        SetCaption("Log");
        btnOK = new TControl(this);
        btnOK->SetParent(this);
        btnOK->OnClick = rtl::TNotifyEvent::Bind<&TLogForm::btnOKClick>(this);
        OnShow = rtl::TNotifyEvent::Bind<&TLogForm::FormShow>(this);
        OnClose = TCloseEvent::Bind<&TLogForm::FormClose>(this);
    }
    TControl* btnOK;
    std::vector<std::string> Log;
    // What FormClose will answer; a test sets it before closing the form.
    TCloseAction Action = TCloseAction::caHide;

    // Only sets the result. Ending the modal run is left to ShowModal, which then calls the close
    // handler.
    void btnOKClick(rtl::TObject*) {
        Log.push_back("ok");
        SetModalResult(mrOk);
    }
    void FormShow(rtl::TObject*) { Log.push_back("show"); }
    // The action is passed by reference, and the value left in it decides the form's fate. The log
    // line carries the result as a number, so mrOk reads "close 1".
    void FormClose(rtl::TObject*, TCloseAction& action) {
        Log.push_back("close " + std::to_string(ModalResult()));
        action = Action;
    }
};

TEST_F(FormTest, ShowModalRunsThroughTheDriverBetweenShowAndClose) {
    TForm main(&app);
    main.Show();
    auto* form = new TLogForm(&app);
    // The script stands in for the user and runs inside ShowModal, when the form is already
    // visible, modal and active.
    ui.AnswerModal([&](TCustomForm& f) {
        form->Log.push_back("script");
        EXPECT_EQ(&f, form);
        EXPECT_TRUE(f.Visible());
        EXPECT_TRUE(f.Modal());
        EXPECT_EQ(Screen->ActiveForm(), form);
        form->btnOK->Click();
        return mrNone;  // the form's own ModalResult counts
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->Log, (std::vector<std::string>{"show", "script", "ok", "close 1"}));
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->Modal());
    EXPECT_EQ(Screen->ActiveForm(), &main);
    ASSERT_EQ(ui.Records().size(), 1u);
    EXPECT_EQ(ui.Records()[0].Kind, TRecordingUIDriver::TKind::ukModalForm);
    EXPECT_EQ(ui.Records()[0].Caption, "Log");
    // The record holds the final result, not the mrNone that the script returned.
    EXPECT_EQ(ui.Records()[0].Answer, mrOk);

    // A second run starts from mrNone; closing a modal form cancels it.
    ui.AnswerModal([&](TCustomForm& f) {
        // The first run left mrOk behind. If it were not reset, this run would begin with a result
        // already set.
        EXPECT_EQ(f.ModalResult(), mrNone);
        f.Close();
        return f.ModalResult();
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(FormTest, ShowModalRefusesAShownFormAndRecoversFromAFailingScript) {
    TLogForm form(&app);
    form.Show();
    EXPECT_THROW(form.ShowModal(), EInvalidOperation);
    // Needed before the next runs, since ShowModal refuses a visible form.
    form.Hide();

    ui.AnswerModal([](TCustomForm&) -> TModalResult { throw rtl::Exception("script failed"); });
    EXPECT_THROW(form.ShowModal(), rtl::Exception);
    // The exception passes through ShowModal, which must still undo the modal and visible state,
    // or the run below would be refused.
    EXPECT_FALSE(form.Modal());
    EXPECT_FALSE(form.Visible());
    ui.Answer(mrYes);
    EXPECT_EQ(form.ShowModal(), mrYes);
}

TEST_F(FormTest, DefaultDriverCancelsAModalForm) {
    // Replaces the driver installed by SetUp; null selects the default one, which writes the
    // form's caption to stderr.
    SetUIDriver(nullptr);
    TLogForm form(&app);
    testing::internal::CaptureStderr();
    EXPECT_EQ(form.ShowModal(), mrCancel);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Log"), std::string::npos);
}

TEST_F(FormTest, CloseActionDecidesWhatHappensToTheForm) {
    TWatcher watcher;
    auto* form = new TLogForm(&app);
    watcher.Watch(form);

    form->Show();
    // With caNone the handler vetoes the closing and the form stays on screen.
    form->Action = TCloseAction::caNone;
    form->Close();
    EXPECT_TRUE(form->Visible());
    form->Action = TCloseAction::caHide;
    form->Close();
    EXPECT_FALSE(form->Visible());

    // caFree frees it once the loop runs, not inside its own handler.
    form->Action = TCloseAction::caFree;
    ui.Answer(mrOk);
    EXPECT_EQ(form->ShowModal(), mrOk);
    // The form outlives ShowModal, which still has to read its result; the pending messages then
    // free it.
    EXPECT_FALSE(IsGone(watcher, form));
    app.ProcessMessages();
    EXPECT_TRUE(IsGone(watcher, form));
}

TEST_F(FormTest, ReleasedFormFreedMeanwhileIsNotFreedTwice) {
    // Release only asks for a later deletion, so the direct delete must also withdraw that
    // request.
    auto* form = new TLogForm(&app);
    form->Release();
    delete form;
    app.ProcessMessages();  // finds nothing to free (ASan would see a second delete)
    EXPECT_EQ(app.ComponentCount(), 0);
}

TEST_F(FormTest, FormEventsAndScreenBookkeeping) {
    struct Log {
        std::vector<std::string> events;
        void Create(rtl::TObject*) { events.push_back("create"); }
        void Destroy(rtl::TObject*) { events.push_back("destroy"); }
    } log;
    auto* a = new TForm(&app);
    auto* b = new TForm(&app);
    a->OnCreate = rtl::TNotifyEvent::Bind<&Log::Create>(&log);
    a->OnDestroy = rtl::TNotifyEvent::Bind<&Log::Destroy>(&log);
    a->DoCreate();
    // The second call must not fire the event again: the log at the end holds a single "create".
    a->DoCreate();

    a->Show();
    b->Show();
    EXPECT_EQ(Screen->ActiveForm(), b);
    EXPECT_EQ(Screen->Forms(0), b);  // front first
    EXPECT_EQ(Screen->Forms(1), a);

    auto* edit = new TWinControl(a);
    edit->SetParent(a);
    // Focusing a control also activates its form, so the front passes from b to a.
    edit->SetFocus();
    EXPECT_EQ(Screen->ActiveControl(), edit);
    EXPECT_EQ(Screen->ActiveForm(), a);
    EXPECT_EQ(a->ActiveControl(), edit);
    EXPECT_TRUE(edit->Focused());

    edit->SetEnabled(false);
    EXPECT_THROW(edit->SetFocus(), EInvalidOperation);
    // Deleting the focused control must clear the pointer in both the screen and the form.
    delete edit;
    EXPECT_EQ(Screen->ActiveControl(), nullptr);
    EXPECT_EQ(a->ActiveControl(), nullptr);

    // Hiding the active form hands activity to the other visible one.
    a->Hide();
    EXPECT_EQ(Screen->ActiveForm(), b);
    delete a;
    delete b;
    EXPECT_EQ(log.events, (std::vector<std::string>{"create", "destroy"}));
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    // Put back because the screen is reached through a global pointer, not through this test's own
    // objects.
    Screen->SetCursor(crDefault);
}

}  // namespace
