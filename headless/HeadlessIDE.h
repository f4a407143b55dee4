// The headless IDE: a real IDE host without windows. Its main window "AppBuilder" holds
// the main menu, the main action list, the image list and the tool bars; its services
// object is what add-ins receive; it loads add-in libraries and unloads them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "headless/IDEServices.h"

namespace vcl {
class TApplication;
class TForm;
class TMainMenu;
class TPopupMenu;
class TBasicAction;
class TActionList;
class TImageList;
class TToolBar;
class TRegistryStore;
class TInstalledRegistryStore;
}  // namespace vcl

namespace headless {

class TModuleServices;
class TIDECommands;

// An add-in library loaded into the IDE: dlopen, the wizard entry with the services
// object, and at unload the terminate procedure it handed back, then dlclose (which runs
// the library's unit shut-downs).
class TAddInLibrary {
public:
    TAddInLibrary(std::string path, ota::IBorlandIDEServices* services);  // raises with the reason
    ~TAddInLibrary();                                                     // Unload()
    TAddInLibrary(const TAddInLibrary&) = delete;
    TAddInLibrary& operator=(const TAddInLibrary&) = delete;

    const std::string& Path() const { return path_; }
    // The IDE removes the add-in's wizard (the terminate procedure) but keeps the library.
    void Terminate();
    void Unload();

private:
    std::string path_;
    void* handle_ = nullptr;
    ota::TWizardTerminateProc terminate_ = nullptr;
};

class THeadlessIDE {
public:
    static constexpr const char* BaseRegistryKey = "Software\\Borland\\Delphi\\5.0";

    // The settings store is the caller's; the IDE installs it for the process while it runs.
    explicit THeadlessIDE(vcl::TRegistryStore& store);
    ~THeadlessIDE();
    THeadlessIDE(const THeadlessIDE&) = delete;
    THeadlessIDE& operator=(const THeadlessIDE&) = delete;

    vcl::TApplication& Application() const { return *application_; }
    vcl::TForm& MainForm() const { return *mainForm_; }
    vcl::TMainMenu& MainMenu() const { return *mainMenu_; }
    vcl::TActionList& ActionList() const { return *actionList_; }
    vcl::TImageList& ImageList() const { return *imageList_; }
    vcl::TToolBar* ToolBar(const std::string& name) const;  // nullptr when there is none
    TIDEServices& Services() const { return *services_; }
    // Modules, editors, views, projects, breakpoints (headless/modules/Modules.h).
    TModuleServices& Modules() const { return *modules_; }
    // The object inspector: "PropertyInspector" of the main window, whose context menu is
    // its "LocalPopupMenu".
    vcl::TForm& PropertyInspector() const { return *inspector_; }
    // The form designer's local menu, which pops up for the controls of a form open in the
    // designer: unnamed, made anew each time it pops up ("Text DFM" checked for a form
    // kept as text).
    vcl::TPopupMenu& DesignerMenu() const { return *designerMenu_; }
    // An action by name: one of the main window's (the IDE's and the add-ins'), else one of
    // the editor's ("EditorActionLists"); nil for none.
    vcl::TBasicAction* FindAction(const std::string& name) const;

    // Loads an add-in library and calls its wizard entry; raises when it cannot be loaded
    // or its entry answers false (the library is then unloaded again).
    TAddInLibrary& LoadAddIn(const std::string& path);
    // Unloads every add-in, newest first: terminate procedures, then the libraries.
    void UnloadAddIns();
    const std::vector<std::unique_ptr<TAddInLibrary>>& AddIns() const { return addIns_; }

    // The add-in library installed next to the program (bin/libfernhold.so, or
    // ../lib/fernhold/libfernhold.so for an installed tree).
    static std::string DefaultAddInPath();

private:
    void BuildMainWindow();
    void BuildLocalMenus();
    void DesignerMenuPopup(rtl::TObject* sender);

    std::unique_ptr<vcl::TInstalledRegistryStore> installedStore_;
    std::unique_ptr<vcl::TApplication> application_;
    vcl::TForm* mainForm_ = nullptr;  // owned by the application
    vcl::TMainMenu* mainMenu_ = nullptr;
    vcl::TActionList* actionList_ = nullptr;
    vcl::TImageList* imageList_ = nullptr;
    vcl::TForm* inspector_ = nullptr;          // owned by the main window
    vcl::TPopupMenu* designerMenu_ = nullptr;  // owned by the main window
    rtl::IPtr<TIDEServices> services_;
    rtl::IPtr<TModuleServices> modules_;
    std::unique_ptr<TIDECommands> commands_;
    std::vector<std::unique_ptr<TAddInLibrary>> addIns_;
};

}  // namespace headless
