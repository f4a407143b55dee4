// The IDE's open tools interface as the add-in sees it: every host operation the add-in
// relies on, as abstract interfaces in the IDE's style. Each derives (virtually) from
// rtl::IInterface, carries its identifier as IID and lists its operations in slot order.
// The headless IDE implements them; the add-in reaches the IDE only through them and
// through the IDE's own components found by name.
#pragma once

#include <string>

#include "platform/System.h"

namespace vcl {
class TMainMenu;
class TCustomActionList;
class TCustomImageList;
class TToolBar;
}  // namespace vcl

namespace ota {

using rtl::IInterface;
using rtl::IPtr;
using rtl::TGUID;

// The save, destroy and modify notifications every notifier has.
struct IOTANotifier : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{5C3A9E01-7B2D-4F61-9A0E-3D1F6B8C2E41}");
    virtual void AfterSave() = 0;
    virtual void BeforeSave() = 0;
    virtual void Destroyed() = 0;
    virtual void Modified() = 0;
};

enum TWizardStateFlag : unsigned { wsEnabled = 1u << 0, wsChecked = 1u << 1 };
using TWizardState = unsigned;

// A wizard the IDE holds until it is removed by the index AddWizard returned.
struct IOTAWizard : virtual IOTANotifier {
    static constexpr TGUID IID = TGUID::Parse("{B75C0CE0-EEA6-11D1-9504-00608CCBF153}");
    virtual std::string GetIDString() = 0;
    virtual std::string GetName() = 0;
    virtual TWizardState GetState() = 0;
    virtual void Execute() = 0;
};

struct IOTAWizardServices : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{5C3A9E02-7B2D-4F61-9A0E-3D1F6B8C2E41}");
    // The IDE takes a reference and keeps it until RemoveWizard; the result is the
    // index that RemoveWizard takes, or -1 when the wizard was refused.
    virtual int AddWizard(const IPtr<IOTAWizard>& wizard) = 0;
    virtual void RemoveWizard(int index) = 0;
};

// The services object the IDE hands to the wizard entry; it is asked for the others
// (module services, editor services, wizard services, ...) by interface.
struct IBorlandIDEServices : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{5C3A9E00-7B2D-4F61-9A0E-3D1F6B8C2E41}");
};

// Called by the IDE's wizard entry for each wizard it registers (unused by the add-in).
using TWizardRegisterProc = bool (*)(IOTAWizard* wizard);
// Handed back by the wizard entry; the IDE calls it before it unloads the library.
using TWizardTerminateProc = void (*)();
// The library's only export: INITWIZARD0001.
using TWizardInitProc = bool (*)(IBorlandIDEServices* services, TWizardRegisterProc registerProc,
                                 TWizardTerminateProc* terminate);
inline constexpr const char* WizardEntryPoint = "INITWIZARD0001";

}  // namespace ota
