#include "framework/FHExpert.h"

#include "framework/FHExperts.h"
#include "ide/IDEServices.h"
#include "platform/ActnList.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Registry.h"

namespace fh {

rtl::TInterfaceList* FHExpertList = nullptr;
rtl::TInterfaceList* FHEnhExpertList = nullptr;

namespace {
// "专家必须实现IFHEWizard接口" (an expert must implement the IFHEWizard interface)
constexpr const char* SNotAnExpert = "\xd7\xa8\xbc\xd2\xb1\xd8\xd0\xeb\xca\xb5\xcf\xd6IFHEWizard\xbd\xd3\xbf\xda";
// "IDE增强特性必须实现IFHEIDEEnhConfigIntf接口" (an IDE enhancement must implement it)
constexpr const char* SNotAnEnhancement =
    "IDE\xd4\xf6\xc7\xbf\xcc\xd8\xd0\xd4\xb1\xd8\xd0\xeb\xca\xb5\xcf\xd6IFHEIDEEnhConfigIntf\xbd\xd3\xbf\xda";
// "错误：FHExpertList 为空指针!" (error: FHExpertList is a null pointer)
constexpr const char* SNoExpertList = "\xb4\xed\xce\xf3\xa3\xba" "FHExpertList \xce\xaa\xbf\xd5\xd6\xb8\xd5\xeb!";
}  // namespace

std::string SettingsRootKey() {
    return IDEServices<ota::IOTAServices>()->GetBaseRegistryKey() + "\\Fernhold\\";
}

rtl::TComponent* FindAppBuilder() {
    rtl::TComponent* main = vcl::Application ? vcl::Application->FindComponent("AppBuilder") : nullptr;
    if (!main) throw rtl::Exception("Can not Find AppBuilder Class");
    return main;
}

// ---- TCustomFHBaseExpert ------------------------------------------------------------

TCustomFHBaseExpert::TCustomFHBaseExpert() : FActive(true) {}

void TCustomFHBaseExpert::SetActive(bool value) { FActive = value; }

void TCustomFHBaseExpert::LoadSettings() {
    vcl::TRegIniFile ini(SettingsRootKey());
    SetActive(ini.ReadBool(GetSectionName(), "Active", true));
}

void TCustomFHBaseExpert::SaveSettings() {
    vcl::TRegIniFile ini(SettingsRootKey());
    ini.WriteBool(GetSectionName(), "Active", FActive);
}

bool TCustomFHBaseExpert::GetInterface(const TGUID& iid, void** obj) {
    return rtl::QueryAs<IFHEWizard>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
}

// ---- TCustomFHExpert ----------------------------------------------------------------

// Watches the action for the expert: the action belongs to the IDE main window, which
// may free it while the expert still lives.
class TCustomFHExpert::TActionGuard : public rtl::TComponent {
public:
    explicit TActionGuard(TCustomFHExpert& expert) : rtl::TComponent(nullptr), expert_(expert) {}

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override {
        rtl::TComponent::Notification(component, operation);
        if (operation == rtl::TOperation::opRemove && component == expert_.FAction) expert_.FAction = nullptr;
    }

private:
    TCustomFHExpert& expert_;
};

TCustomFHExpert::TCustomFHExpert() {
    FAction = new vcl::TAction(FindAppBuilder());
    FAction->SetCategory("Fernhold");
    FActionGuard = std::make_unique<TActionGuard>(*this);
    FAction->FreeNotification(FActionGuard.get());
}

TCustomFHExpert::~TCustomFHExpert() {
    // The action goes with the expert (a dropped duplicate, or every expert when the
    // library unloads): left in the IDE main window it would call into a freed expert or
    // an unloaded library, and its name would keep the add-in from loading again.
    if (FAction) {
        vcl::TAction* action = FAction;
        action->RemoveFreeNotification(FActionGuard.get());
        FAction = nullptr;
        delete action;
    }
}

void TCustomFHExpert::SetActive(bool value) {
    TCustomFHBaseExpert::SetActive(value);
    if (FAction) FAction->SetVisible(value);
}

void TCustomFHExpert::LoadSettings() {
    TCustomFHBaseExpert::LoadSettings();
    vcl::TRegIniFile ini(SettingsRootKey());
    // Stored as the unsigned 16-bit code it is (Alt+A is 32833); a value written as a
    // signed 16-bit number by an older build maps to the same code.
    auto code = static_cast<vcl::TShortCut>(ini.ReadInteger(GetSectionName(), "ShortCut", 0));
    if (FAction) FAction->SetShortCut(code);
}

void TCustomFHExpert::SaveSettings() {
    TCustomFHBaseExpert::SaveSettings();
    vcl::TRegIniFile ini(SettingsRootKey());
    ini.WriteInteger(GetSectionName(), "ShortCut", FAction ? static_cast<int>(FAction->ShortCut()) : 0);
}

bool TCustomFHExpert::GetIcon(std::unique_ptr<vcl::TIcon>& icon) {
    icon.reset();
    std::string name = GetIconName();
    if (name.empty()) return false;
    rtl::TResourceStream stream(rtl::HInstance(), name, "IMG");
    auto loaded = std::make_unique<vcl::TIcon>();
    loaded->LoadFromStream(stream);
    icon = std::move(loaded);  // handed out only once it loaded
    return true;
}

bool TCustomFHExpert::GetInterface(const TGUID& iid, void** obj) {
    return rtl::QueryAs<IFHEActionIntf>(this, iid, obj) || TCustomFHBaseExpert::GetInterface(iid, obj);
}

bool TCustomFHEnhExpert::GetInterface(const TGUID& iid, void** obj) {
    return rtl::QueryAs<IFHEIDEEnhConfigIntf>(this, iid, obj) || TCustomFHBaseExpert::GetInterface(iid, obj);
}

// ---- the registry -------------------------------------------------------------------

void RegisterExpert(const IPtr<IInterface>& expert) {
    IPtr<IFHEWizard> wizard;
    if (!rtl::Supports(expert, wizard)) throw rtl::Exception(SNotAnExpert);
    IPtr<IFHEWizard> existing;
    if (FindExpert(wizard->GetName(), existing)) return;
    FHExpertList->Add(expert);
}

void RegisterEnhExpert(const IPtr<IInterface>& expert) {
    if (!rtl::Supports<IFHEWizard>(expert.get())) throw rtl::Exception(SNotAnExpert);
    if (!rtl::Supports<IFHEIDEEnhConfigIntf>(expert.get())) throw rtl::Exception(SNotAnEnhancement);
    FH_ASSERT(FHEnhExpertList != nullptr, SNoExpertList);
    FHEnhExpertList->Add(expert);
}

bool FindExpert(const std::string& name, IPtr<IFHEWizard>& expert) {
    expert = nullptr;
    FH_ASSERT(FHExpertList != nullptr, SNoExpertList);
    for (int i = 0; i < FHExpertList->Count(); ++i) {
        IPtr<IFHEWizard> candidate;
        if (rtl::Supports(FHExpertList->Items(i), candidate) && candidate->GetName() == name) {
            expert = candidate;
            return true;
        }
    }
    return false;
}

static bool EntryAt(rtl::TInterfaceList* list, int index, IPtr<IFHEWizard>& expert) {
    expert = nullptr;
    if (!list || index < 0 || index >= list->Count()) return false;
    return rtl::Supports(list->Items(index), expert);
}

bool ExpertAt(int index, IPtr<IFHEWizard>& expert) { return EntryAt(FHExpertList, index, expert); }
bool EnhExpertAt(int index, IPtr<IFHEWizard>& expert) { return EntryAt(FHEnhExpertList, index, expert); }

void FHExpertInitialization() {
    FHExpertList = new rtl::TInterfaceList();
    FHEnhExpertList = new rtl::TInterfaceList();
}

void FHExpertFinalization() {
    // The enhancement list goes first, then the expert list; each releases its
    // references in list order, destroying every expert whose last reference it was.
    delete FHEnhExpertList;
    FHEnhExpertList = nullptr;
    delete FHExpertList;
    FHExpertList = nullptr;
}

}  // namespace fh
