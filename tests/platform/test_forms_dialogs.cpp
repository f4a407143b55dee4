// Message boxes, message dialogs and file dialogs through the UI driver.
#include <gtest/gtest.h>

#include <string>

#include "platform/Dialogs.h"
#include "platform/Forms.h"

using namespace vcl;
using namespace win;

namespace {

using TKind = TRecordingUIDriver::TKind;

// The default-button flag counts within the buttons the box really has: with MB_YESNO the second
// is No, with MB_ABORTRETRYIGNORE it is Retry. Icon flags in the same word do not affect the
// answer.
TEST(DialogDefaultsTest, MessageBoxAnswersItsDefaultButton) {
    struct Case {
        unsigned flags;
        int answer;
    };
    for (Case c :
         {Case{MB_OK, IDOK}, Case{MB_OKCANCEL | MB_ICONQUESTION, IDOK}, Case{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
          Case{MB_YESNO, IDYES}, Case{MB_YESNO | MB_DEFBUTTON2, IDNO},
          Case{MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
          Case{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, Case{MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
          Case{MB_RETRYCANCEL | MB_ICONWARNING, IDRETRY}})
        EXPECT_EQ(MessageBoxDefaultAnswer(c.flags), c.answer) << std::hex << c.flags;
}

TEST(DialogDefaultsTest, MessageDialogAnswersOkThenYesThenRetry) {
    struct Case {
        TMsgDlgButtons buttons;
        TModalResult result;
    };
    // The order of preference counts, not the order of the buttons: Yes with OK gives OK, and
    // Abort, Retry, Ignore gives Retry. Without any of the three preferred buttons another one
    // present is taken, as No before Cancel. An empty set still gives mrOk.
    for (Case c : {Case{mbOK, mrOk}, Case{mbOKCancel, mrOk}, Case{mbYesNoCancel, mrYes}, Case{mbYes | mbOK, mrOk},
                   Case{mbAbortRetryIgnore, mrRetry}, Case{mbNo | mbCancel, mrNo}, Case{mbAll | mbNoToAll, mrAll},
                   Case{0, mrOk}})
        EXPECT_EQ(MsgDlgDefaultResult(c.buttons), c.result) << std::hex << c.buttons;
}

class RecordingTest : public testing::Test {
protected:
    void SetUp() override {
        // ShowMessage takes no caption of its own, so the title set here is the one its record
        // must show.
        app.SetTitle("Fernhold Host");
        SetUIDriver(&ui);
    }
    // Uninstalls the driver while it still exists; the members are destroyed only after this.
    void TearDown() override { SetUIDriver(nullptr); }

    TApplication app;
    TRecordingUIDriver ui;
};

TEST_F(RecordingTest, EveryBoxIsRecordedAndAnsweredInOrder) {
    // Two answers for five boxes. The first goes to the yes/no box and the second has to wait for
    // the first message dialog, so the two boxes between them must leave the queue alone.
    ui.Answer(IDNO);
    ui.Answer(mrCancel);
    EXPECT_EQ(app.MessageBox("Save changes?", "Warning", MB_YESNO | MB_ICONWARNING), IDNO);
    ShowMessage("Done");                                        // takes no answer
    EXPECT_EQ(app.MessageBox("Alread", "Error", MB_OK), IDOK);  // takes no answer
    EXPECT_EQ(MessageDlg("Overwrite?", TMsgDlgType::mtConfirmation, mbOKCancel, 0), mrCancel);
    EXPECT_EQ(MessageDlg("Again?", TMsgDlgType::mtWarning, mbYesNoCancel, 0), mrYes);  // queue empty: default
    EXPECT_EQ(ui.PendingAnswers(), 0);

    const auto& r = ui.Records();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].Kind, TKind::ukMessageBox);
    EXPECT_EQ(r[0].Text, "Save changes?");
    EXPECT_EQ(r[0].Caption, "Warning");
    EXPECT_EQ(r[0].Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_TRUE(r[0].Scripted);
    EXPECT_EQ(r[1].Kind, TKind::ukShowMessage);
    EXPECT_EQ(r[1].Caption, "Fernhold Host");
    EXPECT_EQ(r[1].Answer, mrOk);
    // A box with only an OK button counts as unscripted, although an answer was waiting at that
    // moment.
    EXPECT_FALSE(r[2].Scripted);
    EXPECT_EQ(r[3].Kind, TKind::ukMessageDlg);
    // The caption comes from the dialog type: mtConfirmation gives "Confirm" and mtWarning gives
    // "Warning". The flags hold the button set.
    EXPECT_EQ(r[3].Caption, "Confirm");
    EXPECT_EQ(r[3].Flags, mbOKCancel);
    EXPECT_TRUE(r[3].Scripted);
    EXPECT_EQ(r[4].Caption, "Warning");
    EXPECT_FALSE(r[4].Scripted);
    EXPECT_EQ(r[4].Answer, mrYes);
}

TEST_F(RecordingTest, AnAnswerOfTheWrongKindIsAnError) {
    ui.AnswerFile("rules.rul");
    EXPECT_THROW(app.MessageBox("Sure?", "Confirm", MB_YESNO), EInvalidOperation);
    EXPECT_EQ(ui.PendingAnswers(), 1);  // left for the file dialog it was meant for

    // Drops the waiting file name too. If it stayed at the head of the queue, the open dialog
    // below would accept it instead of throwing.
    ui.Clear();
    ui.AnswerModal([](TCustomForm&) { return mrOk; });
    EXPECT_THROW(MessageDlg("Sure?", TMsgDlgType::mtConfirmation, mbYesNoCancel, 0), EInvalidOperation);
    TOpenDialog open(nullptr);
    // The refused modal script is still waiting, so the file dialog meets it as well; with an
    // empty queue Execute would return false.
    EXPECT_THROW(open.Execute(), EInvalidOperation);
}

TEST_F(RecordingTest, ModalFormRecordsClassAndCaptionAndNestedBoxesComeAfterIt) {
    TForm form(&app);
    form.SetCaption("Modify Component Name");
    // The message box opens while the form's modal run is still going on, so the two calls are
    // nested.
    ui.AnswerModal([](TCustomForm& f) {
        Application->MessageBox("Alread have same name component, please input a new name", "Error", MB_OK);
        return mrOk;
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    // The form is recorded before its script runs, which puts it ahead of the nested box. Its
    // answer is known only after the run, yet appears in that same first record.
    ASSERT_EQ(ui.Records().size(), 2u);
    EXPECT_EQ(ui.Records()[0].Kind, TKind::ukModalForm);
    EXPECT_EQ(ui.Records()[0].Text, "TForm");
    EXPECT_EQ(ui.Records()[0].Caption, "Modify Component Name");
    EXPECT_EQ(ui.Records()[0].Answer, mrOk);
    EXPECT_EQ(ui.Records()[1].Caption, "Error");

    // The script served one run only. This second run adds the third record, at index 2.
    EXPECT_EQ(form.ShowModal(), mrCancel);  // unscripted: cancelled
    EXPECT_FALSE(ui.Records()[2].Scripted);
}

TEST_F(RecordingTest, FileDialogsAddTheDefaultExtensionToANameWithout) {
    struct Case {
        std::string chosen;
        std::string expected;
    };
    // Only a dot in the last part of the path counts as an extension: the one in "a.b" does not
    // stop ".pre" from being added, while "table.txt" stays as it is.
    for (const Case& c :
         {Case{"/tmp/prefixes", "/tmp/prefixes.pre"}, Case{"/tmp/a.b/prefixes", "/tmp/a.b/prefixes.pre"},
          Case{"/tmp/table.txt", "/tmp/table.txt"}, Case{"names", "names.pre"}}) {
        // A new dialog for each case, so no file name is carried over from the one before.
        TSaveDialog save(nullptr);
        save.SetDefaultExt("pre");
        save.SetFilter("Prefix Define File(*.pre)|*.pre");
        ui.AnswerFile(c.chosen);
        EXPECT_TRUE(save.Execute());
        EXPECT_EQ(save.FileName(), c.expected);
    }
    const auto& r = ui.Records().back();
    EXPECT_EQ(r.Kind, TKind::ukFileDialog);
    EXPECT_EQ(r.Text, "Prefix Define File(*.pre)|*.pre");
    EXPECT_EQ(r.Flags, 1u);

    TOpenDialog open(nullptr);
    // Set beforehand to show that a cancelled dialog leaves the earlier name in place.
    open.SetFileName("kept.rul");
    ui.AnswerFile("");  // cancelled
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.FileName(), "kept.rul");
    EXPECT_FALSE(open.Execute());  // unscripted: cancelled too
}

// Uses no fixture and no application object: the default driver must work without either.
TEST(DefaultDriverTest, WritesTheTextAndAnswersTheDefaultButton) {
    SetUIDriver(nullptr);
    // Capturing has to begin before the first box and end after the last, since the three calls
    // share one captured text.
    testing::internal::CaptureStderr();
    int answer = UIDriver().MessageBox("Delete the rule?", "Confirm", MB_YESNO | MB_DEFBUTTON2);
    TModalResult result = MessageDlg("Really?", TMsgDlgType::mtWarning, mbYesNoCancel, 0);
    TOpenDialog open(nullptr);
    bool picked = open.Execute();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(result, mrYes);
    EXPECT_FALSE(picked);
    // The default driver writes the caption, a colon and the text. For the message dialog the
    // caption is again derived from its type.
    EXPECT_NE(err.find("Confirm: Delete the rule?"), std::string::npos);
    EXPECT_NE(err.find("Warning: Really?"), std::string::npos);
}

}  // namespace
