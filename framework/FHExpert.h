// FHExpert: the expert model. The interfaces through which the framework talks to any
// expert, the three expert base classes, the expert lists and their registration.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/FHSettings.h"
#include "framework/FHUILib.h"
#include "ide/host/NotifierObject.h"
#include "platform/Classes.h"
#include "platform/System.h"

namespace vcl {
class TAction;
class TRegistry;
class TIcon;
class TCustomForm;
}  // namespace vcl
namespace rtl {
class TInterfaceList;
}

namespace fh {

using rtl::IInterface;
using rtl::IPtr;
using rtl::TGUID;

// Every expert has it; the framework asks for it to load, save and list an expert.
struct IFHEWizard : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{49008F3D-7DB4-4585-858E-70608A680B36}");
    virtual bool GetActive() = 0;
    virtual void SetActive(bool value) = 0;
    virtual std::string GetIDString() = 0;
    virtual std::string GetName() = 0;
    virtual void LoadSettings() = 0;
    virtual void SaveSettings() = 0;
};

// Marks an action expert: one IDE action, shown as an item of the add-in's menu.
struct IFHEActionIntf : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{02D9AFC2-B699-4EE2-B5EA-5C665B810520}");
    virtual void SetAction(vcl::TAction* action) = 0;
    virtual vcl::TAction* GetAction() = 0;
    // True and the loaded menu icon (the caller owns it) when the expert has one.
    virtual bool GetIcon(std::unique_ptr<vcl::TIcon>& icon) = 0;
};

// Every IDE-enhancement expert has it: its settings page in the configuration dialog.
struct IFHEIDEEnhConfigIntf : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{585BBFD1-29A5-4209-891C-F3E006BDEA1D}");
    virtual vcl::TCustomForm* CreateConfigForm(rtl::TComponent* owner) = 0;
    virtual void GetConfigCaption(std::string& caption) = 0;
};

// Experts with a settings dialog of their own.
struct IFHEConfigIntf : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{C3B8A31D-BF0C-4AE1-A450-FA93CE082BC7}");
    virtual void Configure() = 0;
};

// The registry root of the add-in's settings: the IDE's base key + "\Fernhold\".
std::string SettingsRootKey();

// Reads one section of the settings (below SettingsRootKey()) as the add-in uses them,
// writing nothing, so that a store that cannot be written still loads. A value that is
// absent gives its default; a value the add-in cannot use (another type, no number, out
// of range, no prefix) gives its default too and is reported, section and value named.
class TSettingsReader {
public:
    explicit TSettingsReader(std::string section);
    ~TSettingsReader();
    TSettingsReader(const TSettingsReader&) = delete;
    TSettingsReader& operator=(const TSettingsReader&) = delete;

    bool Bool(const TSettingDef& def);
    int32_t Integer(const TSettingDef& def);  // integers and shortcut codes
    std::string String(const TSettingDef& def);
    // The entries of a table section in the store's order (value name, data); an entry
    // the add-in cannot use is left out and reported.
    std::vector<std::pair<std::string, std::string>> Entries(const TSettingDef& entry);

private:
    TSettingValue Read(const TSettingDef& def, const std::string& name);

    std::string section_;
    std::unique_ptr<vcl::TRegistry> registry_;
    bool open_ = false;
};

// Tells the user about a stored setting that cannot be used, through the host's UI
// driver as a warning; while a TSettingProblems exists, the lines wait for it instead.
void ReportSettingProblem(const std::string& line);

// Collects the setting problems reported while it exists (the wizard's loads of every
// expert), so that they are shown as one warning.
class TSettingProblems {
public:
    TSettingProblems();
    ~TSettingProblems();
    TSettingProblems(const TSettingProblems&) = delete;
    TSettingProblems& operator=(const TSettingProblems&) = delete;
    // Shows the lines collected so far (nothing when there are none) and forgets them.
    void Show();

private:
    friend void ReportSettingProblem(const std::string& line);
    std::vector<std::string> lines_;
    TSettingProblems* previous_;
};

// The base of every expert: the "Active" switch and its persistence.
class TCustomFHBaseExpert : public ota::TNotifierObject, public virtual IFHEWizard {
    FH_CLASSINFO(TCustomFHBaseExpert, ota::TNotifierObject)
public:
    TCustomFHBaseExpert();

    virtual std::string GetSectionName() = 0;
    bool GetActive() override { return FActive; }
    void SetActive(bool value) override;
    std::string GetIDString() override = 0;
    std::string GetName() override = 0;
    void LoadSettings() override;
    void SaveSettings() override;

protected:
    bool GetInterface(const TGUID& iid, void** obj) override;
    bool FActive;
};

// The base of action experts: one action owned by the IDE main window, whose
// visibility follows the switch and whose shortcut is stored as "ShortCut".
class TCustomFHExpert : public TCustomFHBaseExpert, public virtual IFHEActionIntf {
    FH_CLASSINFO(TCustomFHExpert, TCustomFHBaseExpert)
public:
    // Raises "Can not Find AppBuilder Class" when the IDE main window is missing.
    TCustomFHExpert();
    ~TCustomFHExpert() override;

    void SetActive(bool value) override;
    void LoadSettings() override;
    void SaveSettings() override;

    void SetAction(vcl::TAction* action) override { FAction = action; }
    vcl::TAction* GetAction() override { return FAction; }
    bool GetIcon(std::unique_ptr<vcl::TIcon>& icon) override;
    virtual std::string GetIconName() { return ""; }

protected:
    bool GetInterface(const TGUID& iid, void** obj) override;
    // The action is owned by the IDE main window; the expert is told if it goes first.
    vcl::TAction* FAction = nullptr;

private:
    class TActionGuard;
    std::unique_ptr<TActionGuard> FActionGuard;
};

// The base of IDE-enhancement experts: a settings page for the configuration dialog.
class TCustomFHEnhExpert : public TCustomFHBaseExpert, public virtual IFHEIDEEnhConfigIntf {
    FH_CLASSINFO(TCustomFHEnhExpert, TCustomFHBaseExpert)
protected:
    bool GetInterface(const TGUID& iid, void** obj) override;
    // The settings form CreateConfigForm made for the dialog that shows it: the dialog
    // frees it, and from then on this is nil (SaveSettings then has no page to read).
    vcl::TCustomForm* ConfigForm() const;
    void SetConfigForm(vcl::TCustomForm* form);

private:
    TComponentRef<vcl::TCustomForm> FConfigForm;
};

// The IDE main window ("AppBuilder" among the application's components); raises
// "Can not Find AppBuilder Class" when there is none.
rtl::TComponent* FindAppBuilder();

// The expert registry. The lists exist from the framework unit's start-up to its
// shut-down and own the experts through counted references, in registration order.
extern rtl::TInterfaceList* FHExpertList;
extern rtl::TInterfaceList* FHEnhExpertList;

// Adds an action expert unless one with the same name (exact, with case) is there.
void RegisterExpert(const IPtr<IInterface>& expert);
// Adds an IDE-enhancement expert (no check for duplicate names).
void RegisterEnhExpert(const IPtr<IInterface>& expert);
// The first registered expert whose GetName equals `name`, or nothing.
bool FindExpert(const std::string& name, IPtr<IFHEWizard>& expert);
// Entry `index`, or nothing outside the list.
bool ExpertAt(int index, IPtr<IFHEWizard>& expert);
bool EnhExpertAt(int index, IPtr<IFHEWizard>& expert);

// Unit start-up and shut-down of the framework unit: the two lists.
void FHExpertInitialization();
void FHExpertFinalization();

}  // namespace fh
