// Probe experts: action and enhancement experts built on the framework's base classes
// that record what happens to them (created, destroyed, executed, switched) as lines
// appended to the file named by FH_TESTKIT_LOG. FH_TESTKIT_FAIL=load makes the probe
// with section "ProbeTwo" fail in LoadSettings.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/FHExpert.h"
#include "platform/ActnList.h"

namespace probes {

inline void Note(const std::string& line) {
    const char* path = std::getenv("FH_TESTKIT_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

inline bool FailAt(const char* stage) {
    const char* v = std::getenv("FH_TESTKIT_FAIL");
    return v && std::strcmp(v, stage) == 0;
}

class TProbeExpert : public fh::TCustomFHExpert {
public:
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
    std::string GetIDString() override { return "Fernhold." + section_; }
    std::string GetName() override { return name_; }
    std::string GetIconName() override { return icon_; }
    void LoadSettings() override {
        if (section_ == "ProbeTwo" && FailAt("load")) throw rtl::Exception("probe settings unreadable");
        fh::TCustomFHExpert::LoadSettings();
    }

private:
    void Run(rtl::TObject*) { Note("execute " + section_); }

    std::string name_, section_, icon_;
};

class TProbeEnhExpert : public fh::TCustomFHEnhExpert {
public:
    TProbeEnhExpert() { Note("create ProbeEnh"); }
    ~TProbeEnhExpert() override { Note("destroy ProbeEnh"); }
    std::string GetSectionName() override { return "ProbeEnh"; }
    std::string GetIDString() override { return "Fernhold.ProbeEnh"; }
    std::string GetName() override { return "Probe Enhancement"; }
    void SetActive(bool value) override {
        fh::TCustomFHEnhExpert::SetActive(value);
        Note(std::string("active ProbeEnh ") + (value ? "1" : "0"));
    }
    vcl::TCustomForm* CreateConfigForm(rtl::TComponent*) override { return nullptr; }
    void GetConfigCaption(std::string& caption) override { caption = "Probe"; }
};

}  // namespace probes
