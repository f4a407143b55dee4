/*
 * Keeps the notifiers and wizards that add-ins register and resolves their interface queries. A
 * registration's index is its slot in a vector; removal empties the slot without closing the gap,
 * so the other indices stay valid. Queries go first to the interfaces implemented here, then to
 * the services passed to AddService, then to the base class.
 */
#include "headless/IDEServices.h"

#include "headless/HeadlessIDE.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/ImgList.h"
#include "platform/Menus.h"

namespace headless {

TIDEServices::TIDEServices(THeadlessIDE& ide) : ide_(ide) { environment_.emplace("AutoSaveDesktop", "0"); }

int TIDEServices::AddNotifier(const rtl::IPtr<ota::IOTAIDENotifier>& notifier) {
    if (!notifier) return -1;
    notifiers_.push_back(notifier);
    // Slots are not reused: after adding 0, 1 and 2 and removing 1, the next notifier gets 3.
    return static_cast<int>(notifiers_.size()) - 1;
}

void TIDEServices::RemoveNotifier(int index) {
    // A second removal, or the -1 handed out for a null notifier, ends here without effect.
    if (index < 0 || index >= static_cast<int>(notifiers_.size()) || !notifiers_[index]) return;
    // The local reference keeps the notifier alive through Destroyed after its slot is cleared.
    rtl::IPtr<ota::IOTAIDENotifier> notifier = std::move(notifiers_[index]);
    notifiers_[index] = nullptr;
    notifier->Destroyed();
}

std::string TIDEServices::GetBaseRegistryKey() { return THeadlessIDE::BaseRegistryKey; }

std::string TIDEServices::GetEnvironmentOption(const std::string& name) {
    auto it = environment_.find(name);
    // An unknown option reads as an empty string, just like one set to empty.
    return it == environment_.end() ? std::string() : it->second;
}

void TIDEServices::SetEnvironmentOption(const std::string& name, const std::string& value) {
    environment_[name] = value;
}

int TIDEServices::AddWizard(const rtl::IPtr<ota::IOTAWizard>& wizard) {
    if (!wizard) return -1;
    wizards_.push_back(wizard);
    return static_cast<int>(wizards_.size()) - 1;
}

void TIDEServices::RemoveWizard(int index) {
    if (index < 0 || index >= static_cast<int>(wizards_.size()) || !wizards_[index]) return;
    // The slot is emptied before the wizard hears of it, so a wizard that removes
    // itself again from its Destroyed finds nothing.
    rtl::IPtr<ota::IOTAWizard> wizard = std::move(wizards_[index]);
    wizards_[index] = nullptr;
    wizard->Destroyed();
}

void TIDEServices::ReleaseWizards() {
    // RemoveWizard skips slots that are already empty, and the vector keeps its size, so old
    // indices are not handed out again.
    for (int i = static_cast<int>(wizards_.size()) - 1; i >= 0; --i) RemoveWizard(i);
}

vcl::TMainMenu* TIDEServices::GetMainMenu() { return &ide_.MainMenu(); }
vcl::TCustomActionList* TIDEServices::GetActionList() { return &ide_.ActionList(); }
vcl::TCustomImageList* TIDEServices::GetImageList() { return &ide_.ImageList(); }
vcl::TToolBar* TIDEServices::GetToolBar(const std::string& name) { return ide_.ToolBar(name); }

void TIDEServices::AddService(const rtl::TGUID& iid, const rtl::IPtr<rtl::IInterface>& service) {
    // When an interface is added twice, the earlier entry answers, because GetInterface scans in
    // order.
    services_.emplace_back(iid, service);
}

std::vector<rtl::IPtr<ota::IOTAIDENotifier>> TIDEServices::Notifiers() const {
    // The copy holds its own references, so a caller can loop over it while notifiers are removed.
    // Positions are not removal indices: with slot 0 empty, slot 1 comes out at position 0.
    std::vector<rtl::IPtr<ota::IOTAIDENotifier>> live;
    for (const auto& n : notifiers_)
        if (n) live.push_back(n);
    return live;
}

std::vector<rtl::IPtr<ota::IOTAWizard>> TIDEServices::Wizards() const {
    std::vector<rtl::IPtr<ota::IOTAWizard>> live;
    for (const auto& w : wizards_)
        if (w) live.push_back(w);
    return live;
}

bool TIDEServices::GetInterface(const rtl::TGUID& iid, void** obj) {
    if (rtl::QueryAs<ota::IBorlandIDEServices, ota::IOTAServices, ota::IOTAWizardServices, ota::INTAServices>(this, iid,
                                                                                                              obj))
        return true;
    // The first entry for the interface decides: if its query fails, the base class is not tried.
    for (const auto& [serviceIid, service] : services_)
        if (serviceIid == iid) return service->QueryInterface(iid, obj) == rtl::S_OK;
    return rtl::TInterfacedObject::GetInterface(iid, obj);
}

}  // namespace headless
