// Probe experts: action, plain and enhancement experts built on the framework's base
// classes that record what happens to them (created, destroyed, executed, switched,
// configured, saved) as lines appended to the file named by FH_TESTKIT_LOG. FH_TESTKIT_FAIL=load makes the probe
// with section "ProbeTwo" fail in LoadSettings.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/FHExpert.h"
#include "platform/ActnList.h"
#include "platform/Forms.h"
#include "platform/Registry.h"
#include "platform/StdCtrls.h"

namespace probes {

// Opens, appends and closes for each line, so lines stay in the order of the events and are in the
// file even if the process ends abruptly later. Without the variable, or when the file cannot be
// opened, the line is silently dropped.
inline void Note(const std::string& line) {
    const char* path = std::getenv("FH_TESTKIT_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// The variable holds one stage name, compared whole and case-sensitively. Unset means no failure;
// the null test must come first because strcmp may not be given null.
inline bool FailAt(const char* stage) {
    const char* v = std::getenv("FH_TESTKIT_FAIL");
    return v && std::strcmp(v, stage) == 0;
}

class TProbeExpert : public fh::TCustomFHExpert {
public:
    // The arguments are moved into the members first, so the body has to use name_ and section_;
    // the parameters no longer hold their text by then.
    TProbeExpert(std::string name, std::string section, const std::string& actionName, std::string icon)
        : name_(std::move(name)), section_(std::move(section)), icon_(std::move(icon)) {
        FAction->SetName(actionName);
        FAction->SetCaption(name_);
        FAction->SetHint(name_ + " hint");
        FAction->OnExecute = rtl::TNotifyEvent::Bind<&TProbeExpert::Run>(this);
        Note("create " + section_);
    }
    ~TProbeExpert() override { Note("destroy " + section_); }

    std::string GetSectionName() override { return section_; }
    // Built from the section, not the name: the probes ProbeOne and ProbeOneCopy share a display
    // name but have different IDs.
    std::string GetIDString() override { return "Fernhold." + section_; }
    std::string GetName() override { return name_; }
    std::string GetIconName() override { return icon_; }
    void LoadSettings() override {
        // Thrown before the inherited load, so a failing probe has read none of its settings. The
        // other sections load normally.
        if (section_ == "ProbeTwo" && FailAt("load")) throw rtl::Exception("probe settings unreadable");
        fh::TCustomFHExpert::LoadSettings();
    }

private:
    void Run(rtl::TObject*) { Note("execute " + section_); }

    std::string name_, section_, icon_;
};

// An enhancement with a settings page: one check box for its "Setting", read back by
// SaveSettings from the page while the page exists.
class TProbeEnhExpert : public fh::TCustomFHEnhExpert {
public:
    // Every parameter has a default, so the probe can be registered without arguments. The section
    // also forms the ID and the check box's name.
    explicit TProbeEnhExpert(std::string section = "ProbeEnh", std::string name = "Probe Enhancement",
                             std::string caption = "Probe")
        : section_(std::move(section)), name_(std::move(name)), caption_(std::move(caption)) {
        Note("create " + section_);
    }
    ~TProbeEnhExpert() override { Note("destroy " + section_); }
    std::string GetSectionName() override { return section_; }
    std::string GetIDString() override { return "Fernhold." + section_; }
    std::string GetName() override { return name_; }
    void SetActive(bool value) override {
        // The inherited change comes first; if it throws, no line is logged for a switch that did
        // not complete.
        fh::TCustomFHEnhExpert::SetActive(value);
        Note("active " + section_ + (value ? " 1" : " 0"));
    }
    void LoadSettings() override {
        fh::TCustomFHEnhExpert::LoadSettings();
        // A value that was never saved reads as false.
        setting_ = vcl::TRegIniFile(fh::SettingsRootKey()).ReadBool(section_, "Setting", false);
    }
    void SaveSettings() override {
        fh::TCustomFHEnhExpert::SaveSettings();
        vcl::TCustomForm* page = ConfigForm();
        // The box is found by the name CreateConfigForm gave it, for example ckbProbeEnh. The
        // result is cast and used unchecked, so the two names must be changed together.
        if (page) setting_ = static_cast<vcl::TCheckBox*>(page->FindComponent("ckb" + section_))->Checked();
        // Written with or without a page; without one, the value last loaded or saved is stored
        // again.
        vcl::TRegIniFile(fh::SettingsRootKey()).WriteBool(section_, "Setting", setting_);
        Note("save " + section_ + (page ? " from its page" : " without a page"));
    }
    vcl::TCustomForm* CreateConfigForm(rtl::TComponent* owner) override {
        auto* page = new vcl::TForm(owner);
        page->SetCaption(caption_ + " page");
        auto* box = new vcl::TCheckBox(page);
        box->SetName("ckb" + section_);
        box->SetCaption(caption_ + " setting");
        box->SetChecked(setting_);
        box->SetParent(page);
        // Makes the page known to ConfigForm, through which SaveSettings finds it. The box is
        // already filled from setting_, so saving an untouched page keeps the value.
        SetConfigForm(page);
        return page;
    }
    void GetConfigCaption(std::string& caption) override { caption = caption_; }
    vcl::TCustomForm* Page() const { return ConfigForm(); }

private:
    std::string section_, name_, caption_;
    bool setting_ = false;
};

// An expert of the experts' list without an action, with a settings dialog of its own.
class TProbePlainExpert : public fh::TCustomFHBaseExpert, public virtual fh::IFHEConfigIntf {
public:
    TProbePlainExpert() { Note("create ProbePlain"); }
    ~TProbePlainExpert() override { Note("destroy ProbePlain"); }
    std::string GetSectionName() override { return "ProbePlain"; }
    std::string GetIDString() override { return "Fernhold.ProbePlain"; }
    std::string GetName() override { return "Probe Plain"; }
    void Configure() override { Note("configure ProbePlain"); }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        // The configuration interface is added by this class, so it is tried first; requests it
        // does not answer go on to the base class.
        return rtl::QueryAs<fh::IFHEConfigIntf>(this, iid, obj) || fh::TCustomFHBaseExpert::GetInterface(iid, obj);
    }
};

}  // namespace probes
