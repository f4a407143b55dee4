// The IDE's open tools interface as the add-in sees it: every host operation the add-in
// relies on, as abstract interfaces in the IDE's style. Each derives (virtually) from
// rtl::IInterface, carries its identifier as IID and lists its operations in slot order.
// The headless IDE implements them; the add-in reaches the IDE only through them and
// through the IDE's own components found by name (listed at the end).
//
// Rules that hold for every interface here:
// - An operation that hands out an interface hands out one counted reference, which the
//   caller owns; nil means the IDE lawfully lacks the thing (each interface says when).
// - An indexed operation (GetX(i) beside a count) raises rtl::EListError for an index
//   outside 0 .. count - 1.
// - Add...Notifier / AddWizard return the index that the matching Remove takes, or -1
//   when the IDE refuses; the IDE keeps its reference until then (Notifiers.h). Removing
//   an index that is not registered does nothing.
// - File names are full paths as the IDE reports them; comparisons of file names and
//   component names ignore letter case. Texts are 8-bit byte strings.
// - Objects of the class library handed out (menus, action lists, forms, components)
//   belong to the IDE; the add-in never frees them.
#pragma once

#include <cstdint>
#include <string>

#include "ide/host/Editors.h"
#include "ide/host/Forms.h"
#include "ide/host/Modules.h"
#include "ide/host/Notifiers.h"
#include "platform/System.h"

namespace vcl {
class TMainMenu;
class TCustomActionList;
class TCustomImageList;
class TToolBar;
}  // namespace vcl

namespace ota {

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

// The services object the IDE hands to the wizard entry; it is asked for the others by
// interface (rtl::Supports): IOTAServices, INTAServices, IOTAModuleServices,
// IOTAEditorServices, IOTAWizardServices, IOTAPackageServices, IOTADebuggerServices and
// IToolServices. The IDE offers all of them for as long as the library is loaded.
struct IBorlandIDEServices : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{5C3A9E00-7B2D-4F61-9A0E-3D1F6B8C2E41}");
};

// The IDE's general services. The IDE notifiers hear the file and compile notifications
// of Notifiers.h. GetBaseRegistryKey is the IDE's key below the current user's part of the
// registry, without leading or trailing "\" ("Software\Borland\Delphi\5.0"). The
// environment options are read and set by name as text, as project options are
// (IOTAProjectOptions): "AutoSaveDesktop" reads "-1" while the IDE saves project desktops
// when it closes them; a value set takes effect at once.
struct IOTAServices : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{201E96EF-860F-485A-824F-4063D53A9F9E}");
    virtual int AddNotifier(const IPtr<IOTAIDENotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    virtual std::string GetBaseRegistryKey() = 0;
    virtual std::string GetEnvironmentOption(const std::string& name) = 0;
    virtual void SetEnvironmentOption(const std::string& name, const std::string& value) = 0;
};

// The IDE's own class-library objects: the main menu of the main form, its main action
// list, the image list shared by its menus, actions and tool bars (adding an image to it
// gives the index to use), and its tool bars by component name (nil when there is none).
// The first three are never nil while the main form exists.
struct INTAServices : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{802C2AC0-7C79-40D9-AB05-4FCFE1AC7CFA}");
    virtual vcl::TMainMenu* GetMainMenu() = 0;
    virtual vcl::TCustomActionList* GetActionList() = 0;
    virtual vcl::TCustomImageList* GetImageList() = 0;
    virtual vcl::TToolBar* GetToolBar(const std::string& name) = 0;
};

// The editor as a whole. GetTopView is the view in front in the front edit window; nil
// when no source file is shown.
struct IOTAEditorServices : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{7292A01B-FB5F-42B4-9A46-DC3F2E42416B}");
    virtual IPtr<IOTAEditView> GetTopView() = 0;
};

// The installed design-time packages in the IDE's order, and the names of the component
// classes each one registers, in registration order.
struct IOTAPackageServices : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{AC7418FB-E54F-426E-999D-38DF66672093}");
    virtual int GetPackageCount() = 0;
    virtual int GetComponentCount(int packageIndex) = 0;
    virtual std::string GetComponentName(int packageIndex, int componentIndex) = 0;
};

// A breakpoint on a line of a source file (line from 1).
struct IOTASourceBreakpoint : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{159A3F8A-2D8B-4B71-B10E-7706B9BFE628}");
    virtual std::string GetFileName() = 0;
    virtual int32_t GetLineNumber() = 0;
};

// The debugger's source breakpoints, in the order they were set. NewSourceBreakpoint sets
// one on a line of a file (the file need not be open) and gives it; setting one where
// one already is gives the one there.
struct IOTADebuggerServices : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{FA6344B5-6FF2-48FA-87A1-EDA9FEECFA93}");
    virtual int GetSourceBkptCount() = 0;
    virtual IPtr<IOTASourceBreakpoint> GetSourceBkpt(int index) = 0;
    virtual IPtr<IOTASourceBreakpoint> NewSourceBreakpoint(const std::string& fileName, int32_t lineNumber) = 0;
};

// The older tool services. GetCurrentFile is the full name of the file in front: the unit
// while its source page is in front, its form file (".dfm") while the form is; empty when
// no file is open.
struct IToolServices : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{D2626243-0D17-4F28-A432-4CBD01255085}");
    virtual std::string GetCurrentFile() = 0;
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

// Who uses what
// -------------
// Wizard entry and expert registry: IBorlandIDEServices, IOTAWizardServices, IOTAWizard,
//   IOTANotifier (TNotifierObject). Settings store: IOTAServices::GetBaseRegistryKey.
// Action manager and menu: INTAServices (main menu, action list, image list).
// IDE helpers (TOTA, FHOTALib, TFHOTAServices, TFHOTAWizardServices): IOTAModuleServices,
//   IOTAModule, IOTAEditor, IOTASourceEditor, IOTAFormEditor, INTAFormEditor,
//   IFormDesigner, IOTAEditView, IOTAEditReader, IOTAEditWriter, IOTAEditBlock,
//   IOTAEditPosition, IOTAEditActions, IOTAEditorServices, IOTAProject,
//   IOTAProjectGroup, IOTAPackageServices, IOTADebuggerServices, IOTAServices
//   (notifiers, environment options), IToolServices, INTAServices.
// Quoted-string expert: IOTAEditView, IOTAEditBlock, IOTAEditPosition, IOTASourceEditor
//   (block bounds), IToolServices.
// Comment striper: IOTASourceEditor (reader, undoable writer), IOTAEditBlock (clipboard
//   copy), IOTAProject, IOTAModuleInfo (open module), IOTAProjectGroup.
// Run without debugging: IOTAProject, IOTAProjectBuilder, IOTAProjectOptions.
// Prefix expert: IOTAIDENotifier (ofnFileOpened, ofnFileClosing), IOTAModuleNotifier,
//   IOTAFormNotifier, IOTAFormEditor, IOTAComponent, IFormDesigner (UniqueName),
//   IOTAModuleInfo, IOTAPackageServices (installed component classes), IToolServices.
// Property correction: IOTAFormEditor, IOTAComponent (root, owned components, handle),
//   IFormDesigner (Modified), IOTAModuleInfo, IToolServices.
// Editor enhancement: IOTAIDENotifier (ofnFileOpened, ofnFileClosing, desktop load and
//   save), IOTAEditView (edit window form), IOTADebuggerServices, IOTAEditPosition,
//   IOTAEditActions (ClosePage), INTAServices (action list).
// Persistent bookmarks: IOTAEditorNotifier (view inserted), IOTAModuleNotifier
//   (ModuleRenamed), IOTAEditView (bookmarks), IOTAEditPosition, IOTAServices (environment
//   option "AutoSaveDesktop").
// Find declaration / implementation: IOTAEditReader, IOTAEditView (cursor offset),
//   IOTAEditActions (ClassNavigate).
// Object inspector and form editor enhancements: INTAServices (action list),
//   IFormDesigner (selection), IOTAEditActions (ToggleFormUnit), IToolServices.
// Tools toolbar: INTAServices (tool bar by name, action list, image list),
//   IOTAServices::GetBaseRegistryKey (the "Transfer" key).
//
// IDE objects found by name rather than through an interface: among the application's
// components "AppBuilder" (the main form), "SplashScreen" and "EditorActionLists" (its
// "BaseActionList" with "ecNewEditWindow"); on the main form "AlignPalette" (its
// "Panel1" and buttons such as "bnLeft"), "PropertyInspector" (its "LocalPopupMenu"),
// "ViewNewEditorItem", "ViewStandardCommand"; tool bars "StandardToolBar"; actions of the
// main action list such as "EditSelectAllCommand", "ToolsOptionsCommand",
// "EditUndoCommand"; on each edit window form "EditorLocalMenu" (items "EditPasteItem",
// "GotoBookmarks"), "Editor", "TabControl", "Panel4", "ToolBar1"; the environment options
// dialog "TPasEnvironmentDialog" with "cbASDesktop". The registry key
// "Software\Borland\Delphi\5.0\Known IDE Packages" lists package files as value names.
