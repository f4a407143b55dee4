#include "framework/FHExperts.h"

#include <algorithm>

#include "framework/CAbout.h"
#include "framework/FHConfig.h"
#include "framework/HtmlHlp.h"
#include "ide/IDEServices.h"
#include "platform/ActnList.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/ImgList.h"
#include "platform/Menus.h"
#include "platform/Windows.h"

#ifndef FERNHOLD_HOMEPAGE
#define FERNHOLD_HOMEPAGE "https://fernhold.dev/"
#endif

namespace fh {

TFHExperts* GlobalExperts = nullptr;

namespace {

// "无效的Action Name，无法找到对应的ShortCut" (invalid action name, cannot find the shortcut)
constexpr const char* SNoShortCutLine =
    "\xce\xde\xd0\xa7\xb5\xc4"
    "Action Name\xa3\xac\xce\xde\xb7\xa8\xd5\xd2\xb5\xbd\xb6\xd4\xd3\xa6\xb5\xc4ShortCut";
// "无法删除ShortCut" (cannot delete the shortcut)
constexpr const char* SCannotDeleteShortCut = "\xce\xde\xb7\xa8\xc9\xbe\xb3\xfdShortCut";
// "关于..." (About...)
constexpr const char* SAbout = "\xb9\xd8\xd3\xda...";

constexpr int ShortCutInterval = 10000;

std::string ShortCutLine(const std::string& name, uint16_t shortCut) {
    return rtl::Format("%s=%d", {name, static_cast<int>(shortCut)});
}

void ClearHandlers(vcl::TCustomAction* action) {
    action->OnExecute = nullptr;
    action->OnUpdate = nullptr;
    action->OnHint = nullptr;
}

int WizardIndex = -1;
win::HANDLE ExpertsMutex = 0;

std::span<const TUnitEntry> LibraryUnits;
size_t StartedUnits = 0;

}  // namespace

// Told when a component the manager points at goes before the manager does: the IDE
// may free its main window (and with it the framework actions) or its menu bar (and
// with it the "Fernhold" menu) first.
class TManagerGuard : public rtl::TComponent {
public:
    TManagerGuard(vcl::TMenuItem*& menu, std::vector<vcl::TAction*>& actions)
        : rtl::TComponent(nullptr), menu_(menu), actions_(actions) {}

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override {
        rtl::TComponent::Notification(component, operation);
        if (operation != rtl::TOperation::opRemove) return;
        if (component == menu_) menu_ = nullptr;
        actions_.erase(std::remove(actions_.begin(), actions_.end(), component), actions_.end());
    }

private:
    vcl::TMenuItem*& menu_;
    std::vector<vcl::TAction*>& actions_;
};

// ---- TFHActionManager ---------------------------------------------------------------

TFHActionManager::TFHActionManager() {
    FActionGuard = std::make_unique<TManagerGuard>(FMenu, FFrameworkActions);
    try {
        FMenu = new vcl::TMenuItem(nullptr);
        FMenu->FreeNotification(FActionGuard.get());
        FMenu->SetCaption("Fernhold");
        FMenu->SetName("FernholdMenu");
        FMenu->OnClick = rtl::TNotifyEvent::Bind<&TFHActionManager::ApplyShortCuts>(this);

        vcl::TMainMenu* mainMenu = IDEServices<ota::INTAServices>()->GetMainMenu();
        if (!mainMenu) throw rtl::Exception("The IDE has no main menu");
        // Before the last two top-level menus of the IDE.
        mainMenu->Items()->Insert(std::max(0, mainMenu->Items()->Count() - 2), FMenu);

        auto* separator = new vcl::TMenuItem(FMenu);
        separator->SetCaption("-");
        separator->SetName("FHSeparator");
        FMenu->Insert(0, separator);

        auto noEvent = rtl::TNotifyEvent();
        auto noHint = vcl::THintEvent();
        InsertActionItem(
            FMenu,
            CreateAction("FHCONFIG", "Configuration...", noEvent, noHint,
                         rtl::TNotifyEvent::Bind<&TFHActionManager::ShowConfig>(this), true, 0, -1, "", 0, true, false),
            1);

        FHelpMenu = new vcl::TMenuItem(nullptr);
        FHelpMenu->SetCaption("Help...");
        FHelpMenu->SetName("FHHELP");
        FMenu->Insert(2, FHelpMenu);

        auto* separator2 = new vcl::TMenuItem(FHelpMenu);
        separator2->SetCaption("-");
        separator2->SetName("FHSeparator2");
        FHelpMenu->Insert(0, separator2);
        InsertActionItem(FHelpMenu,
                         CreateAction("FHABOUT", "About...", noEvent, noHint,
                                      rtl::TNotifyEvent::Bind<&TFHActionManager::AboutExecute>(this), true, 0, -1, "",
                                      0, true, false),
                         1);
        InsertActionItem(FHelpMenu,
                         CreateAction("FHCONTENTS", "Contents...", noEvent, noHint,
                                      rtl::TNotifyEvent::Bind<&TFHActionManager::HelpContentsExecute>(this), true, 0,
                                      -1, "", 0, true, false),
                         0);
        InsertActionItem(FHelpMenu,
                         CreateAction("FHHOMEPAGE", "HomePage", noEvent, noHint,
                                      rtl::TNotifyEvent::Bind<&TFHActionManager::HomePageExecute>(this), true, 0, -1,
                                      "", 0, true, false),
                         1);

        FTimer = std::make_unique<vcl::TTimer>(nullptr);
        FTimer->SetEnabled(false);
        FTimer->SetInterval(ShortCutInterval);
        FTimer->OnTimer = rtl::TNotifyEvent::Bind<&TFHActionManager::ApplyShortCuts>(this);
        FTimer->SetEnabled(true);

        FShortCuts = std::make_unique<rtl::TStringList>();
    } catch (...) {
        Release();  // undo what was built so far
        throw;
    }
}

TFHActionManager::~TFHActionManager() { Release(); }

void TFHActionManager::Release() noexcept {
    if (FTimer) {
        FTimer->SetEnabled(false);
        FTimer.reset();
    }
    FShortCuts.reset();
    // Freeing the top menu removes it from the menu bar and frees every item below it.
    if (FMenu) {
        vcl::TMenuItem* menu = FMenu;
        menu->RemoveFreeNotification(FActionGuard.get());
        FMenu = nullptr;
        FHelpMenu = nullptr;
        delete menu;
    }
    // The framework actions go with the manager that made them, out of the IDE main
    // window and its action list: left there they would call into a freed manager, and
    // their names would keep the add-in from loading again.
    std::vector<vcl::TAction*> actions;
    actions.swap(FFrameworkActions);
    for (vcl::TAction* action : actions) {
        action->RemoveFreeNotification(FActionGuard.get());
        delete action;
    }
}

vcl::TAction* TFHActionManager::CreateAction(const std::string& name, const std::string& caption,
                                             rtl::TNotifyEvent onUpdate, vcl::THintEvent onHint,
                                             rtl::TNotifyEvent onExecute, bool visible, uint16_t shortCut,
                                             int imageIndex, const std::string& hint, int helpContext, bool enabled,
                                             bool checked) {
    auto* action = new vcl::TAction(FindAppBuilder());
    try {
        action->SetName(name);
        action->SetCaption(caption);
        action->SetChecked(checked);
        action->SetEnabled(enabled);
        action->SetHelpContext(helpContext);
        action->SetHint(hint);
        action->SetImageIndex(imageIndex);
        action->SetShortCut(shortCut);
        action->SetVisible(visible);
        action->OnUpdate = onUpdate;
        action->OnHint = onHint;
        action->OnExecute = onExecute;
        action->SetCategory("Fernhold");
        action->SetActionList(IDEServices<ota::INTAServices>()->GetActionList());
    } catch (...) {
        delete action;
        throw;
    }
    FFrameworkActions.push_back(action);
    action->FreeNotification(FActionGuard.get());
    return action;
}

void TFHActionManager::InsertActionItem(vcl::TMenuItem* parent, vcl::TBasicAction* action, int position) {
    // The item belongs to its action, so it goes when the action goes; its parent lists it.
    auto* item = new vcl::TMenuItem(action);
    try {
        item->SetName(rtl::Format("%sMenuItem", {action->Name()}));
        item->SetAction(action);
        parent->Insert(position, item);
    } catch (...) {
        delete item;
        throw;
    }
}

void TFHActionManager::AddExpertAction(const IPtr<IFHEActionIntf>& expert) {
    int n = FMenu->Count();
    vcl::TAction* action = expert->GetAction();
    if (!action) return;  // its owner, the IDE main window, already freed it
    std::unique_ptr<vcl::TIcon> icon;
    if (expert->GetIcon(icon) && icon)
        action->SetImageIndex(IDEServices<ota::INTAServices>()->GetImageList()->AddIcon(icon.get()));
    InsertActionItem(FMenu, action, n - 3);
    FShortCuts->Add(ShortCutLine(action->Name(), action->ShortCut()));
}

void TFHActionManager::RemoveExpertAction(const IPtr<IFHEActionIntf>& expert) {
    vcl::TAction* action = expert->GetAction();
    if (!action) return;
    ClearHandlers(action);
    // Found by the action's name: its shortcut may have been changed behind our back.
    int index = FShortCuts->IndexOfName(action->Name());
    if (index < 0) throw rtl::Exception(SCannotDeleteShortCut);
    FShortCuts->Delete(index);
}

void TFHActionManager::CheckShortCut(const std::string& actionName) const {
    if (FShortCuts->IndexOfName(actionName) < 0) throw rtl::Exception(SNoShortCutLine);
}

void TFHActionManager::UpdateShortCut(const std::string& actionName, uint16_t shortCut) {
    CheckShortCut(actionName);
    FShortCuts->Put(FShortCuts->IndexOfName(actionName), ShortCutLine(actionName, shortCut));
}

void TFHActionManager::ApplyShortCuts(rtl::TObject*) {
    if (!GlobalExperts || !FShortCuts) return;
    for (int i = 0; i < GlobalExperts->ExpertCount(); ++i) {
        IPtr<IFHEActionIntf> expert;
        if (!rtl::Supports(GlobalExperts->GetExpert(i), expert)) continue;
        vcl::TAction* action = expert->GetAction();
        if (!action) continue;
        // An action that was never added (or was removed) has no line: nothing to apply.
        int index = FShortCuts->IndexOfName(action->Name());
        if (index < 0) continue;
        action->SetShortCut(static_cast<uint16_t>(rtl::StrToInt(FShortCuts->ValueFromIndex(index))));
    }
}

void TFHActionManager::ShowConfig(rtl::TObject*) {
    std::unique_ptr<TFormConfig> dialog(new TFormConfig(vcl::Application));
    dialog->ShowModal();
}

void TFHActionManager::ShowAboutMessage() { vcl::ShowMessage(SAbout); }

void TFHActionManager::HelpContentsExecute(rtl::TObject*) { ShowHelp(1); }

void TFHActionManager::HomePageExecute(rtl::TObject*) {
    win::ShellExecute("open", FERNHOLD_HOMEPAGE, "", "", win::SW_SHOWNORMAL);
}

void TFHActionManager::AboutExecute(rtl::TObject*) { ShowAboutBox(); }

bool TFHActionManager::GetInterface(const TGUID& iid, void** obj) {
    return rtl::QueryAs<IFHEActionManager, IFHEActionManagerEx>(this, iid, obj) ||
           rtl::TInterfacedObject::GetInterface(iid, obj);
}

// ---- TFHExperts ---------------------------------------------------------------------

TFHExperts::TFHExperts() {
    // Kept open for the life of the process; other instances can see that one runs.
    if (!ExpertsMutex) ExpertsMutex = win::CreateMutex("FHExperts.For.Borland.IDE", false);
    FManager = IPtr<TFHActionManager>(new TFHActionManager());
    // A stored value an expert cannot use leaves that setting at its default and the
    // other settings and experts load; the user hears of all such values at once.
    TSettingProblems problems;
    for (int i = 0; i < FHExpertList->Count(); ++i) {
        IPtr<IInterface> entry = FHExpertList->Items(i);
        IPtr<IFHEWizard> wizard;
        if (rtl::Supports(entry, wizard)) wizard->LoadSettings();
        IPtr<IFHEActionIntf> actionExpert;
        if (rtl::Supports(entry, actionExpert)) FManager->AddExpertAction(actionExpert);
    }
    for (int i = 0; i < FHEnhExpertList->Count(); ++i) {
        IPtr<IFHEWizard> wizard;
        if (rtl::Supports(FHEnhExpertList->Items(i), wizard)) wizard->LoadSettings();
    }
    problems.Show();
    GlobalExperts = this;
}

TFHExperts::~TFHExperts() {
    if (GlobalExperts == this) GlobalExperts = nullptr;
    FManager = nullptr;  // stops the timer and takes the whole menu out of the IDE
}

int TFHExperts::ExpertCount() const { return FHExpertList ? FHExpertList->Count() : 0; }
int TFHExperts::EnhExpertCount() const { return FHEnhExpertList ? FHEnhExpertList->Count() : 0; }

IPtr<IInterface> TFHExperts::GetExpert(int index) const {
    if (!FHExpertList || index < 0 || index >= FHExpertList->Count()) throw rtl::EListError::IndexOutOfBounds(index);
    return FHExpertList->Items(index);
}

IPtr<IInterface> TFHExperts::GetEnhExpert(int index) const {
    if (!FHEnhExpertList || index < 0 || index >= FHEnhExpertList->Count())
        throw rtl::EListError::IndexOutOfBounds(index);
    return FHEnhExpertList->Items(index);
}

bool TFHExperts::GetInterface(const TGUID& iid, void** obj) {
    if (rtl::QueryAs<ota::IOTAWizard>(this, iid, obj)) return true;
    // The action-manager interfaces are its manager's.
    if ((iid == IFHEActionManager::IID || iid == IFHEActionManagerEx::IID) && FManager)
        return FManager->QueryInterface(iid, obj) == rtl::S_OK;
    return ota::TNotifierObject::GetInterface(iid, obj);
}

// ---- the wizard entry and the unit table --------------------------------------------

namespace {

void TerminateWizard() {
    try {
        if (WizardIndex >= 0) {
            int index = WizardIndex;
            WizardIndex = -1;
            IDEServices<ota::IOTAWizardServices>()->RemoveWizard(index);
        }
    } catch (...) {
        // The IDE is removing the add-in; there is nobody left to tell.
    }
}

void StartUnits(std::span<const TUnitEntry> units) {
    LibraryUnits = units;
    StartedUnits = 0;
    for (const TUnitEntry& unit : units) {
        if (unit.Initialization) unit.Initialization();
        ++StartedUnits;
    }
}

void ReportFailure(const std::string& message) noexcept {
    try {
        vcl::ShowMessage(message);
    } catch (...) {}
}

}  // namespace

bool InitWizard(ota::IBorlandIDEServices* services, std::span<const TUnitEntry> units,
                ota::TWizardTerminateProc* terminate) noexcept {
    if (terminate) *terminate = nullptr;
    if (!services || StartedUnits > 0 || GlobalExperts) return false;
    // The services come first: the unit start-ups register their IDE notifiers.
    BorlandIDEServices = services;
    IPtr<TFHExperts> wizard;
    try {
        StartUnits(units);
        wizard = IPtr<TFHExperts>(new TFHExperts());
        WizardIndex = IDEServices<ota::IOTAWizardServices>()->AddWizard(IPtr<ota::IOTAWizard>(wizard.get()));
        if (WizardIndex < 0) throw rtl::Exception("The IDE refused the Fernhold wizard");
        if (terminate) *terminate = &TerminateWizard;
        return true;
    } catch (const std::exception& e) {
        wizard = nullptr;  // the menu, its timer and the framework actions' links go with it
        FinalizeUnits();
        ReportFailure(e.what());
    } catch (...) {
        wizard = nullptr;
        FinalizeUnits();
        ReportFailure("Fernhold could not start.");
    }
    return false;
}

void FinalizeUnits() noexcept {
    while (StartedUnits > 0) {
        const TUnitEntry& unit = LibraryUnits[--StartedUnits];
        try {
            if (unit.Finalization) unit.Finalization();
        } catch (...) {
            // A shut-down that fails must not keep the others from running.
        }
    }
    LibraryUnits = {};
    BorlandIDEServices = nullptr;
}

}  // namespace fh
