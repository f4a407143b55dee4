// The prefix expert's automatic prefixing: the form notifiers it attaches to the forms
// of the example notepad, driven through the headless designer.
#include "PrefixFixture.h"
#include "headless/modules/SourceEditor.h"

namespace prefixtest {
namespace {

using TKind = vcl::TRecordingUIDriver::TKind;

TEST(PrefixText, CarriesPrefixIgnoresCaseButNotADefaultName) {
    struct Case {
        const char* prefix;
        const char* name;
        const char* cls;
        bool carries;
    } cases[] = {
        {"btn", "btnOK", "TButton", true},
        {"btn", "BTNOK", "TButton", true},
        {"btn", "Button1", "TButton", false},
        {"mem", "Memo1", "TMemo", false},  // the class's default name, not a prefix
        {"mem", "Memo12", "TMemo", false},
        {"mem", "memMemo1", "TMemo", true},
        {"mem", "Memory", "TMemo", true},  // a name of its own that begins with the prefix
        {"mem", "Memo", "TMemo", true},
        {"mem", "Memo1", "tMemo", false},  // a class name in any letter case
        {"", "Button1", "TButton", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fh::CarriesPrefix(c.prefix, c.name, c.cls), c.carries) << c.prefix << " " << c.name;
}

TEST_F(PrefixTest, DroppedComponentGetsPrefixAndDesignerNumberWithoutItsOwnDigits) {
    struct Case {
        const char* cls;
        const char* line;
        const char* expected;
    } cases[] = {
        {"TButton", "TButton=btn", "btnButton1"},  // Button3 -> btnButton -> btnButton1
        {"TMemo", "TMemo=mem", "memMemo1"},        // Memo2 begins with "mem" but is a default name
        {"tbutton", "TBUTTON=Btn", "BtnButton1"},  // the table's class ignores letter case
    };
    for (const Case& c : cases) {
        Table({c.line});
        rtl::TComponent* dropped = form_->DropComponent(c.cls);
        EXPECT_EQ(Name(dropped), c.expected) << c.line;
        form_->DeleteComponent(dropped);
    }
    EXPECT_TRUE(ui_.Records().empty());
}

TEST_F(PrefixTest, EveryDropIsPrefixedNotOnlyTheFirst) {
    // The expert's own rename is reported back to the notifier; a record of it left
    // behind would stop the processing of the next drop at once.
    Table({"TButton=btn"});
    EXPECT_EQ(Name(form_->DropComponent("TButton")), "btnButton1");
    EXPECT_EQ(Name(form_->DropComponent("TButton")), "btnButton2");
    EXPECT_EQ(Name(form_->DropComponent("TButton")), "btnButton3");
    // The same with a notifier that hears the form only, not its module's Modified.
    auto watch = fh::PrefixWatches->find(main_->GetFileName());
    ASSERT_NE(watch, fh::PrefixWatches->end());
    watch->second.FormEditor->RemoveNotifier(watch->second.FormEditorIndex);
    watch->second.Module->RemoveNotifier(watch->second.ModuleIndex);
    fh::PrefixWatches->erase(watch);
    rtl::IPtr<fh::TPreFFormNotifier> formOnly(new fh::TPreFFormNotifier(main_->GetFileName()));
    form_->AddNotifier(rtl::IPtr<ota::IOTAFormNotifier>(formOnly.get()));
    EXPECT_EQ(Name(form_->DropComponent("TButton")), "btnButton4");
    EXPECT_EQ(Name(form_->DropComponent("TButton")), "btnButton5");
    EXPECT_FALSE(formOnly->Pending());
}

TEST_F(PrefixTest, RenameByHandIsPrefixedUnlessItCarriesThePrefix) {
    struct Case {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"edtFind", "edtFind"},
        {"EDTSearch", "EDTSearch"},
        {"Query7", "edtQuery1"},
    };
    Table({"TEdit=edt"});
    for (const Case& c : cases) {
        rtl::TComponent* edit = form_->Root()->FindComponent("Edit1");
        if (!edit) edit = Component("edtFind");
        if (!edit) edit = Component("EDTSearch");
        ASSERT_NE(edit, nullptr);
        form_->RenameComponent(edit, c.typed);
        EXPECT_EQ(Name(edit), c.expected) << c.typed;
    }
}

TEST_F(PrefixTest, DeletingAComponentChangesNothing) {
    Table({"TButton=btn", "TMemo=mem"});
    form_->DeleteComponent(Component("Button1"));
    EXPECT_FALSE(Has("Button1"));
    EXPECT_TRUE(Has("Button2"));
    EXPECT_TRUE(Has("Memo1"));
    EXPECT_TRUE(ui_.Records().empty());
}

TEST_F(PrefixTest, ARenameTheDesignerRefusesIsShownAndTheDropStays) {
    // The unit no longer declares the form class: the dropped button has no field, so the
    // designer refuses its rename (form and unit would disagree).
    headless::TSourceEditor& source = *main_->SourceEditor();
    const std::string text = source.Text();
    const int32_t at = static_cast<int32_t>(text.find("TMainForm = class"));
    source.ApplyStep({{at, 9, "TOtherForm"}});
    Table({"TButton=btn"});
    rtl::TComponent* dropped = nullptr;
    EXPECT_NO_THROW(dropped = form_->DropComponent("TButton"));
    EXPECT_EQ(Name(dropped), "Button3");
    EXPECT_EQ(CountRecords(TKind::ukMessageBox,
                           "Cannot rename Button3: Main.pas declares no form class TMainForm that can be read"),
              1);
}

TEST_F(PrefixTest, AutoPrefixOffOrExpertInactiveLeavesNamesAlone) {
    Table({"TButton=btn"});
    expert_->SetAutoPrefix(false);
    EXPECT_EQ(Name(form_->DropComponent("TButton")), "Button3");
    expert_->SetAutoPrefix(true);
    expert_->SetActive(false);
    EXPECT_EQ(Name(form_->DropComponent("TButton")), "Button4");
    expert_->SetActive(true);
    // The renames recorded while the gate was shut wait for the next processing, which
    // takes them in their order.
    EXPECT_EQ(Name(form_->DropComponent("TButton")), "btnButton3");
    EXPECT_TRUE(Has("btnButton1"));
    EXPECT_TRUE(Has("btnButton2"));
}

// Several renames reported before one Modified: a notifier of its own on the main form,
// fed by hand.
TEST_F(PrefixTest, SeveralRenamesBeforeOneModified) {
    Table({"TButton=btn", "TMemo=mem"});
    {
        rtl::IPtr<fh::TPreFFormNotifier> n(new fh::TPreFFormNotifier(main_->GetFileName()));
        n->ComponentRenamed(Component("Button1"), "", "Button1");
        n->ComponentRenamed(Component("Memo1"), "", "Memo1");
        n->Modified();
        EXPECT_TRUE(Has("btnButton1"));
        EXPECT_TRUE(Has("memMemo1"));
        EXPECT_FALSE(n->Pending());
        EXPECT_EQ(n->RenameCount(), 0);
    }
    {
        // The first entry already carries its prefix: processing stops there and the
        // rest is discarded.
        rtl::IPtr<fh::TPreFFormNotifier> n(new fh::TPreFFormNotifier(main_->GetFileName()));
        n->ComponentRenamed(Component("btnButton1"), "Button1", "btnButton1");
        n->ComponentRenamed(Component("Button2"), "", "Button2");
        n->Modified();
        EXPECT_TRUE(Has("Button2"));
        EXPECT_EQ(n->RenameCount(), 0);
        n->Modified();  // nothing pending any more
        EXPECT_TRUE(Has("Button2"));
    }
    {
        // The first entry's component is gone: the same.
        rtl::IPtr<fh::TPreFFormNotifier> n(new fh::TPreFFormNotifier(main_->GetFileName()));
        n->ComponentRenamed(nullptr, "", "Ghost1");
        n->ComponentRenamed(Component("Button2"), "", "Button2");
        n->Modified();
        EXPECT_TRUE(Has("Button2"));
    }
    {
        // The gate: the last rename changed nothing, so the entries wait.
        rtl::IPtr<fh::TPreFFormNotifier> n(new fh::TPreFFormNotifier(main_->GetFileName()));
        n->ComponentRenamed(Component("Button2"), "Button2", "Button2");
        n->Modified();
        EXPECT_TRUE(n->Pending());
        EXPECT_EQ(n->RenameCount(), 1);
        n->ComponentRenamed(Component("Button2"), "", "Button2");
        n->Modified();
        EXPECT_TRUE(Has("btnButton2"));
        EXPECT_EQ(n->RenameCount(), 0);
    }
}

TEST_F(PrefixTest, PrefixInputDialogDefinesThePrefixAndStoresShowAgainEvenOnCancel) {
    struct Case {
        const char* typed;
        bool noPrompt;
        bool ok;
        const char* expected;
        bool showAgain;
    } cases[] = {
        {"edt", false, true, "edtEdit1", true},
        {"edt", true, false, "Edit2", false},  // Cancel still stores the check box
        {"edt", true, true, "edtEdit1", false},
        {"", false, true, "Edit2", true},  // OK cannot close on an empty prefix
    };
    for (const Case& c : cases) {
        Table({});
        expert_->SetPopPrefixDefine(true);
        ui_.Clear();
        AnswerInput(c.typed, c.noPrompt, c.ok);
        rtl::TComponent* dropped = form_->DropComponent("TEdit");
        EXPECT_EQ(Name(dropped), c.expected) << c.typed << c.noPrompt << c.ok;
        EXPECT_EQ(CountRecords(TKind::ukModalForm, "TFormInput"), 1);
        EXPECT_EQ(expert_->PopPrefixDefine(), c.showAgain);
        EXPECT_EQ(StoredBool("PopPrefixDefine", !c.showAgain), c.showAgain);
        EXPECT_EQ(fh::LookupPrefix(*fh::PrefixTable, "TEdit"), std::string(c.ok ? c.typed : ""));
        form_->DeleteComponent(dropped);
    }
    // Not asked again once turned off.
    Table({});
    expert_->SetPopPrefixDefine(false);
    ui_.Clear();
    EXPECT_EQ(Name(form_->DropComponent("TEdit")), "Edit2");
    EXPECT_TRUE(ui_.Records().empty());
}

TEST_F(PrefixTest, PrefixInputDialogPromptNamesTheClass) {
    Table({});
    expert_->SetPopPrefixDefine(true);
    std::string prompt;
    ui_.AnswerModal([&](vcl::TCustomForm& form) {
        prompt = dynamic_cast<vcl::TLabel&>(*form.FindComponent("lblPrompt")).Caption();
        return vcl::mrCancel;
    });
    form_->DropComponent("TCheckBox");
    EXPECT_EQ(prompt, "Current Component does not have prefix, you can input\r\nprefix for TCheckBox component");
}

TEST_F(PrefixTest, SuggestDialogEditsTheNameAndCancelKeepsIt) {
    Table({"TButton=btn"});
    expert_->SetAutoPopSuggestDlg(true);
    std::vector<std::string> shown;
    AnswerSuggest("Ok", true, &shown);
    EXPECT_EQ(Name(form_->DropComponent("TButton")), "btnOk");
    EXPECT_EQ(shown, (std::vector<std::string>{"btn", "Button1", "Button3"}));
    AnswerSuggest(nullptr, false);
    EXPECT_EQ(Name(form_->DropComponent("TButton")), "Button3");
}

TEST_F(PrefixTest, SuggestedNameClashOnTheRenamedFormAsksAgain) {
    // The form in front is the about box, which has no Memo1: the clash is looked for on
    // the main form, where the rename happens.
    ide_->Modules().ShowModule(*about_, true);
    Table({"TMemo=Me"});
    expert_->SetAutoPopSuggestDlg(true);
    AnswerSuggest("mo1");  // Me + mo1 = Memo1, which the main form has
    AnswerSuggest(nullptr, false);
    rtl::TComponent* memo = form_->DropComponent("TMemo");
    EXPECT_EQ(CountRecords(TKind::ukMessageBox, "Already have a same name component , please input a new name"), 1);
    EXPECT_EQ(CountRecords(TKind::ukModalForm, "TFormSuggest"), 2);
    EXPECT_EQ(Name(memo), "Memo2");
    EXPECT_EQ(ui_.PendingAnswers(), 0);
}

TEST_F(PrefixTest, NotifiersFollowFilesAndGoAtShutDown) {
    Table({"TButton=btn"});
    ASSERT_EQ(fh::PrefixWatches->count(main_->GetFileName()), 1u);
    ASSERT_EQ(fh::PrefixWatches->count(about_->GetFileName()), 1u);
    const std::string aboutFile = about_->GetFileName();
    ide_->Modules().Close(rtl::IPtr<ota::IOTAModule>(about_));
    about_ = nullptr;
    EXPECT_EQ(fh::PrefixWatches->count(aboutFile), 0u);
    // Opened again: watched again, once.
    about_ = ide_->Modules().Open(aboutFile).get();
    EXPECT_EQ(fh::PrefixWatches->count(aboutFile), 1u);
    auto* about = dynamic_cast<headless::TFormEditor*>(about_->FormEditor().get());
    EXPECT_EQ(Name(about->DropComponent("TButton")), "btnButton1");
    // Saved under another name: watched under the new name only, still prefixing, and
    // dropped when that file closes.
    ASSERT_TRUE(about_->SaveAs(dir_ + "/Credits.pas"));
    EXPECT_EQ(fh::PrefixWatches->count(aboutFile), 0u);
    EXPECT_EQ(fh::PrefixWatches->count(dir_ + "/Credits.pas"), 1u);
    EXPECT_EQ(Name(about->DropComponent("TButton")), "btnButton2");
    ide_->Modules().Close(rtl::IPtr<ota::IOTAModule>(about_));
    about_ = nullptr;
    EXPECT_EQ(fh::PrefixWatches->count(dir_ + "/Credits.pas"), 0u);
    // Announced as opened again with no closing heard in between: the earlier
    // registration goes with its line, so no second notifier stays on the form (the
    // shut-down below, which removes the registered ones, would leave it there).
    ide_->Modules().NotifyFile(ota::ofnFileOpened, main_->GetFileName());
    EXPECT_EQ(fh::PrefixWatches->count(main_->GetFileName()), 1u);
    EXPECT_EQ(Name(form_->DropComponent("TButton")), "btnButton1");
    // The unit's shut-down takes its notifiers off the forms that are still open: started
    // again, the unit watches only forms opened from then on, so a notifier left on the
    // main form would be the only one to rename there.
    fh::FHPrefixFinalization();
    fh::FHExpertFinalization();
    fh::FHExpertInitialization();
    fh::FHPrefixInitialization();
    expert_ = fh::PrefixExpert;
    expert_->SetAutoPopSuggestDlg(false);
    Table({"TButton=btn"});
    EXPECT_TRUE(fh::PrefixWatches->empty());
    EXPECT_EQ(Name(form_->DropComponent("TButton")), "Button3");
}

}  // namespace
}  // namespace prefixtest
