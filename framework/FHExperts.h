// FHExperts: the wizard that the IDE sees, the action manager that puts the add-in into
// the IDE's main menu, and the library's wizard entry and load/unload sequences.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "framework/FHExpert.h"
#include "ide/host/NotifierObject.h"
#include "platform/Events.h"

#include "platform/ActnList.h"

namespace vcl {
class TMenuItem;
class TTimer;
class TAction;
class TBasicAction;
}  // namespace vcl
namespace rtl {
class TStringList;
}

namespace fh {

struct IFHEActionManager : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{9B3FE931-0C34-4206-A313-93782AD55AC5}");
    virtual vcl::TMenuItem* GetMenu() = 0;
    virtual void AddExpertAction(const IPtr<IFHEActionIntf>& expert) = 0;
    virtual void RemoveExpertAction(const IPtr<IFHEActionIntf>& expert) = 0;
    virtual void ShowConfig(rtl::TObject* sender) = 0;
    virtual void ShowAboutMessage() = 0;
};

struct IFHEActionManagerEx : virtual IFHEActionManager {
    static constexpr TGUID IID = TGUID::Parse("{631B389B-D8AC-4FDA-9747-D8D972240BAB}");
};

// Builds the "Fernhold" menu, turns each action expert's action into an item of it and
// keeps the experts' shortcuts: the recorded shortcut is written back onto each action
// every 10000 ms and whenever the menu is opened.
class TFHActionManager : public rtl::TInterfacedObject, public virtual IFHEActionManagerEx {
    FH_CLASSINFO(TFHActionManager, rtl::TInterfacedObject)
public:
    TFHActionManager();
    ~TFHActionManager() override;

    vcl::TMenuItem* GetMenu() override { return FMenu; }
    void AddExpertAction(const IPtr<IFHEActionIntf>& expert) override;
    void RemoveExpertAction(const IPtr<IFHEActionIntf>& expert) override;
    void ShowConfig(rtl::TObject* sender) override;
    void ShowAboutMessage() override;

    // Records a new shortcut for the action of that name; raises when none is recorded.
    void UpdateShortCut(const std::string& actionName, uint16_t shortCut);
    // Raises what UpdateShortCut raises for that name, changing nothing.
    void CheckShortCut(const std::string& actionName) const;
    void ApplyShortCuts(rtl::TObject* sender);
    // The recorded "name=code" lines, in the order the actions were added.
    const rtl::TStringList& ShortCuts() const { return *FShortCuts; }

    vcl::TAction* CreateAction(const std::string& name, const std::string& caption, rtl::TNotifyEvent onUpdate,
                               vcl::THintEvent onHint, rtl::TNotifyEvent onExecute, bool visible, uint16_t shortCut,
                               int imageIndex, const std::string& hint, int helpContext, bool enabled, bool checked);
    void InsertActionItem(vcl::TMenuItem* parent, vcl::TBasicAction* action, int position);

protected:
    bool GetInterface(const TGUID& iid, void** obj) override;

private:
    void HelpContentsExecute(rtl::TObject* sender);
    void HomePageExecute(rtl::TObject* sender);
    void AboutExecute(rtl::TObject* sender);
    void Release() noexcept;  // stops the timer, unlinks the framework actions, frees the menu

    vcl::TMenuItem* FMenu = nullptr;
    vcl::TMenuItem* FHelpMenu = nullptr;
    std::unique_ptr<vcl::TTimer> FTimer;
    std::unique_ptr<rtl::TStringList> FShortCuts;
    std::vector<vcl::TAction*> FFrameworkActions;   // owned by the IDE main window
    std::unique_ptr<rtl::TComponent> FActionGuard;  // told when a framework action goes
};

// The wizard: builds the menu through its action manager and loads every expert.
class TFHExperts : public ota::TNotifierObject, public virtual ota::IOTAWizard {
    FH_CLASSINFO(TFHExperts, ota::TNotifierObject)
public:
    TFHExperts();
    ~TFHExperts() override;

    std::string GetIDString() override { return "moorfield.FHExperts"; }
    std::string GetName() override { return "FHExperts"; }
    ota::TWizardState GetState() override { return ota::wsEnabled; }
    void Execute() override {}

    int ExpertCount() const;
    IPtr<IInterface> GetExpert(int index) const;  // EListError outside the list
    int EnhExpertCount() const;
    IPtr<IInterface> GetEnhExpert(int index) const;
    TFHActionManager* Manager() const { return FManager.get(); }

protected:
    bool GetInterface(const TGUID& iid, void** obj) override;

private:
    IPtr<TFHActionManager> FManager;
};

// The wizard object while the wizard runs; nullptr before and after.
extern TFHExperts* GlobalExperts;

// One unit of the library: its start-up and its shut-down, run in table order at
// start and in reverse order at unload.
struct TUnitEntry {
    const char* Name;
    void (*Initialization)();
    void (*Finalization)();
};

// The wizard entry: stores the services object, runs the unit start-ups of `units`,
// creates the wizard and adds it to the IDE. A failure anywhere undoes what was done
// (wizard, menu, timer, started units), shows the message and answers false; no
// exception leaves it.
bool InitWizard(ota::IBorlandIDEServices* services, std::span<const TUnitEntry> units,
                ota::TWizardTerminateProc* terminate) noexcept;
// Runs the shut-downs of the units that were started, in reverse order, once; called
// when the library is unloaded. Never raises.
void FinalizeUnits() noexcept;

}  // namespace fh
