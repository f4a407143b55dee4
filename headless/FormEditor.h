// The form editor of a unit's form file, as far as the IDE needs it without its form
// designer: the file, its module, bringing the form forward, and the form notifiers.
// The form designer (its own part of the IDE) replaces it through the module services'
// form-editor factory; this one has no components and no designer.
#pragma once

#include <string>

#include "headless/Modules.h"
#include "headless/NotifierList.h"
#include "ide/host/ToolsAPI.h"

namespace headless {

class TModule;

class TFormEditor : public rtl::TInterfacedObject,
                    public virtual ota::IOTAFormEditor,
                    public virtual ota::INTAFormEditor {
    FH_CLASSINFO(TFormEditor, rtl::TInterfacedObject)
public:
    TFormEditor(TModule& module, std::string fileName);

    // IOTAEditor
    std::string GetFileName() override { return fileName_; }
    rtl::IPtr<ota::IOTAModule> GetModule() override;
    void MarkModified() override { modified_ = true; }
    void Show() override;
    // IOTAFormEditor
    rtl::IPtr<ota::IOTAComponent> GetRootComponent() override { return nullptr; }
    rtl::IPtr<ota::IOTAComponent> FindComponent(const std::string&) override { return nullptr; }
    int AddNotifier(const rtl::IPtr<ota::IOTAFormNotifier>& notifier) override { return notifiers_.Add(notifier); }
    void RemoveNotifier(int index) override { notifiers_.Remove(index); }
    // INTAFormEditor
    rtl::IPtr<ota::IFormDesigner> GetFormDesigner() override { return nullptr; }

    bool Modified() const { return modified_; }
    // Ends the editor with its module; its notifiers hear Destroyed.
    void Close();

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    rtl::IPtr<TModule> module_;
    std::string fileName_;
    bool modified_ = false;
    TNotifierList<ota::IOTAFormNotifier> notifiers_;
};

}  // namespace headless
