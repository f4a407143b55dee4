// The headless IDE's services object: what the IDE hands to the wizard entry. It offers
// the services itself (notifiers, wizards, registry key, environment options, the main
// window's menu, action list, image list and tool bars) and forwards the others to the
// service objects that the rest of the headless IDE adds (modules, editors, ...).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ide/host/ToolsAPI.h"

namespace vcl {
class TForm;
}

namespace headless {

class THeadlessIDE;

class TIDEServices : public rtl::TInterfacedObject,
                     public virtual ota::IBorlandIDEServices,
                     public virtual ota::IOTAServices,
                     public virtual ota::IOTAWizardServices,
                     public virtual ota::INTAServices {
public:
    explicit TIDEServices(THeadlessIDE& ide);

    // IOTAServices
    int AddNotifier(const rtl::IPtr<ota::IOTAIDENotifier>& notifier) override;
    void RemoveNotifier(int index) override;
    std::string GetBaseRegistryKey() override;
    std::string GetEnvironmentOption(const std::string& name) override;
    void SetEnvironmentOption(const std::string& name, const std::string& value) override;

    // IOTAWizardServices
    int AddWizard(const rtl::IPtr<ota::IOTAWizard>& wizard) override;
    void RemoveWizard(int index) override;

    // INTAServices
    vcl::TMainMenu* GetMainMenu() override;
    vcl::TCustomActionList* GetActionList() override;
    vcl::TCustomImageList* GetImageList() override;
    vcl::TToolBar* GetToolBar(const std::string& name) override;

    // Another service object answers for these interfaces (modules, editors, ...).
    void AddService(const rtl::TGUID& iid, const rtl::IPtr<rtl::IInterface>& service);

    // The IDE's side: its notifiers and wizards as it holds them (empty slots removed).
    std::vector<rtl::IPtr<ota::IOTAIDENotifier>> Notifiers() const;
    std::vector<rtl::IPtr<ota::IOTAWizard>> Wizards() const;
    // Drops every wizard still held (removed without the add-in asking), newest first.
    void ReleaseWizards();

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    THeadlessIDE& ide_;
    std::vector<rtl::IPtr<ota::IOTAIDENotifier>> notifiers_;
    std::vector<rtl::IPtr<ota::IOTAWizard>> wizards_;
    std::map<std::string, std::string> environment_;
    std::vector<std::pair<rtl::TGUID, rtl::IPtr<rtl::IInterface>>> services_;
};

}  // namespace headless
