// What the prefix expert's tests share: the example notepad opened in a headless IDE with
// the prefix expert's unit started (so its notifiers watch the forms), a scripted UI and
// answers for the expert's dialogs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "experts/forms/FHPrefix.h"
#include "experts/forms/FHPrefixTable.h"
#include "framework/FHExpert.h"
#include "framework/controls/FHControls.h"
#include "framework/controls/REEdit.h"
#include "headless/HeadlessIDE.h"
#include "headless/designer/FormEditor.h"
#include "headless/modules/Modules.h"
#include "ide/IDEServices.h"
#include "platform/ActnList.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Registry.h"
#include "platform/StdCtrls.h"

namespace prefixtest {

namespace fs = std::filesystem;

class PrefixTest : public ::testing::Test {
protected:
    void SetUp() override {
        fh::FHControlsInitialization();
        ide_ = std::make_unique<headless::THeadlessIDE>(store_);
        // Set before the expert's two initializations and cleared after their finalizations in
        // TearDown, so the services are there for the whole life of the expert.
        fh::BorlandIDEServices =
            rtl::IPtr<ota::IBorlandIDEServices>(static_cast<ota::IBorlandIDEServices*>(&ide_->Services()));
        fh::FHExpertInitialization();
        fh::FHPrefixInitialization();
        expert_ = fh::PrefixExpert;
        ASSERT_NE(expert_, nullptr);
        // Both settings start as false whatever their defaults are; a test that needs one turns it
        // on itself.
        expert_->SetAutoPopSuggestDlg(false);
        expert_->SetPopPrefixDefine(false);
        // mkdtemp writes the folder's name over the X's, so it needs an array it can change, not a
        // literal.
        char pattern[] = "/tmp/fh-prefix-XXXXXX";
        dir_ = mkdtemp(pattern);
        // The tests work on a copy, so renames and saves never reach the example in the source
        // tree.
        for (const auto& e : fs::directory_iterator(std::string(FH_SOURCE_DIR) + "/examples/Notepad"))
            fs::copy_file(e.path(), fs::path(dir_) / e.path().filename());
        // Installed before the project is opened, so a dialog shown during the opening is recorded
        // too.
        vcl::SetUIDriver(&ui_);
        ide_->Modules().Open(dir_ + "/Notepad.dpr");
        main_ = ide_->Modules().Find(dir_ + "/Main.pas");
        about_ = ide_->Modules().Find(dir_ + "/About.pas");
        ASSERT_TRUE(main_ && about_);
        form_ = dynamic_cast<headless::TFormEditor*>(main_->FormEditor().get());
        ASSERT_NE(form_, nullptr);
    }
    // Takes SetUp down in reverse: modules closed, experts finalized, services cleared, then the
    // IDE and the controls. GoogleTest calls this after a failed SetUp as well, hence the check of
    // ide_.
    void TearDown() override {
        vcl::SetUIDriver(nullptr);
        main_ = nullptr;
        about_ = nullptr;
        form_ = nullptr;
        if (ide_) ide_->Modules().CloseAll();
        // A test that finalizes the prefix expert itself sets finalized_, so that it is not done
        // twice.
        if (!finalized_) fh::FHPrefixFinalization();
        fh::FHExpertFinalization();
        fh::BorlandIDEServices = nullptr;
        ide_.reset();
        fh::FHControlsFinalization();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The working table (what the notifiers read) holds these lines.
    void Table(std::initializer_list<const char*> lines) {
        fh::PrefixTable->Clear();
        for (const char* line : lines) fh::PrefixTable->Add(line);
    }
    std::string Name(rtl::TComponent* c) const { return c ? c->Name() : "(nil)"; }
    bool Has(const std::string& name) const { return form_->FindComponent(name) != nullptr; }
    rtl::TComponent* Component(const std::string& name) const {
        auto c = form_->FindComponent(name);
        return c ? c->GetComponentHandle() : nullptr;
    }

    // The next Modify Component Name dialog: `rest` typed over the edit (nullptr keeps
    // the proposal), then OK; or Cancel.
    void AnswerSuggest(const char* rest, bool ok = true, std::vector<std::string>* shown = nullptr) {
        // The script runs later, when the dialog opens, so the text is copied out of the pointer
        // here. `shown` is kept as a pointer and must live until then.
        std::string typed = rest ? rest : "";
        bool keep = rest == nullptr;
        ui_.AnswerModal([=](vcl::TCustomForm& form) {
            auto& edit = dynamic_cast<vcl::TEdit&>(*form.FindComponent("edtName"));
            if (shown) {
                // Adds three texts in this order: the prefix, the proposed name, the old name.
                // They are read before anything is typed, so the second is the proposal even when
                // `rest` replaces it.
                shown->push_back(dynamic_cast<vcl::TLabel&>(*form.FindComponent("lblPrefix")).Caption());
                shown->push_back(edit.Text());
                shown->push_back(dynamic_cast<vcl::TLabel&>(*form.FindComponent("lblOldName")).Caption());
            }
            if (!ok) return vcl::mrCancel;
            if (!keep) edit.SetText(typed);
            // OK goes through the button, so the dialog's own handler decides the result; a
            // refused name would not come back as a plain mrOk set by the script.
            dynamic_cast<vcl::TButton&>(*form.FindComponent("btnConfirm")).Click();
            return form.ModalResult();
        });
    }
    // The next Input Component Prefix dialog: the prefix typed, the check box, OK or Cancel.
    void AnswerInput(const std::string& prefix, bool noPrompt, bool ok) {
        ui_.AnswerModal([=](vcl::TCustomForm& form) {
            // The fields are filled in before a Cancel too, so a test can check that cancelling
            // drops what was entered.
            dynamic_cast<fh::TREEdit&>(*form.FindComponent("reePrefix")).SetText(prefix);
            dynamic_cast<vcl::TCheckBox&>(*form.FindComponent("chkNoPrompt")).SetChecked(noPrompt);
            if (!ok) return vcl::mrCancel;
            dynamic_cast<vcl::TButton&>(*form.FindComponent("Button1")).Click();
            return form.ModalResult();
        });
    }
    // Without a text it counts the records of the kind; with one, just those whose whole text is
    // equal.
    int CountRecords(vcl::TRecordingUIDriver::TKind kind, const std::string& text = {}) const {
        int n = 0;
        for (const auto& r : ui_.Records())
            if (r.Kind == kind && (text.empty() || r.Text == text)) ++n;
        return n;
    }
    bool StoredBool(const std::string& name, bool def) {
        vcl::TRegIniFile ini(fh::SettingsRootKey());
        return ini.ReadBool("PrefixExpert", name, def);
    }

    // Declared before ide_, which is built on it, so the store is destroyed after the IDE.
    vcl::TMemoryRegistryStore store_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
    vcl::TRecordingUIDriver ui_;
    fh::TFHPrefixExpert* expert_ = nullptr;
    std::string dir_;
    headless::TModule* main_ = nullptr;
    headless::TModule* about_ = nullptr;
    headless::TFormEditor* form_ = nullptr;
    bool finalized_ = false;
};

}  // namespace prefixtest
