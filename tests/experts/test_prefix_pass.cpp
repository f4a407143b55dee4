// The prefix expert's on-demand pass over the example notepad, its rename log, and the
// dialogs it runs.
#include "PrefixFixture.h"

#include "experts/forms/FHPrefixForms.h"

namespace prefixtest {
namespace {

using TKind = vcl::TRecordingUIDriver::TKind;

// Reads in binary mode so that the "\r\n" line ends can be compared byte for byte. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrefixPass : public PrefixTest {
protected:
    // The range dialog: "Current Form" or "All Forms In Project", then OK (or Cancel).
    void AnswerRange(bool current, bool ok = true, bool* currentEnabled = nullptr) {
        // The answer runs later, inside Run, when AnswerRange has already returned; hence the
        // captures by value. The bool behind currentEnabled must therefore live until Run is done.
        ui_.AnswerModal([=](vcl::TCustomForm& form) {
            auto& rb = dynamic_cast<vcl::TRadioButton&>(*form.FindComponent(current ? "rbCurrent" : "rbAll"));
            if (currentEnabled)
                *currentEnabled = form.FindComponent("rbCurrent") &&
                                  dynamic_cast<vcl::TControl&>(*form.FindComponent("rbCurrent")).Enabled();
            // The choice is made before a cancel as well, so a cancelled dialog has a range
            // selected and still must not start the pass.
            rb.SetChecked(true);
            if (!ok) return vcl::mrCancel;
            dynamic_cast<vcl::TButton&>(*form.FindComponent("btnPrefix")).Click();
            return form.ModalResult();
        });
    }
    // Takes the editor from about_ on every call; about_ must point to an open module.
    headless::TFormEditor* AboutForm() { return dynamic_cast<headless::TFormEditor*>(about_->FormEditor().get()); }
};

// The answers are queued in the order in which the dialogs are expected: the range, one suggestion
// for each component with a prefix in the table, the log's file name, the question about replacing
// it. A dialog more or less would shift all that follow.
TEST_F(PrefixPass, AllFormsProposesPrefixPlusWholeNameAndLogsAsIni) {
    Table({"TButton=btn", "TMemo=mem"});
    expert_->SetAutoPopSuggestDlg(false);  // the pass shows the dialog anyway
    // The log file exists beforehand, which is what brings up the replace question answered below.
    const std::string log = dir_ + "/renames.txt";
    { std::ofstream(log) << "[Old.dfm]\r\nA=B\r\n"; }
    AnswerRange(false);
    std::vector<std::string> shown;
    AnswerSuggest(nullptr, true, &shown);  // Main: Button1
    AnswerSuggest("Go");                   // Main: Button2 -> btnGo
    AnswerSuggest(nullptr, false);         // Main: Memo1 cancelled
    AnswerSuggest(nullptr);                // About: Button1
    ui_.AnswerFile(log);
    ui_.Answer(win::IDYES);  // replace the existing file
    expert_->Run();
    EXPECT_EQ(ui_.PendingAnswers(), 0);
    // The three texts are the prefix, the editable rest and the component's present name. The rest
    // is the whole name, so the proposal is btn + Button1 = btnButton1.
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 3),
              (std::vector<std::string>{"btn", "Button1", "Button1"}));
    EXPECT_TRUE(Has("btnButton1"));
    EXPECT_TRUE(Has("btnGo"));
    EXPECT_TRUE(Has("Memo1"));
    EXPECT_TRUE(AboutForm()->FindComponent("btnButton1"));
    const std::string mainDfm = form_->GetFileName(), aboutDfm = AboutForm()->GetFileName();
    // The old section is gone, so the file was replaced and not appended to. The cancelled Memo1
    // has no line, and each form gets one section, with a blank line between the two.
    EXPECT_EQ(ReadAll(log), "[" + mainDfm + "]\r\nButton1=btnButton1\r\nButton2=btnGo\r\n\r\n[" + aboutDfm +
                                "]\r\nButton1=btnButton1\r\n");
    // The log is a flat list with three strings for each rename: form file, old name, new name.
    // Three renames make 9 strings, and the first is the main form's file.
    ASSERT_EQ(expert_->RenameLog().Count(), 9);
    EXPECT_EQ(expert_->RenameLog().Strings(0), mainDfm);
}

TEST_F(PrefixPass, CurrentFormOnlyAndClashAsksAgain) {
    ide_->Modules().ShowModule(*main_, true);
    Table({"TButton=btn"});
    // Starts as the opposite of the expected value, so an answer that never ran would show up as a
    // failure.
    bool enabled = false;
    AnswerRange(true, true, &enabled);
    // Button1 becomes btn + Button2_ = btnButton2_. The trailing underscore keeps btnButton2 free
    // for Button2, which is asked about next.
    AnswerSuggest("Button2_");  // btnButton2_ : free
    AnswerSuggest(nullptr);     // Button2 -> btnButton2
    ui_.AnswerFile("");         // the log is not saved
    expert_->Run();
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(Has("btnButton2_"));
    EXPECT_TRUE(Has("btnButton2"));
    EXPECT_TRUE(AboutForm()->FindComponent("Button1"));

    // A name the form has: the error box, then the dialog again.
    ui_.Clear();
    // Memo1 begins with "Me" but is the default name of its class, so it does not count as
    // prefixed and the dialog still comes up.
    Table({"TMemo=Me"});
    AnswerRange(true);
    AnswerSuggest("mo1x");  // proposes MeMemo1; typed so the result is Memo1x: free
    ui_.AnswerFile("");
    expert_->Run();
    EXPECT_TRUE(Has("Memo1x"));
    ui_.Clear();
    // StatusBar1 does not begin with "M", so it is proposed for renaming. The second answer
    // cancels, which ends the asking; as nothing was renamed, no file dialog may follow.
    Table({"TStatusBar=M"});
    AnswerRange(true);
    AnswerSuggest("ainMenu1");  // M + ainMenu1: the main menu's name
    AnswerSuggest(nullptr, false);
    expert_->Run();
    EXPECT_EQ(CountRecords(TKind::ukMessageBox, "Alread have same name component, please input a new name"), 1);
    EXPECT_EQ(CountRecords(TKind::ukModalForm, "TFormSuggest"), 2);
    EXPECT_TRUE(Has("StatusBar1"));
    EXPECT_EQ(CountRecords(TKind::ukFileDialog), 0);
}

TEST_F(PrefixPass, NothingRenamedShowsNoSaveDialogAndCancelDoesNothing) {
    Table({});
    AnswerRange(false);
    expert_->Run();
    EXPECT_EQ(CountRecords(TKind::ukFileDialog), 0);
    ui_.Clear();
    Table({"TButton=btn"});
    AnswerRange(false, false);
    expert_->Run();
    EXPECT_TRUE(Has("Button1"));
    // The one record is the range dialog itself; after its Cancel nothing else may be shown.
    EXPECT_EQ(ui_.Records().size(), 1u);
}

TEST_F(PrefixPass, CurrentFormCannotBeChosenWithAUnitInFront) {
    // With false as the second argument the module's source comes to the front instead of its
    // form, so there is no current form to choose.
    ide_->Modules().ShowModule(*main_, false);
    bool enabled = true;
    AnswerRange(false, false, &enabled);
    expert_->Run();
    EXPECT_FALSE(enabled);
}

TEST_F(PrefixPass, ARenameTheDesignerRefusesIsShownAndThePassGoesOn) {
    // An inherited form: its Button1 is the ancestor's, which the designer will not rename.
    std::ofstream(dir_ + "/Kid.pas", std::ios::binary)
        << "unit Kid;\r\n\r\ninterface\r\n\r\ntype\r\n  TKidForm = class(TBaseForm)\r\n    Button2: TButton;\r\n"
           "  end;\r\n\r\nimplementation\r\n\r\nend.\r\n";
    // The word "inherited" marks Button1 as the ancestor's, and the unit above declares a field
    // for Button2 only. Button2 is the form's own and can be renamed.
    std::ofstream(dir_ + "/Kid.dfm", std::ios::binary)
        << "inherited KidForm: TKidForm\r\n  inherited Button1: TButton\r\n  end\r\n  object Button2: TButton\r\n"
           "  end\r\nend\r\n";
    rtl::IPtr<headless::TModule> kid = ide_->Modules().Open(dir_ + "/Kid.pas");
    // The lines below use both pointers, so the test stops here if the form did not load.
    ASSERT_TRUE(kid && kid->FormEditor());
    ide_->Modules().ShowModule(*kid, true);
    auto* form = dynamic_cast<headless::TFormEditor*>(kid->FormEditor().get());
    Table({"TButton=btn"});
    const std::string log = dir_ + "/renames.txt";
    // Limited to the current form, as the buttons of the other open forms would use up the queued
    // answers.
    AnswerRange(true);
    AnswerSuggest(nullptr);  // Button1: refused
    AnswerSuggest(nullptr);  // Button2
    ui_.AnswerFile(log);
    expert_->Run();
    EXPECT_EQ(ui_.PendingAnswers(), 0);
    EXPECT_EQ(CountRecords(TKind::ukMessageBox, "Cannot rename Button1: it is introduced by an ancestor form"), 1);
    EXPECT_TRUE(form->FindComponent("Button1"));
    EXPECT_TRUE(form->FindComponent("btnButton2"));
    // Only the rename that took place is logged; the refused Button1 leaves no line.
    EXPECT_EQ(ReadAll(log), "[" + form->GetFileName() + "]\r\nButton2=btnButton2\r\n");
    // Nor is it deleted, and a dropped button does not take its name (Button2 is free).
    EXPECT_THROW(form->DeleteComponent(form->FindComponent("Button1")->GetComponentHandle()), rtl::Exception);
    // The expert is switched off so that the dropped button keeps the name the designer gives it,
    // which is what the next line checks.
    expert_->SetActive(false);
    EXPECT_EQ(Name(form->DropComponent("TButton")), "Button2");
}

TEST(PrefixLog, SecondRenameOfAnOldNameReplacesTheFirst) {
    rtl::TStringList log;
    // Three entries of three strings. The last one matches the first with letter case ignored, so
    // p1 gives way to p2 while the first entry's spelling and its place ahead of b.dfm stay.
    for (const char* s : {"a.dfm", "X", "p1", "b.dfm", "Y", "q", "A.DFM", "x", "p2"}) log.Add(s);
    EXPECT_EQ(fh::RenameLogText(log), "[a.dfm]\r\nX=p2\r\n\r\n[b.dfm]\r\nY=q\r\n");
}

// The result is the fixed prefix plus whatever the edit holds on OK: btn + Close gives btnClose,
// and an emptied edit leaves the bare prefix.
TEST_F(PrefixTest, SuggestDialogShowsTheRestAndRebuildsTheName) {
    struct Case {
        const char* typed;  // nullptr: unchanged
        const char* result;
    } cases[] = {{nullptr, "btnButton1"}, {"", "btn"}, {"Close", "btnClose"}};
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        AnswerSuggest(c.typed, true, &shown);
        EXPECT_EQ(fh::ShowSuggestDialog("btn", "Main.dfm", "Button1", "btnButton1"), c.result);
        EXPECT_EQ(shown, (std::vector<std::string>{"btn", "Button1", "Button1"}));
    }
    AnswerSuggest(nullptr, false);
    // Cancel returns an empty string. It cannot be mistaken for an accepted name here, since OK
    // returns at least the prefix.
    EXPECT_EQ(fh::ShowSuggestDialog("btn", "Main.dfm", "Button1", "btnButton1"), "");
}

TEST_F(PrefixTest, InputDialogOkNeedsAPrefixThatCanStartAnIdentifier) {
    struct Case {
        const char* text;
        bool enabled;
    } cases[] = {{"", false}, {"btn", true}, {"_x2", true}, {"b n", false}, {"a,b", false}, {"2b", false}};
    for (const Case& c : cases) {
        // A new dialog for each case, so the button's state cannot carry over from the case
        // before.
        fh::TFormInput form(nullptr);
        form.reePrefix->SetText(c.text);
        // Called by hand because the form is not shown and nothing else would update the action.
        // The handler alone decides whether OK can be pressed.
        form.actOKUpdate(nullptr);
        EXPECT_EQ(form.actOK->Enabled(), c.enabled) << c.text;
    }
}

}  // namespace
}  // namespace prefixtest
