/*
 * Sets up an IDE's application object, main window, menus, actions and services in one process and
 * runs add-in libraries against them. The constructor builds the window from static tables, then
 * the services, modules and commands; the destructor unloads the add-ins and then takes the rest
 * down in reverse. LoadAddIn wraps a shared library in a TAddInLibrary, which calls its entry
 * point with the services. UnloadAddIns works in stages, because add-in code must stay loaded
 * until its terminate procedure has run and leftover wizards are released. The main form owns the
 * main menu's items, the actions and the tool bars, and FindAction and ToolBar look there by name.
 */
#include "headless/HeadlessIDE.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "headless/IDECommands.h"
#include "headless/designer/FormEditor.h"
#include "headless/designer/Packages.h"
#include "headless/help/HelpViewer.h"
#include "headless/modules/Modules.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/ImgList.h"
#include "platform/Menus.h"
#include "platform/Registry.h"

namespace headless {

namespace {

// The IDE's main menu as it stands before any add-in: top-level menus with their items.
// A caption beginning with ">" is a sub-item of the item above it. Items with an action
// name show an action of the main action list (the IDE's commands), others are plain.
struct TMenuRow {
    // Becomes the menu item's component name. The main form owns these items together with the
    // actions and tool bars, so a name must not occur twice among them.
    const char* Name;
    // "&" marks the access key and a lone "-" makes a separator line. A leading ">" is cut off
    // before the caption is used.
    const char* Caption;
    const char* Action;    // nullptr: a plain item
    const char* ShortCut;  // text form, "" for none
};

// The order of Rows matters: a ">" row goes under the nearest row before it that has no ">", so
// moving a row can move its sub-items to another parent.
struct TTopMenu {
    const char* Name;
    const char* Caption;
    std::vector<TMenuRow> Rows;
};

// Builds the table on the first call and returns the same one afterwards. The rows hold plain
// pointers to string literals, which live as long as the program.
const std::vector<TTopMenu>& StandardMenus() {
    static const std::vector<TTopMenu> menus = {
        {"FileMenu",
         "&File",
         {{"FileNewItem", "&New...", "FileNewCommand", ""},
          {"FileNewApplicationItem", "New Appl&ication", "FileNewApplicationCommand", ""},
          {"FileNewFormItem", "New &Form", "FileNewFormCommand", ""},
          {"FileOpenItem", "&Open...", "FileOpenCommand", "Ctrl+O"},
          {"FileSaveItem", "&Save", "FileSaveCommand", "Ctrl+S"},
          {"FileSaveAsItem", "Save &As...", "FileSaveAsCommand", ""},
          {"FileSaveAllItem", "Sav&e All", "FileSaveAllCommand", "Shift+Ctrl+S"},
          {"FileCloseItem", "&Close", "FileCloseCommand", ""},
          {"FileCloseAllItem", "C&lose All", "FileCloseAllCommand", ""},
          {"FileN1", "-", nullptr, ""},
          {"FileUseUnitItem", "&Use Unit...", "FileUseUnitCommand", "Alt+F11"},
          {"FilePrintItem", "&Print...", "FilePrintCommand", ""},
          {"FileN2", "-", nullptr, ""},
          {"FileExitItem", "E&xit", "FileExitCommand", ""}}},
        {"EditMenu",
         "&Edit",
         {{"EditUndoItem", "&Undo", "EditUndoCommand", "Ctrl+Z"},
          {"EditRedoItem", "&Redo", "EditRedoCommand", "Shift+Ctrl+Z"},
          {"EditN1", "-", nullptr, ""},
          {"EditCutItem", "Cu&t", "EditCutCommand", "Ctrl+X"},
          {"EditCopyItem", "&Copy", "EditCopyCommand", "Ctrl+C"},
          {"EditPasteItem", "&Paste", "EditPasteCommand", "Ctrl+V"},
          {"EditDeleteItem", "&Delete", "EditDeleteCommand", "Ctrl+Del"},
          {"EditSelectAllItem", "Select &All", "EditSelectAllCommand", "Ctrl+A"},
          {"EditN2", "-", nullptr, ""},
          {"EditAlignToGridItem", "Align to &Grid", "EditAlignToGridCommand", ""},
          {"EditAlignItem", "A&lign...", "EditAlignCommand", ""},
          {"EditSizeItem", "Si&ze...", "EditSizeCommand", ""},
          {"EditTabOrderItem", "Tab O&rder...", "EditTabOrderCommand", ""},
          {"EditLockControlsItem", "Lock &Controls", "EditLockControlsCommand", ""}}},
        {"SearchMenu",
         "&Search",
         {{"SearchFindItem", "&Find...", "SearchFindCommand", "Ctrl+F"},
          {"SearchReplaceItem", "&Replace...", "SearchReplaceCommand", "Ctrl+R"},
          {"SearchAgainItem", "&Search Again", "SearchAgainCommand", "F3"},
          {"SearchIncrementalItem", "&Incremental Search", "SearchIncrementalCommand", "Ctrl+E"},
          {"SearchGoToLineItem", "&Go to Line Number...", "SearchGoToLineCommand", "Alt+G"},
          {"SearchBrowseSymbolItem", "Browse Sym&bol...", "SearchBrowseSymbolCommand", ""}}},
        {"ViewsMenu",
         "&View",
         {{"ViewProjectManagerItem", "&Project Manager", "ViewProjectManagerCommand", "Ctrl+Alt+F11"},
          {"ViewObjectInspectorItem", "&Object Inspector", "ViewObjectInspectorCommand", "F11"},
          {"ViewAlignPaletteItem", "&Alignment Palette", "ViewAlignPaletteCommand", ""},
          {"ViewWindowListItem", "&Window List...", "ViewWindowListCommand", "Alt+0"},
          {"ViewN1", "-", nullptr, ""},
          {"ViewToggleFormItem", "Toggle Form/&Unit", "ViewToggleFormCommand", "F12"},
          {"ViewUnitsItem", "U&nits...", "ViewUnitsCommand", "Ctrl+F12"},
          {"ViewFormsItem", "&Forms...", "ViewFormsCommand", "Shift+F12"},
          {"ViewNewEditorItem", "New &Edit Window", nullptr, ""},
          {"ViewN2", "-", nullptr, ""},
          {"ViewToolbarsItem", "Tool&bars", nullptr, ""},
          {"ViewStandardItem", ">&Standard", "ViewStandardCommand", ""},
          {"ViewViewItem", ">&View", "ViewViewCommand", ""},
          {"ViewDebugItem", ">&Debug", "ViewDebugCommand", ""},
          {"ViewCustomItem", ">&Custom", "ViewCustomCommand", ""},
          {"ViewPaletteItem", ">Component &Palette", "ViewPaletteCommand", ""}}},
        {"ProjectMenu",
         "&Project",
         {{"ProjectAddItem", "&Add to Project...", "ProjectAddCommand", "Shift+F11"},
          {"ProjectRemoveItem", "&Remove from Project...", "ProjectRemoveCommand", ""},
          {"ProjectN1", "-", nullptr, ""},
          {"ProjectCompileItem", "&Compile", "ProjectCompileCommand", "Ctrl+F9"},
          {"ProjectBuildItem", "&Build", "ProjectBuildCommand", ""},
          {"ProjectSyntaxItem", "S&yntax Check", "ProjectSyntaxCommand", ""},
          {"ProjectN2", "-", nullptr, ""},
          {"ProjectOptionsItem", "&Options...", "ProjectOptionsCommand", "Shift+Ctrl+F11"}}},
        {"RunMenu",
         "&Run",
         {{"RunRunItem", "&Run", "RunRunCommand", "F9"},
          {"RunParametersItem", "Para&meters...", "RunParametersCommand", ""},
          {"RunN1", "-", nullptr, ""},
          {"RunStepOverItem", "&Step Over", "RunStepOverCommand", "F8"},
          {"RunTraceIntoItem", "&Trace Into", "RunTraceIntoCommand", "F7"},
          {"RunToCursorItem", "Run to &Cursor", "RunToCursorCommand", "F4"},
          {"RunResetItem", "Program R&eset", "RunResetCommand", "Ctrl+F2"},
          {"RunN2", "-", nullptr, ""},
          {"RunAddBreakpointItem", "Add &Breakpoint", "RunAddBreakpointCommand", ""}}},
        {"ComponentMenu",
         "&Component",
         {{"ComponentNewItem", "&New Component...", "ComponentNewCommand", ""},
          {"ComponentInstallItem", "&Install Component...", "ComponentInstallCommand", ""},
          {"ComponentPackagesItem", "Install &Packages...", "ComponentPackagesCommand", ""},
          {"ComponentPaletteItem", "&Configure Palette...", "ComponentPaletteCommand", ""}}},
        {"DatabaseMenu",
         "&Database",
         {{"DatabaseExploreItem", "&Explore", "DatabaseExploreCommand", ""},
          {"DatabaseFormWizardItem", "&Form Wizard...", "DatabaseFormWizardCommand", ""}}},
        {"ToolsMenu",
         "&Tools",
         {{"ToolsOptionsItem", "&Environment Options...", "ToolsOptionsCommand", ""},
          {"ToolsEditorOptionsItem", "Editor &Options...", "ToolsEditorOptionsCommand", ""},
          {"ToolsDebuggerOptionsItem", "&Debugger Options...", "ToolsDebuggerOptionsCommand", ""},
          {"ToolsRepositoryItem", "&Repository...", "ToolsRepositoryCommand", ""},
          {"ToolsN1", "-", nullptr, ""},
          {"ToolsConfigureItem", "&Configure Tools...", "ToolsConfigureCommand", ""}}},
        {"HelpMenu",
         "&Help",
         {{"HelpContentsItem", "&Delphi Help", "HelpContentsCommand", ""},
          {"HelpToolsItem", "Delphi &Tools", "HelpToolsCommand", ""},
          {"HelpN1", "-", nullptr, ""},
          {"HelpAboutItem", "&About...", "HelpAboutCommand", ""}}},
    };
    return menus;
}

// BuildMainWindow makes one bar for each name, and the name is then the key by which ToolBar finds
// it.
const char* const ToolBarNames[] = {"StandardToolBar", "ViewToolBar", "DebugToolBar", "CustomToolBar",
                                    "DesktopToolBar"};

// The local menus of the object inspector and of the form designer (name, caption).
struct TLocalMenuRow {
    const char* Name;
    const char* Caption;
};
// Names need to be unique only within one table: each menu owns its own items, so N1 and N2 can
// appear here and in the designer's rows as well.
const TLocalMenuRow InspectorMenuRows[] = {
    {"ExpandItem", "&Expand"},     {"CollapseItem", "&Collapse"}, {"N1", "-"}, {"StayOnTopItem", "&Stay On Top"},
    {"DockableItem", "&Dockable"}, {"HideItem", "&Hide"},         {"N2", "-"}, {"HelpItem", "&Help"},
};
// DesignerMenuPopup looks up the "Text DFM" row by its caption after filling the menu, so changing
// that caption means changing the lookup too.
const TLocalMenuRow DesignerMenuRows[] = {
    {"AlignToGridItem", "Align To &Grid"},
    {"BringToFrontItem", "Bring To &Front"},
    {"SendToBackItem", "Send To &Back"},
    {"RevertItem", "Revert to &Inherited"},
    {"N1", "-"},
    {"AlignItem", "&Align..."},
    {"SizeItem", "&Size..."},
    {"ScaleItem", "Scal&e..."},
    {"TabOrderItem", "&Tab Order..."},
    {"CreationOrderItem", "&Creation Order..."},
    {"N2", "-"},
    {"AddToRepositoryItem", "Add To &Repository..."},
    {"N3", "-"},
    {"ViewAsTextItem", "&View as Text"},
    {"TextDFMItem", "Text &DFM"},
};

// Appends the rows in table order and does not clear the menu first, so a second call on a filled
// menu would double them. N is deduced from the array, which spares the caller a count. The menu
// is the owner of each item as well as its container.
template <size_t N>
void AddItems(vcl::TPopupMenu& menu, const TLocalMenuRow (&rows)[N]) {
    for (const TLocalMenuRow& row : rows) {
        auto* item = new vcl::TMenuItem(&menu);
        item->SetName(row.Name);
        item->SetCaption(row.Caption);
        menu.Items()->Add(item);
    }
}

// Reads the folder from the running program's own link in /proc, so it does not depend on the
// working directory. If the link can't be read, the result is ".", the current directory.
std::string ExecutableFolder() {
    char buf[PATH_MAX];
    // readlink does not end its text with a zero, so one byte is held back for the terminator
    // written below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path().string();
}

}  // namespace

// ---- TAddInLibrary ------------------------------------------------------------------

TAddInLibrary::TAddInLibrary(std::string path, ota::IBorlandIDEServices* services) : path_(std::move(path)) {
    // RTLD_NOW resolves the library's functions at load time, so a missing one fails here and not
    // in the middle of a later call. RTLD_LOCAL keeps its symbols from being used to resolve
    // libraries loaded later.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror clears its message once it is read, so the pointer is kept and tested instead of
        // calling it twice.
        const char* why = dlerror();
        throw rtl::Exception("Cannot load the add-in " + path_ + ": " + (why ? why : "unknown reason"));
    }
    auto entry = reinterpret_cast<ota::TWizardInitProc>(dlsym(handle_, ota::WizardEntryPoint));
    // The destructor does not run for an object whose constructor throws, so the handle has to be
    // closed by hand here and in the failed start below.
    if (!entry) {
        dlclose(handle_);
        handle_ = nullptr;
        throw rtl::Exception("The library " + path_ + " is not an add-in: it has no " + ota::WizardEntryPoint);
    }
    // Starts as null so that an add-in which sets no terminate procedure is simply unloaded
    // without one.
    ota::TWizardTerminateProc terminate = nullptr;
    bool started = entry(services, nullptr, &terminate);
    if (!started) {
        dlclose(handle_);
        handle_ = nullptr;
        throw rtl::Exception("The add-in " + path_ + " did not start");
    }
    // Stored only after a successful start, so a refused add-in never has its terminate procedure
    // called.
    terminate_ = terminate;
}

TAddInLibrary::~TAddInLibrary() { Unload(); }

// Clears the member before the call, so the procedure runs at most once even if Terminate is
// entered again while it runs. UnloadAddIns relies on this: it calls Terminate first, and the
// destructor calls it again through Unload.
void TAddInLibrary::Terminate() {
    ota::TWizardTerminateProc terminate = terminate_;
    terminate_ = nullptr;
    if (terminate) terminate();
}

// Terminate must come before dlclose, because the procedure it calls lies in the library. A second
// Unload finds both members null and does nothing.
void TAddInLibrary::Unload() {
    Terminate();
    if (handle_) {
        void* handle = handle_;
        handle_ = nullptr;
        dlclose(handle);
    }
}

// ---- THeadlessIDE -------------------------------------------------------------------

THeadlessIDE::THeadlessIDE(vcl::TRegistryStore& store) {
    // Made before everything else and released last in the destructor, so the application,
    // services and modules all live within its lifetime.
    installedStore_ = std::make_unique<vcl::TInstalledRegistryStore>(store);
    RegisterHelpControl();  // add-ins find the IDE's help control by its class id
    application_ = std::make_unique<vcl::TApplication>();
    application_->SetTitle("Delphi 5");
    // Needs application_, which becomes the owner of the main form.
    BuildMainWindow();
    services_ = rtl::IPtr<TIDEServices>(new TIDEServices(*this));
    modules_ = rtl::IPtr<TModuleServices>(new TModuleServices(*this));
    services_->AddService(ota::IOTAPackageServices::IID, rtl::IPtr<rtl::IInterface>(new TPackageServices()));
    // Comes last, when the window with its actions, the services and the modules are already
    // there; the destructor drops it before any of these.
    commands_ = std::make_unique<TIDECommands>(*this);
}

// The add-ins go first, while the services, modules and window they may still use exist. The
// modules are closed explicitly before the pointer is dropped, since clearing a counted pointer
// gives up just this object's reference.
THeadlessIDE::~THeadlessIDE() {
    UnloadAddIns();
    commands_.reset();
    modules_->CloseAll();
    modules_ = nullptr;
    services_ = nullptr;
    application_.reset();  // frees the main window with its menu, actions and tool bars
    installedStore_.reset();
}

void THeadlessIDE::BuildMainWindow() {
    // Owned by the application, and itself the owner of what is built below, so the raw pointers
    // kept in members stay valid until application_ is reset.
    mainForm_ = new vcl::TForm(application_.get());
    mainForm_->SetName("AppBuilder");
    mainForm_->SetCaption("Delphi 5");
    application_->SetMainForm(mainForm_);

    imageList_ = new vcl::TImageList(mainForm_);
    imageList_->SetName("ImageList1");
    actionList_ = new vcl::TActionList(mainForm_);
    actionList_->SetName("ActionList1");
    actionList_->SetImages(imageList_);
    mainMenu_ = new vcl::TMainMenu(mainForm_);
    mainMenu_->SetName("MainMenu1");
    mainMenu_->SetImages(imageList_);
    mainForm_->SetMenu(mainMenu_);

    for (const TTopMenu& top : StandardMenus()) {
        auto* topItem = new vcl::TMenuItem(mainForm_);
        topItem->SetName(top.Name);
        topItem->SetCaption(top.Caption);
        mainMenu_->Items()->Add(topItem);
        // The latest row without ">" in this menu. It is reset for each top-level menu, so a
        // sub-item can't attach to an item of the menu before.
        vcl::TMenuItem* last = nullptr;
        for (const TMenuRow& row : top.Rows) {
            bool child = row.Caption[0] == '>';
            auto* item = new vcl::TMenuItem(mainForm_);
            item->SetName(row.Name);
            // Skips the marker: ">&Standard" becomes "&Standard" and is added under "Tool&bars",
            // the last unmarked row before it.
            std::string caption = child ? row.Caption + 1 : row.Caption;
            // With an action, the caption and shortcut are set on the action and not on the item,
            // and the action is complete before the item is linked to it. A plain item carries
            // both itself.
            if (row.Action) {
                auto* action = new vcl::TAction(mainForm_);
                action->SetName(row.Action);
                action->SetCaption(caption);
                action->SetShortCut(vcl::TextToShortCut(row.ShortCut));
                // The category is the menu's caption without a leading "&", so the actions of
                // "&File" get "File".
                action->SetCategory(top.Caption + (top.Caption[0] == '&' ? 1 : 0));
                action->SetActionList(actionList_);
                item->SetAction(action);
            } else {
                item->SetCaption(caption);
                item->SetShortCut(vcl::TextToShortCut(row.ShortCut));
            }
            (child && last ? last : topItem)->Add(item);
            // Sub-items leave last unchanged, which makes consecutive ">" rows siblings: the five
            // rows after "Tool&bars" all land directly under it.
            if (!child) last = item;
        }
    }

    for (const char* name : ToolBarNames) {
        auto* bar = new vcl::TToolBar(mainForm_);
        bar->SetName(name);
        bar->SetParent(mainForm_);
        bar->SetImages(imageList_);
    }
    BuildLocalMenus();
}

// Makes the inspector form, whose menu is filled once here, and the designer's menu, which stays
// empty until DesignerMenuPopup fills it. Both belong to the main form and go with it.
void THeadlessIDE::BuildLocalMenus() {
    inspector_ = new vcl::TForm(mainForm_);
    inspector_->SetName("PropertyInspector");
    inspector_->SetCaption("Object Inspector");
    auto* inspectorMenu = new vcl::TPopupMenu(inspector_);
    inspectorMenu->SetName("LocalPopupMenu");
    AddItems(*inspectorMenu, InspectorMenuRows);
    inspector_->SetPopupMenu(inspectorMenu);
    designerMenu_ = new vcl::TPopupMenu(mainForm_);
    designerMenu_->OnPopup = rtl::TNotifyEvent::Bind<&THeadlessIDE::DesignerMenuPopup>(this);
}

// Refills the designer's menu, then sets the check mark of "Text DFM" from the form the menu was
// opened over: checked when that form's editor is not binary.
void THeadlessIDE::DesignerMenuPopup(rtl::TObject*) {
    // Made anew for each pop-up, as the designer makes it: what others added last time goes.
    designerMenu_->Items()->Clear();
    AddItems(*designerMenu_, DesignerMenuRows);
    // Without a pop-up component, or with one that is not a control, root stays null; the loop
    // then matches no form and the mark is not set.
    auto* control = dynamic_cast<vcl::TControl*>(designerMenu_->PopupComponent());
    vcl::TCustomForm* root = control ? vcl::GetParentForm(control) : nullptr;
    for (const auto& m : modules_->Modules())
        if (auto* form = dynamic_cast<TFormEditor*>(m->FormEditor().get()); form && root && form->Root() == root)
            designerMenu_->Items()->Find("Text DFM")->SetChecked(!form->Binary());
}

// Looks among the main form's components first, so a main action wins over an editor action of the
// same name. A component that has the name but is no action, such as a menu item, counts as not
// found there and the search goes on. The result is null when neither place has one.
vcl::TBasicAction* THeadlessIDE::FindAction(const std::string& name) const {
    if (auto* action = dynamic_cast<vcl::TBasicAction*>(mainForm_->FindComponent(name))) return action;
    if (rtl::TComponent* editor = application_->FindComponent("EditorActionLists"))
        return dynamic_cast<vcl::TBasicAction*>(editor->FindComponent(name));
    return nullptr;
}

// Returns null for an unknown name and also for a component of another kind, such as "MainMenu1".
vcl::TToolBar* THeadlessIDE::ToolBar(const std::string& name) const {
    return dynamic_cast<vcl::TToolBar*>(mainForm_->FindComponent(name));
}

// The library is loaded and started while its object is constructed, so if that throws, the
// exception reaches the caller and addIns_ is unchanged. The returned reference survives later
// loads, since the list holds pointers, but ends with UnloadAddIns.
TAddInLibrary& THeadlessIDE::LoadAddIn(const std::string& path) {
    addIns_.push_back(std::make_unique<TAddInLibrary>(path, static_cast<ota::IBorlandIDEServices*>(services_.get())));
    return *addIns_.back();
}

// Both passes go from the newest add-in to the oldest. With A loaded before B, B and A terminate,
// leftover wizards are released, then B and A are closed. The Terminate inside each destructor
// finds nothing left to call.
void THeadlessIDE::UnloadAddIns() {
    // The IDE first removes every add-in's wizard, then unloads the libraries.
    for (auto it = addIns_.rbegin(); it != addIns_.rend(); ++it) (*it)->Terminate();
    // A wizard its add-in did not remove must go while the add-in's code is still there.
    services_->ReleaseWizards();
    while (!addIns_.empty()) addIns_.pop_back();
}

// Tries the program's own folder first, then the lib folder beside it, and returns the first file
// that exists.
std::string THeadlessIDE::DefaultAddInPath() {
    namespace fs = std::filesystem;
    fs::path here = ExecutableFolder();
    // lexically_normal folds the ".." by text alone: for a program in /opt/ide/bin, the second
    // candidate comes out under /opt/ide/lib.
    for (fs::path candidate : {here / "libfernhold.so", here / ".." / "lib" / "fernhold" / "libfernhold.so"})
        if (fs::exists(candidate)) return candidate.lexically_normal().string();
    // With neither file present it still returns the first path, so the result is no proof that
    // the file exists; LoadAddIn would then throw with this path in its message.
    return (here / "libfernhold.so").string();
}

}  // namespace headless
