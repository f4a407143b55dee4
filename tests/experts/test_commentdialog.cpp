// The comment striper's dialog and run: the designed windows, the choices the dialog
// offers for what the IDE has open, "Stripe" following the checked choice, the settings
// around a run and the progress window during it, through the headless IDE with the
// dialog answered by a script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "experts/forms/FHRTTILib.h"
#include "experts/source/FHCommentStriper.h"
#include "experts/source/FHCommentStriperForms.h"
#include "framework/controls/FHControls.h"
#include "framework/controls/FHRadioGroupBox.h"
#include "headless/HeadlessIDE.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "ide/FHPasParser.h"
#include "ide/IDEServices.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Registry.h"
#include "platform/StdCtrls.h"

#include "tests/experts/StriperFixture.h"

namespace {

namespace fs = std::filesystem;
using TKind = vcl::TRecordingUIDriver::TKind;

// One comment, after the header. Stripping takes "{ a }" and leaves the space before it, so the
// first line becomes "unit U; ".
const char* const kUnit = "unit U; { a }\ninterface\nimplementation\nend.\n";

// What the dialog showed when the script looked.
struct TSeen {
    bool CurrFile = false, AllProject = false, AllGroup = false;  // enabled
    // No choice has the number -1, so it shows that no script has looked at a dialog.
    int Where = -1;
    bool Directory = false;  // the hidden directory choice is checked
    bool Stripe = false;     // enabled
};

class CommentDialog : public StriperFixture {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary: it is closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    headless::TSourceEditor* Editor(const std::string& name) const {
        headless::TModule* module = ide_->Modules().Find(Path(name));
        // Null when the file is not open as a module, which lets a test check that a run opened
        // it.
        return module ? module->SourceEditor() : nullptr;
    }
    // A project P of two units and an include file, and a unit U outside it.
    void WriteProject() {
        Write("A.pas", "unit A; { a }\ninterface\nimplementation\nend.\n");
        Write("B.pas", "unit B; // b\ninterface\nimplementation\nend.\n");
        Write("Inc.inc", "{ included }x := 1;\n");
        // The include file is listed like a unit, so it counts as one of P's files in the runs and
        // in the progress window. Q takes in U, and the group G.bpg holds P and Q.
        Write("P.dpr", "program P; { p }\nuses A in 'A.pas', B in 'B.pas', I in 'Inc.inc';\nbegin\nend.\n");
        Write("Q.dpr", "program Q; { q }\nuses U in 'U.pas';\nbegin\nend.\n");
        Write("U.pas", kUnit);
        Write("G.bpg",
              "VERSION = BWS.01\nPROJECTS = P.exe Q.exe\ndefault: $(PROJECTS)\n\nP.exe: P.dpr\n  $(DCC)\n\n"
              "Q.exe: Q.dpr\n  $(DCC)\n");
    }
    // Opens the file and brings it to the front.
    void Show(const std::string& name) {
        rtl::IPtr<headless::TModule> module = ide_->Modules().Open(Path(name));
        ASSERT_TRUE(module) << name;
        // The module is looked up again by name, and just one with a source editor is brought to
        // the front. Opening alone is enough for a file without one.
        if (headless::TModule* unit = ide_->Modules().Find(Path(name)); unit && unit->SourceEditor())
            ide_->Modules().ShowModule(*unit);
    }

    // The saved choices, as a run before left them.
    void SaveChoices(int where, bool removeTodo, bool prompt) {
        // Sets the striper's own fields as well as the stored settings, so the next dialog opens
        // with these choices.
        striper_->SetWhere(where);
        striper_->SetRemoveTodo(removeTodo);
        striper_->SetPromptOnStripe(prompt);
        striper_->SaveSettings();
    }
    // Reads the stored value, not the striper's field. The default -1 stands for a setting that
    // was never written; the switches read as 0 or 1.
    static int Setting(const std::string& name) {
        vcl::TRegIniFile ini(fh::SettingsRootKey());
        return ini.ReadInteger("CommentStriper", name, -1);
    }
    static std::string TextSetting(const std::string& name) {
        vcl::TRegIniFile ini(fh::SettingsRootKey());
        return ini.ReadString("CommentStriper", name, "(none)");
    }
    static TSeen Look(fh::TFormComment& form) {
        // The Stripe button takes its enabled state from an action that is updated when the host
        // idles. A script never idles, so without this call it would read the state from before
        // its last click.
        vcl::UpdateActions();  // as the host idles
        return {form.rbCurrFile->Enabled(),  form.rbAllProject->Enabled(), form.rbAllGroup->Enabled(), form.Where(),
                form.rbDirectory->Checked(), form.btnStripe->Enabled()};
    }
    // Runs the menu command with the dialog answered by `script`.
    void Run(std::function<vcl::TModalResult(fh::TFormComment&)> script) {
        // The script has to be in place before Execute, which returns only after the dialog is
        // closed. The cast throws if another dialog comes up instead.
        ui_.AnswerModal([script](vcl::TCustomForm& form) { return script(dynamic_cast<fh::TFormComment&>(form)); });
        striper_->GetAction()->Execute();
    }
    // Runs the menu command and answers what the dialog showed, cancelling it.
    TSeen Opened() {
        TSeen seen;
        // The script may fill a local by reference because Run does not return before the dialog
        // has closed.
        Run([&](fh::TFormComment& form) {
            seen = Look(form);
            return vcl::mrCancel;
        });
        return seen;
    }
    // Returns the result the click left on the form that owns the button. A disabled button leaves
    // it at mrNone, which a script can use to go on with the open dialog.
    static vcl::TModalResult Press(vcl::TButton* button) {
        button->Click();
        return dynamic_cast<vcl::TCustomForm&>(*button->Owner()).ModalResult();
    }
    // The run owns the window, so it is looked for by its caption among the screen's forms; null
    // means that no run is showing one.
    static vcl::TCustomForm* ProgressWindow() {
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->Caption() == "Processing Files") return vcl::Screen->Forms(i);
        return nullptr;
    }
};

TEST_F(CommentDialog, TheDesignsHoldTheDialogsControls) {
    fh::TFormComment dialog(nullptr);
    EXPECT_EQ(dialog.Caption(), "Comment Striper");
    EXPECT_EQ(dialog.BorderStyle(), vcl::bsDialog);
    // Two controls are in the design but hidden: the directory choice and the prompt check box.
    // The label and button inside the directory box count as visible themselves, although the box
    // around them is not.
    const struct {
        vcl::TControl* Control;
        const char* Class;
        const char* Caption;
        bool Visible;
        vcl::TControl* Parent;
    } controls[] = {
        {dialog.gbWhere, "TGroupBox", "Where", true, &dialog},
        {dialog.rbCurrFile, "TRadioButton", "Current file Only", true, dialog.gbWhere},
        {dialog.rbAllProject, "TRadioButton", "All files in Project", true, dialog.gbWhere},
        {dialog.rbAllGroup, "TRadioButton", "All files in project group", true, dialog.gbWhere},
        {dialog.rbDirectory, "TFHRadioGroupBox", "All files in directory", false, dialog.gbWhere},
        {dialog.lblDirs, "TLabel", "Directories:", true, dialog.rbDirectory},
        {dialog.btnDirs, "TButton", "...", true, dialog.rbDirectory},
        {dialog.ckStripeTodo, "TCheckBox", "Stripe todo list", true, &dialog},
        {dialog.ckPrompt, "TCheckBox", "Prompt on stripe", false, &dialog},
        {dialog.btnStripe, "TButton", "Stripe", true, &dialog},
        {dialog.Button2, "TButton", "Cancel", true, &dialog},
        {dialog.btnHelp, "TButton", "Help", true, &dialog},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.Control->ClassName(), c.Class) << c.Caption;
        EXPECT_EQ(c.Control->Caption(), c.Caption) << c.Class;
        EXPECT_EQ(c.Control->Visible(), c.Visible) << c.Caption;
        EXPECT_EQ(c.Control->Parent(), c.Parent) << c.Caption;
    }
    // The scope choices in their order, then the directory box.
    ASSERT_EQ(dialog.gbWhere->ControlCount(), 4);
    EXPECT_EQ(dialog.gbWhere->Controls(0), dialog.rbCurrFile);
    EXPECT_EQ(dialog.gbWhere->Controls(3), dialog.rbDirectory);
    EXPECT_FALSE(dialog.rbDirectory->Checked());
    // What is inside the directory box is disabled as long as the box is not checked.
    for (vcl::TControl* c : {static_cast<vcl::TControl*>(dialog.lblDirs), static_cast<vcl::TControl*>(dialog.cbDirs),
                             static_cast<vcl::TControl*>(dialog.btnDirs)})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    // The syntax mode: each file's own directive, or one of Free Pascal's modes.
    EXPECT_EQ(dialog.lblMode->Caption(), "Syntax mode:");
    EXPECT_EQ(dialog.lblMode->FocusControl(), dialog.cbMode);
    EXPECT_EQ(dialog.cbMode->Style(), vcl::csDropDownList);
    ASSERT_EQ(dialog.cbMode->Items().Count(), 9);
    EXPECT_EQ(dialog.cbMode->Items().Strings(0), "From each file's {$mode} directive");
    EXPECT_EQ(dialog.Mode(), "");
    // Starts at 1 because item 0 stands for the files' own directives. Each other item must be a
    // mode name that ModeCommentNesting knows, or a run could be given a mode without nesting
    // rules.
    for (int i = 1; i < dialog.cbMode->Items().Count(); ++i) {
        fh::TCommentNesting nesting;
        EXPECT_TRUE(fh::ModeCommentNesting(dialog.cbMode->Items().Strings(i), nesting))
            << dialog.cbMode->Items().Strings(i);
    }
    // Letter case does not matter when a mode is set, and it reads back in the list's spelling. An
    // unknown name falls back to item 0, for which Mode() is empty.
    dialog.SetMode("objfpc");
    EXPECT_EQ(dialog.Mode(), "ObjFPC");
    dialog.SetMode("nonsense");
    EXPECT_EQ(dialog.Mode(), "");
    EXPECT_EQ(dialog.cbMode->ItemIndex(), 0);
    EXPECT_EQ(dialog.btnStripe->Action(), dialog.ActionStripe);
    EXPECT_TRUE(dialog.btnStripe->Default());
    EXPECT_TRUE(dialog.Button2->Cancel());
    EXPECT_EQ(dialog.Button2->ModalResult(), vcl::mrCancel);

    fh::TFormProgress progress(nullptr);
    EXPECT_EQ(progress.Caption(), "Processing Files");
    EXPECT_EQ(progress.BorderStyle(), vcl::bsDialog);
    EXPECT_EQ(progress.FormStyle(), vcl::fsStayOnTop);
    EXPECT_EQ(progress.Position(), vcl::poDesktopCenter);
    EXPECT_EQ(progress.Label1->Caption(), "Current Processed File:");
    EXPECT_EQ(progress.lblFile->Caption(), "");
    EXPECT_EQ(progress.ProgBar->Min(), 0);
    EXPECT_EQ(progress.ProgBar->Max(), 100);
    EXPECT_EQ(progress.Max(), 100);
    // SetMax starts the bar again: one step of 3 puts it at 1, and the later SetMax(2) puts it
    // back to 0.
    progress.SetMax(3);
    progress.StepIt();
    EXPECT_EQ(progress.ProgBar->Position(), 1);
    EXPECT_EQ(progress.ProgBar->Max(), 3);
    progress.SetFileName("A.pas");
    EXPECT_EQ(progress.lblFile->Caption(), "A.pas");
    EXPECT_EQ(progress.FileName(), "A.pas");
    progress.SetMax(2);  // the next project counts its own modules
    EXPECT_EQ(progress.ProgBar->Position(), 0);
    EXPECT_EQ(progress.Max(), 2);
}

TEST_F(CommentDialog, TheChoicesReadBackAsTheyWereSet) {
    // Set is the number given, Read the one that comes back. Numbers outside 0 to 2, such as 7 and
    // -1, end up as 3, the directory choice.
    const struct {
        int Set;
        int Read;
        const char* Checked;
    } cases[] = {
        {0, 0, "rbCurrFile"},  {1, 1, "rbAllProject"}, {2, 2, "rbAllGroup"},
        {3, 3, "rbDirectory"}, {7, 3, "rbDirectory"},  {-1, 3, "rbDirectory"},
    };
    for (const auto& c : cases) {
        fh::TFormComment dialog(nullptr);
        // Starting at 3 makes each case prove that the hidden box is cleared as well. It is not a
        // plain radio button, so checking one of those does not clear it.
        dialog.SetWhere(3);  // from the hidden choice to the one asked for
        dialog.SetWhere(c.Set);
        EXPECT_EQ(dialog.Where(), c.Read) << c.Set;
        for (vcl::TControl* choice :
             {static_cast<vcl::TControl*>(dialog.rbCurrFile), static_cast<vcl::TControl*>(dialog.rbAllProject),
              static_cast<vcl::TControl*>(dialog.rbAllGroup), static_cast<vcl::TControl*>(dialog.rbDirectory)})
            EXPECT_EQ(fh::GetBooleanProperty(choice, "Checked"), choice->Name() == c.Checked)
                << c.Set << " " << choice->Name();
    }
    for (bool value : {true, false}) {
        fh::TFormComment dialog(nullptr);
        dialog.SetRemoveTodo(value);
        // The two switches get opposite values, so a mix-up between them cannot pass.
        dialog.SetPromptOnStripe(!value);
        EXPECT_EQ(dialog.RemoveTodo(), value);
        EXPECT_EQ(dialog.ckStripeTodo->Checked(), value);
        EXPECT_EQ(dialog.PromptOnStripe(), !value);
        EXPECT_EQ(dialog.ckPrompt->Checked(), !value);
    }
    // Nothing checked: nothing to strip.
    fh::TFormComment dialog(nullptr);
    dialog.SetWhere(3);
    dialog.rbDirectory->SetChecked(false);
    // The update handler is called directly, so the result does not depend on the host's idle
    // processing.
    dialog.ActionStripeUpdate(dialog.ActionStripe);
    EXPECT_FALSE(dialog.ActionStripe->Enabled());
}

TEST_F(CommentDialog, TheChoicesFollowWhatTheIDEHasOpen) {
    WriteProject();
    Write("u.Pas", kUnit);
    Write("X.pp", kUnit);
    Write("K.dpk", "package K;\nend.\n");
    // The first flag depends on the file in front, the other two on what is open: with P open and
    // Inc.inc in front, the current file is not on offer but the project is. A package counts as a
    // project here.
    const struct {
        const char* What;
        std::vector<std::string> Open;  // the last one is in front
        bool CurrFile, AllProject, AllGroup;
    } cases[] = {
        {"nothing open", {}, false, false, false},
        {"a unit, no project", {"U.pas"}, true, false, false},
        {"the extension's letter case does not count", {"u.Pas"}, true, false, false},
        {"a Free Pascal unit is no unit of the IDE", {"X.pp"}, false, false, false},
        {"a project with its unit in front", {"P.dpr"}, true, true, false},
        {"the project source in front", {"P.dpr", "P.dpr"}, true, true, false},
        {"an include file in front", {"P.dpr", "Inc.inc"}, false, true, false},
        {"a package source in front", {"K.dpk", "K.dpk"}, false, true, false},
        {"a project group", {"G.bpg"}, true, true, true},
    };
    for (const auto& c : cases) {
        // Modules left from the round before would count as open, so each case starts with none.
        ide_->Modules().CloseAll();
        for (const std::string& name : c.Open) Show(name);
        TSeen seen = Opened();
        EXPECT_EQ(seen.CurrFile, c.CurrFile) << c.What;
        EXPECT_EQ(seen.AllProject, c.AllProject) << c.What;
        EXPECT_EQ(seen.AllGroup, c.AllGroup) << c.What;
    }
}

// A saved choice that is not on offer now is checked but disabled: "Stripe" stays
// disabled (a click does nothing) until an enabled choice is made.
TEST_F(CommentDialog, StripeWaitsForAnEnabledChoice) {
    WriteProject();
    // Saved is the choice the dialog opens with, not on offer for these files; Chosen is the one
    // made instead. In the first row, 1 is checked without a project, the early click does
    // nothing, 0 is chosen, and the run strips U.pas and stores 0.
    const struct {
        const char* What;
        std::vector<std::string> Open;
        int Saved;
        int Chosen;
        const char* Stripped;  // a file the accepted run strips
    } cases[] = {
        {"no project: the project choice", {"U.pas"}, 1, 0, "U.pas"},
        {"no project: the group choice", {"U.pas"}, 2, 0, "U.pas"},
        {"an include file in front: the current file", {"P.dpr", "Inc.inc"}, 0, 1, "A.pas"},
    };
    for (const auto& c : cases) {
        ide_->Modules().CloseAll();
        for (const std::string& name : c.Open) Show(name);
        SaveChoices(c.Saved, true, true);
        TSeen first, chosen;
        vcl::TModalResult early = vcl::mrNone;
        Run([&](fh::TFormComment& form) {
            first = Look(form);
            // The dialog is still open after this click; the script goes on with it and presses
            // again at the end.
            early = Press(form.btnStripe);
            // In the order of the Where numbers, so Chosen serves both as the index here and as
            // the value expected in the settings.
            vcl::TRadioButton* const choices[] = {form.rbCurrFile, form.rbAllProject, form.rbAllGroup};
            choices[c.Chosen]->SetChecked(true);
            chosen = Look(form);
            return Press(form.btnStripe);
        });
        EXPECT_EQ(first.Where, c.Saved) << c.What;
        EXPECT_FALSE(first.Stripe) << c.What;
        EXPECT_EQ(early, vcl::mrNone) << c.What;
        EXPECT_TRUE(chosen.Stripe) << c.What;
        ASSERT_EQ(ui_.Records().back().Answer, vcl::mrOk) << c.What;
        EXPECT_EQ(Setting("Where"), c.Chosen) << c.What;
        ASSERT_NE(Editor(c.Stripped), nullptr) << c.What;
        EXPECT_TRUE(Editor(c.Stripped)->Modified()) << c.What;
        EXPECT_EQ(Editor(c.Stripped)->Text().find('{'), std::string::npos) << c.What;
    }
}

TEST_F(CommentDialog, ASavedDirectoryChoiceIsCheckedAndStripsNothing) {
    Write("U.pas", kUnit);
    Show("U.pas");
    // The folder and the file mask of the choice, as the user stored them: every save
    // keeps them.
    {
        vcl::TRegIniFile ini(fh::SettingsRootKey());
        ini.WriteString("CommentStriper", "Directory", "C:\\Work\\Src");
        ini.WriteString("CommentStriper", "FileMask", "*.pas;*.inc");
    }
    // The striper was made in SetUp, before these values were stored, so it has to read them now.
    // The block above ends first, which closes the settings file.
    striper_->LoadSettings();
    EXPECT_EQ(striper_->Directory(), "C:\\Work\\Src");
    EXPECT_EQ(striper_->FileMask(), "*.pas;*.inc");
    SaveChoices(3, true, true);
    TSeen seen;
    Run([&](fh::TFormComment& form) {
        seen = Look(form);
        return Press(form.btnStripe);
    });
    EXPECT_TRUE(seen.Directory);
    EXPECT_EQ(seen.Where, 3);
    EXPECT_TRUE(seen.Stripe);
    // The dialog was accepted and the choice stored, yet the buffer is the same and not even
    // marked as modified.
    EXPECT_EQ(ui_.Records().back().Answer, vcl::mrOk);
    EXPECT_EQ(Editor("U.pas")->Text(), kUnit);
    EXPECT_FALSE(Editor("U.pas")->Modified());
    EXPECT_EQ(Setting("Where"), 3);
    EXPECT_EQ(TextSetting("Directory"), "C:\\Work\\Src");
    EXPECT_EQ(TextSetting("FileMask"), "*.pas;*.inc");

    // A scope picked then: the first checked choice decides, although the hidden box
    // stays checked beside the plain radio buttons.
    TSeen project, current;
    Run([&](fh::TFormComment& form) {
        // The directory box stays checked beside this one, but the project comes first. As it is
        // disabled, so is Stripe. Checking the current file then clears the project choice, Where
        // becomes 0 and Stripe is enabled.
        form.rbAllProject->SetChecked(true);  // no project open: disabled
        project = Look(form);
        form.rbCurrFile->SetChecked(true);
        current = Look(form);
        return Press(form.btnStripe);
    });
    EXPECT_TRUE(project.Directory);
    EXPECT_FALSE(project.Stripe);
    EXPECT_TRUE(current.Stripe);
    EXPECT_EQ(Setting("Where"), 0);
    // The space that stood before the comment stays at the end of the line.
    EXPECT_EQ(Editor("U.pas")->Text(), "unit U; \ninterface\nimplementation\nend.\n");
}

TEST_F(CommentDialog, CancelLeavesTheSettingsUnchanged) {
    Write("U.pas", kUnit);
    Show("U.pas");
    const struct {
        const char* What;
        bool Button;  // Cancel pressed, else the dialog closed
    } cases[] = {{"the Cancel button", true}, {"the dialog closed", false}};
    for (const auto& c : cases) {
        // Each round starts from 0 and two switches off, and the script sets all three to
        // something else, so a value that slips through a cancelled dialog shows up below.
        SaveChoices(0, false, false);
        Run([&](fh::TFormComment& form) {
            form.SetWhere(3);
            form.SetRemoveTodo(true);
            form.SetPromptOnStripe(true);
            // A script that returns mrNone stands for closing the dialog without a button; the
            // driver records that as mrCancel too.
            return c.Button ? Press(form.Button2) : vcl::mrNone;
        });
        EXPECT_EQ(ui_.Records().back().Answer, vcl::mrCancel) << c.What;
        EXPECT_EQ(Setting("Where"), 0) << c.What;
        EXPECT_EQ(Setting("RemoveTodo"), 0) << c.What;
        EXPECT_EQ(Setting("PromptOnStripe"), 0) << c.What;
        EXPECT_EQ(striper_->Where(), 0) << c.What;
        EXPECT_FALSE(striper_->RemoveTodo()) << c.What;
        EXPECT_FALSE(striper_->PromptOnStripe()) << c.What;
        EXPECT_EQ(Editor("U.pas")->Text(), kUnit) << c.What;
    }
}

TEST_F(CommentDialog, TheChoicesAreSavedBeforeARunThatFails) {
    Write("U.pas", kUnit);
    Show("U.pas");
    // The saved choices differ from the three the script makes, so the zeros below can only come
    // from this dialog.
    SaveChoices(1, true, true);
    // Another writer holds the buffer: the first deletion fails.
    rtl::IPtr<ota::IOTAEditWriter> holder = Editor("U.pas")->CreateUndoableWriter();
    // The exception passes through the command and reaches the caller. The choices are stored by
    // then, and the progress window and the running flag have been cleared on the way out.
    EXPECT_THROW(Run([&](fh::TFormComment& form) {
                     form.SetWhere(0);
                     form.SetRemoveTodo(false);
                     form.SetPromptOnStripe(false);
                     return Press(form.btnStripe);
                 }),
                 rtl::Exception);
    // Gives the buffer free again before its text is compared.
    holder = nullptr;
    EXPECT_EQ(Setting("Where"), 0);
    EXPECT_EQ(Setting("RemoveTodo"), 0);
    EXPECT_EQ(Setting("PromptOnStripe"), 0);
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_FALSE(striper_->Running());
    EXPECT_EQ(Editor("U.pas")->Text(), kUnit);
}

TEST_F(CommentDialog, TheProgressWindowStepsOncePerModule) {
    WriteProject();
    Show("G.bpg");
    struct TStep {
        std::string File;
        int Position, Max;
        bool Shown, Modal, OnTop;
    };
    std::vector<TStep> steps;
    // The progress window lets the host process messages each time it shows a file.
    std::function<void()> watch = [&] {
        // Before the window exists a call records nothing. Each call puts itself back in the
        // queue, so it runs again the next time messages are processed.
        if (vcl::TCustomForm* window = ProgressWindow()) {
            auto* bar = dynamic_cast<vcl::TProgressBar*>(window->FindComponent("ProgBar"));
            auto* file = dynamic_cast<vcl::TControl*>(window->FindComponent("lblFile"));
            // The label may hold a path; just the file's name is kept, so the expected list does
            // not depend on the test's folder.
            steps.push_back({fs::path(file->Caption()).filename().string(), bar->Position(), bar->Max(),
                             window->Visible(), window->Modal(), window->FormStyle() == vcl::fsStayOnTop});
        }
        vcl::Application->Post(watch);
    };
    // Queued before the command starts, because Run returns only when the whole run is over.
    vcl::Application->Post(watch);
    Run([](fh::TFormComment& form) {
        form.rbAllGroup->SetChecked(true);
        return Press(form.btnStripe);
    });
    ASSERT_EQ(ui_.Records().back().Answer, vcl::mrOk);
    // P lists its source and three files, Q its source and one unit: the bar counts the
    // modules of each project done before the file shown.
    std::vector<std::string> files;
    for (const TStep& s : steps) files.push_back(s.File);
    EXPECT_EQ(files, (std::vector<std::string>{"P.dpr", "A.pas", "B.pas", "Inc.inc", "Q.dpr", "U.pas"}));
    // Guards the loop below, which uses the same index for two arrays of six numbers.
    ASSERT_EQ(steps.size(), 6u);
    // The position is the number of modules done when a file is shown: 0 to 3 of 4 for P, then 0
    // and 1 of 2 for Q. It starts again because each project sets its own maximum.
    const int positions[] = {0, 1, 2, 3, 0, 1};
    const int maxima[] = {4, 4, 4, 4, 2, 2};
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].Position, positions[i]) << steps[i].File;
        EXPECT_EQ(steps[i].Max, maxima[i]) << steps[i].File;
        EXPECT_TRUE(steps[i].Shown && !steps[i].Modal && steps[i].OnTop) << steps[i].File;
    }
    EXPECT_EQ(ProgressWindow(), nullptr);  // freed with the run
    EXPECT_EQ(Setting("Where"), 2);
}

TEST_F(CommentDialog, HelpOpensTheCommentStriperTopic) {
    Write("U.pas", kUnit);
    Show("U.pas");
    Run([](fh::TFormComment& form) {
        form.btnHelp->Click();
        return vcl::mrCancel;
    });
    ASSERT_GE(ui_.Records().size(), 2u);
    // The dialog's record is the first, since it opened first; the help message comes from inside
    // it and is the second.
    const auto& help = ui_.Records()[1];
    EXPECT_EQ(help.Kind, TKind::ukShowMessage);
    EXPECT_NE(help.Text.find("Comment Striper"), std::string::npos) << help.Text;
}

}  // namespace
