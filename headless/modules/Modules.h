// The headless IDE's modules: the module services (open modules, the module in front,
// the top view, the file in front), and the module of one open file with its editors.
//
// How the IDE opens things:
// - a project group (".bpg") opens the group, then each of its projects in its order;
// - a project (".dpr", ".dpk", Lazarus's ".lpr") opens the project, then each unit it
//   lists with a file (a unit that cannot be read is left closed; its entry stays in the
//   project); a Lazarus project (".lpi") or package (".lpk") likewise, with the units its
//   file lists (LazarusFiles.h);
// - any other file opens as a unit: its source editor, and a form editor when a ".dfm"
//   (or Lazarus's ".lfm") of the same name lies beside it (found without regard to
//   letter case);
// - every module is announced to the IDE notifiers: ofnFileOpening (which may cancel),
//   then ofnFileOpened once it is among the open modules; then a unit's source gets its
//   page (view) in the first edit window and its editor notifiers hear the view. Project
//   sources and groups get no page until they are shown. After a project or group with
//   a desktop file (".dsk" of the same name) is open, ofnProjectDesktopLoad names it.
// - after opening, the module in front is the file opened, or for a project or group the
//   active project's first unit (the project itself when it lists none).
// Closing a module: ofnFileClosing while it is still open, its views go (editor notifiers
// hear opRemove), its notifiers hear Destroyed, then it leaves the list. Closing a
// project or group announces ofnProjectDesktopSave first when the environment option
// "AutoSaveDesktop" is "-1" (nothing is written). Nothing here ever writes a file except
// Save, SaveModule, SaveAll and a unit's SaveAs, the user's commands, all through
// SaveFiles: a unit and its form are written as one whole (both or neither), and a file
// changed on disk since the IDE read it is overwritten only when the user agrees.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "headless/NotifierList.h"
#include "ide/host/ToolsAPI.h"

namespace headless {

// Writes the files as one whole (rtl::WriteFilesAtomic), each checked against the version
// the IDE read. A file changed on disk since is named in a question through the UI driver
// ("... has been modified outside the IDE ..."; the default answer, and a batch command's,
// is No): Yes writes it all the same, No raises rtl::EWriteError naming the file and
// writes nothing.
void SaveFiles(std::vector<rtl::TFileWrite> files);

class THeadlessIDE;
class TModuleServices;
class TSourceEditor;
class TFormEditor;
class TEditView;
class TEditWindow;
class TProject;
class TProjectGroup;
class TDebuggerServices;

// One open file of the IDE with the editors of its parts.
class TModule : public rtl::TInterfacedObject, public virtual ota::IOTAModule {
    FH_CLASSINFO(TModule, rtl::TInterfacedObject)
public:
    TModule(TModuleServices& services, std::string fileName);
    ~TModule() override;

    // IOTAModule
    std::string GetFileName() override { return fileName_; }
    const std::string& FileName() const { return fileName_; }
    int GetModuleFileCount() override { return static_cast<int>(editors_.size()); }
    rtl::IPtr<ota::IOTAEditor> GetModuleFileEditor(int index) override;
    int AddNotifier(const rtl::IPtr<ota::IOTAModuleNotifier>& notifier) override { return notifiers_.Add(notifier); }
    void RemoveNotifier(int index) override { notifiers_.Remove(index); }

    // The IDE's side.
    TModuleServices& Services() const { return services_; }
    bool IsOpen() const { return open_; }
    // A file of the module; nil stands for a file that could not be loaded.
    void AddFileEditor(const rtl::IPtr<ota::IOTAEditor>& editor) { editors_.push_back(editor); }
    // The first source editor, nil when there is none.
    TSourceEditor* SourceEditor() const;
    // The first form editor, nil when there is none.
    rtl::IPtr<ota::IOTAFormEditor> FormEditor() const;
    TNotifierList<ota::IOTAModuleNotifier>& Notifiers() { return notifiers_; }
    // Any source or form editor with changes not saved.
    bool Modified() const;
    // The IDE's "Save As" of a unit, the user's act. The new name keeps the unit's
    // extension ("Find" and "Find.txt" give "Find.pas") and its base name must be an
    // identifier: it becomes the unit's name. When the new unit file or form file
    // exists, every module notifier is asked CheckOverwrite, and one that answers False
    // (or raises) cancels: nothing is written, nothing changes, the result is false.
    // Otherwise, in this order:
    // - the module notifiers hear BeforeSave;
    // - the form file (when the module has one) is written (atomically) beside the new
    //   unit under the new base name in the form it was read, text or binary (the form
    //   notifiers hear FormSaving first); a form file the designer could not read goes
    //   along as its bytes;
    // - the buffer is written (atomically) under the new name with its header
    //   "unit OldName;" naming the new base (comments skipped; the header's rename is an
    //   undo step of the buffer, which counts as saved);
    // - the module, its source editor and its form editor bear the new names, so the
    //   module services find the module under them only; an open project that lists the
    //   unit follows (TProject::UnitRenamed); the old files stay where they are;
    // - the module notifiers hear AfterSave, then ModuleRenamed with the new unit path
    //   (the module's file name, the name the IDE's file notifications use); a form
    //   notifier that wants to hear it registers with the module as well.
    // The same name again is a plain save of the buffer and the form. Raises
    // rtl::Exception, before anything is written, for a project or group, a closed
    // module, a name that is not an identifier, a file name another open module has, a
    // unit name that an open project listing the unit already gives another unit or
    // itself, and while a writer of the buffer is open; EWriteError when a file cannot
    // be written (a file written before stays, the module keeps its names).
    bool SaveAs(const std::string& newFileName);
    // Ends the module: its editors close, its notifiers hear Destroyed. The module
    // services call it while closing the module.
    virtual void Close();

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    TModuleServices& services_;
    std::string fileName_;
    std::vector<rtl::IPtr<ota::IOTAEditor>> editors_;
    TNotifierList<ota::IOTAModuleNotifier> notifiers_;
    bool open_ = true;
};

// Makes the form editor of a unit's form file (the form designer's part of the IDE).
using TFormEditorFactory =
    std::function<rtl::IPtr<ota::IOTAFormEditor>(TModule& module, const std::string& formFileName)>;

class TModuleServices : public rtl::TInterfacedObject,
                        public virtual ota::IOTAModuleServices,
                        public virtual ota::IOTAEditorServices,
                        public virtual ota::IOTAActionServices,
                        public virtual ota::IToolServices {
    FH_CLASSINFO(TModuleServices, rtl::TInterfacedObject)
public:
    // The registry key of the IDE's own settings, and the compiler command's value.
    static constexpr const char* SettingsKey = "Software\\Borland\\Delphi\\5.0\\Headless";
    static constexpr const char* CompilerValue = "Compiler";
    // The compiler command when the setting is absent. $(OUTPUTDIR), $(PROGRAM) and
    // $(PROJECT) stand for the output folder, the program file and the project file;
    // they are put in after the command is split into arguments.
    static constexpr const char* DefaultCompiler = "fpc -Mdelphi -FE$(OUTPUTDIR) -o$(PROGRAM) $(PROJECT)";
    static constexpr const char* KnownPackagesKey = "Software\\Borland\\Delphi\\5.0\\Known IDE Packages";
    static constexpr int DefaultViewHeight = 40;

    explicit TModuleServices(THeadlessIDE& ide);
    ~TModuleServices() override;

    // IOTAModuleServices
    rtl::IPtr<ota::IOTAModule> CurrentModule() override;
    rtl::IPtr<ota::IOTAModule> FindModule(const std::string& fileName) override;
    int GetModuleCount() override { return static_cast<int>(modules_.size()); }
    rtl::IPtr<ota::IOTAModule> GetModule(int index) override;
    // IOTAEditorServices
    rtl::IPtr<ota::IOTAEditView> GetTopView() override;
    // IToolServices
    std::string GetCurrentFile() override;
    // IOTAActionServices: Open, with its errors answered false.
    bool OpenFile(const std::string& fileName) override;

    // ---- the IDE's commands --------------------------------------------------------
    // Opens a project group, project, package or any file (see above) and answers its
    // module; an open file answers its module again. Raises rtl::Exception for a file
    // that cannot be read and EProjectFileError for a malformed project file; nil when an
    // IDE notifier cancelled the opening.
    rtl::IPtr<TModule> Open(const std::string& fileName);
    // Opens a unit as a project's entry names it (`formName` from the project source:
    // a missing form file then leaves its file editor nil). Nil when it cannot be read.
    rtl::IPtr<TModule> OpenUnit(const std::string& fileName, const std::string& formName = {});
    // Closes a module without saving (a project group closes its projects first, a
    // project does not close its units). False when it was not open.
    bool Close(const rtl::IPtr<ota::IOTAModule>& module);
    // Closes every module, newest first, without saving.
    void CloseAll();
    // Writes the buffer to its file, together with its module's form when the form has
    // changes (the form notifiers hear FormSaving first), as one whole (SaveFiles); the
    // module notifiers hear BeforeSave and AfterSave around it.
    void Save(const rtl::IPtr<ota::IOTASourceEditor>& editor);
    // Writes the module's unit and form, those with changes, as one whole in the same way;
    // the files written, none when nothing had changes.
    std::vector<std::string> SaveModule(TModule& module);
    // Saves every module that has changes.
    void SaveAll();
    // The IDE's saving of the project desktop: the desktop file (".dsk" beside it) of the
    // project group, else of the active project, is announced to the IDE notifiers
    // (ofnProjectDesktopSave), which write their parts of it; false when no project is
    // open. The IDE's own sections of the file are not written here.
    bool SaveDesktop();
    // Brings a module forward: its source page, or its form when `form` is set.
    void ShowModule(TModule& module, bool form = false);
    // Whether the module in front shows its form rather than its unit.
    bool FormInFront() const { return formInFront_; }
    // Opens a new edit window on the top view's file (the IDE's "New Edit Window").
    TEditWindow* NewEditWindow();

    THeadlessIDE& IDE() const { return ide_; }
    const std::vector<rtl::IPtr<TModule>>& Modules() const { return modules_; }
    TModule* Find(const std::string& fileName) const;
    rtl::IPtr<TProjectGroup> ProjectGroup() const;
    // The group's active project, else the only open project; nil otherwise.
    rtl::IPtr<TProject> ActiveProject() const;
    TDebuggerServices& Debugger() const { return *debugger_; }

    // Edit windows, the first one made on first need.
    const std::vector<std::unique_ptr<TEditWindow>>& EditWindows() const { return windows_; }
    TEditWindow& FrontEditWindow();
    // The height in lines of every view (the default is 40).
    int ViewHeight() const { return viewHeight_; }
    void SetViewHeight(int lines) { viewHeight_ = lines < 1 ? 1 : lines; }

    void SetFormEditorFactory(TFormEditorFactory factory) { formEditorFactory_ = std::move(factory); }
    // The compiler command line: the IDE's setting, or DefaultCompiler.
    std::string CompilerCommand() const;

    // ---- for the IDE's own objects ---------------------------------------------------
    void NotifyFile(ota::TOTAFileNotification code, const std::string& fileName, bool& cancel);
    void NotifyFile(ota::TOTAFileNotification code, const std::string& fileName);
    bool NotifyBeforeCompile(const rtl::IPtr<ota::IOTAProject>& project);  // false: cancelled
    void NotifyAfterCompile(bool succeeded);
    // A page for the editor in the window (made when it has none there; editor notifiers
    // hear the new view), brought to the window's front.
    TEditView* ShowPage(TSourceEditor& editor, TEditWindow& window);
    void ViewClosing(TEditView& view);
    // The page closes as the user closes it (a unit's module closes; a project source
    // only loses the page). A changed file is offered for saving first; false when the
    // user cancelled.
    bool ClosePage(TEditView& view);
    void ToggleFormUnit();

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    friend class TModule;
    // The open modules by the upper-case names of their files and their editors' files,
    // so that finding a module costs the same among ten thousand as among ten.
    void Index(TModule& module);
    void Unindex(TModule& module);
    rtl::IPtr<TModule> OpenModule(const std::string& fullName, const std::string& formName, bool show);
    // A Lazarus project (".lpi": its main source is the project's, its units, their forms,
    // the units its search path gives) or package (".lpk"), opened with its units.
    rtl::IPtr<TProject> OpenLazarusProject(const std::string& fullName, const std::string& bytes);
    rtl::IPtr<TModule> Register(const rtl::IPtr<TModule>& module);
    void OpenedUnit(TModule& module);
    void FrontAfterClose();
    void WriteKnownPackages();
    std::string DesktopFile(const std::string& projectFile) const;
    bool AutoSaveDesktop() const;
    // Save and SaveModule: the source (nil: none) and the form (nil: none) as one whole.
    std::vector<std::string> SaveParts(TModule* module, TSourceEditor* source, TFormEditor* form);
    // The IDE's "New Edit Window" command (main menu "ViewNewEditorItem" and the editor
    // action "ecNewEditWindow" of "EditorActionLists").
    void NewEditWindowClick(rtl::TObject* sender);
    void InstallEditorCommands();
    void RemoveEditorCommands();

    THeadlessIDE& ide_;
    std::vector<rtl::IPtr<TModule>> modules_;
    std::unordered_multimap<std::string, TModule*> index_;
    std::unordered_map<TModule*, std::pair<uint64_t, std::vector<std::string>>> indexed_;  // order, names
    uint64_t opened_ = 0;
    TModule* current_ = nullptr;
    bool formInFront_ = false;
    std::vector<std::unique_ptr<TEditWindow>> windows_;
    size_t frontWindow_ = 0;
    int viewHeight_ = DefaultViewHeight;
    TFormEditorFactory formEditorFactory_;
    rtl::IPtr<TDebuggerServices> debugger_;
    rtl::TComponent* editorActions_ = nullptr;  // "EditorActionLists", owned by the application
};

}  // namespace headless
