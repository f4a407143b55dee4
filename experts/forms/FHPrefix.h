// FHPrefix: the prefix expert. Gives the components on a form names that begin with the
// prefix of their class (the prefix table, FHPrefixTable.h): automatically whenever the
// designer names a component (dropped, pasted or renamed), and on demand for the
// current form or every form of the project, with a log of the renames.
//
// An IDE notifier, registered for the whole run, attaches a form notifier to the form
// editor (and to its module) of every file the IDE opens and detaches it when the file
// closes. The form notifier records the designer's rename notifications and, on the
// Modified that follows them, renames each recorded component to prefix + name without
// its trailing digits, made unique by the designer.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/FHExpert.h"
#include "ide/host/NotifierObject.h"
#include "ide/host/ToolsAPI.h"
#include "platform/Classes.h"

namespace fh {

// ---- dialogs (FHPrefixForms.cpp) ---------------------------------------------------------

// The range dialog of the on-demand pass: false on Cancel; `currentForm` tells whether
// "Current Form" was chosen.
bool ExecutePrefixRangeDialog(bool& currentForm);
// The Modify Component Name dialog with the proposed `newName`: the prefix followed by
// the edited rest on OK, "" on Cancel.
std::string ShowSuggestDialog(const std::string& prefix, const std::string& fileName, const std::string& oldName,
                              const std::string& newName);
// The Input Component Prefix dialog: true on OK with the entered prefix; `showAgain` is
// set on OK and on Cancel (the negation of "Do not show this dialog again ").
bool ExecuteInputPrefixDialog(const std::string& prompt, std::string& prefix, bool& showAgain);
// The prefix configuration dialog with the three settings and the table: true on OK with
// the settings and the dialog's table in their place; nothing changes on Cancel.
bool ExecuteConfigPrefixDialog(bool& autoPrefix, bool& popSuggestDlg, bool& popPrefixDefine, rtl::TStrings& table);

// ---- the expert --------------------------------------------------------------------------

// True when `name` carries `prefix` (letter case ignored). A default name of the class
// (the class name without its leading T, then digits: Memo1 for TMemo) never does, even
// when the prefix happens to begin it (TMemo=mem).
bool CarriesPrefix(const std::string& prefix, const std::string& name, const std::string& className);

// The rename log as INI text: one section per form file, old name=new name; a second
// rename of the same old name in a form replaces the first. `log` holds three lines per
// rename: form file, old name, new name.
std::string RenameLogText(const rtl::TStrings& log);

class TFHPrefixExpert : public TCustomFHExpert, public virtual IFHEConfigIntf {
    FH_CLASSINFO(TFHPrefixExpert, TCustomFHExpert)
public:
    TFHPrefixExpert();
    ~TFHPrefixExpert() override;

    std::string GetSectionName() override { return "PrefixExpert"; }
    std::string GetIDString() override { return "Fernhold.PrefixExpert"; }
    std::string GetName() override { return "Prefix Expert"; }
    std::string GetIconName() override { return "IDI_Prefix"; }
    void LoadSettings() override;
    void SaveSettings() override;
    // The prefix configuration dialog on the settings and the working table; OK takes
    // the settings back and replaces Prefixes with the dialog's table.
    void Configure() override;

    // The menu command: the range dialog, the pass it names, then SaveRenameLog.
    void Run();
    // Renames every component of the form that lacks its prefix, through the Modify
    // Component Name dialog, logging each rename.
    void PrefixForm(const rtl::IPtr<ota::IOTAFormEditor>& formEditor);
    // PrefixForm on every form of the current project's modules (opened as needed).
    void PrefixAllForms();
    // Asks for a file (asking again before replacing one) and writes the log to it.
    // Nothing when the log is empty.
    void SaveRenameLog();
    // Writes the log as INI text to the file, atomically, replacing its sections.
    void WriteRenameLog(const std::string& fileName) const;

    rtl::TStringList& Prefixes() { return *FPrefixes; }
    rtl::TStringList& RenameLog() { return *FRenameLog; }
    bool AutoPrefix() const { return FAutoPrefix; }
    void SetAutoPrefix(bool v) { FAutoPrefix = v; }
    bool AutoPopSuggestDlg() const { return FAutoPopSuggestDlg; }
    void SetAutoPopSuggestDlg(bool v) { FAutoPopSuggestDlg = v; }
    bool PopPrefixDefine() const { return FPopPrefixDefine; }
    void SetPopPrefixDefine(bool v) { FPopPrefixDefine = v; }
    // Sets PopPrefixDefine and writes it to the store at once.
    void StorePopPrefixDefine(bool v);

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    void ActionExecute(rtl::TObject* sender);
    void ActionUpdate(rtl::TObject* sender);

    std::unique_ptr<rtl::TStringList> FPrefixes;
    std::unique_ptr<rtl::TStringList> FRenameLog;
    bool FAutoPrefix = true;
    bool FAutoPopSuggestDlg = true;
    bool FPopPrefixDefine = true;
};

// One rename notification of a form.
class TRenameObj : public rtl::TPersistent {
    FH_CLASSINFO(TRenameObj, rtl::TPersistent)
public:
    TRenameObj(std::string oldName, std::string newName, ota::TOTAHandle handle)
        : OldName(std::move(oldName)), NewName(std::move(newName)), ComponentHandle(handle) {}
    std::string OldName;
    std::string NewName;
    ota::TOTAHandle ComponentHandle;
};

// Attached to the form editor and to the module of one form file.
class TPreFFormNotifier : public ota::TNotifierObject,
                          public virtual ota::IOTAFormNotifier,
                          public virtual ota::IOTAModuleNotifier {
    FH_CLASSINFO(TPreFFormNotifier, ota::TNotifierObject)
public:
    explicit TPreFFormNotifier(std::string fileName) : FFileName(std::move(fileName)) {}
    ~TPreFFormNotifier() override;

    // IOTAFormNotifier
    void FormActivated() override {}
    void FormSaving() override {}
    // Records a rename; a deletion (empty new name) is ignored.
    void ComponentRenamed(ota::TOTAHandle componentHandle, const std::string& oldName,
                          const std::string& newName) override;
    // The automatic prefixing of the recorded renames.
    void Modified() override;
    // IOTAModuleNotifier
    bool CheckOverwrite() override { return true; }
    // Moves the watch of the file to the new name.
    void ModuleRenamed(const std::string& newName) override;

    const std::string& FileName() const { return FFileName; }
    bool Pending() const { return FPending; }
    int RenameCount() const { return static_cast<int>(FRenames.size()); }
    const std::string& LastOldName() const { return FLastOldName; }
    const std::string& LastNewName() const { return FLastNewName; }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    void Process(const std::vector<std::unique_ptr<TRenameObj>>& work, std::vector<std::string>& given);

    std::string FFileName;
    std::string FLastOldName;
    std::string FLastNewName;
    bool FPending = false;
    bool FProcessing = false;
    std::vector<std::unique_ptr<TRenameObj>> FRenames;
};

// Attaches and detaches the form notifiers as files open and close.
class TPreFIdeNotifier : public ota::TNotifierObject, public virtual ota::IOTAIDENotifier {
    FH_CLASSINFO(TPreFIdeNotifier, ota::TNotifierObject)
public:
    void FileNotification(ota::TOTAFileNotification notifyCode, const std::string& fileName, bool& cancel) override;
    void BeforeCompile(const rtl::IPtr<ota::IOTAProject>&, bool&) override {}
    void AfterCompile(bool) override {}

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;
};

// The registrations of one watched form file: the form editor and module the notifier
// was added to, and the indexes they returned.
struct TPrefixWatch {
    rtl::IPtr<ota::IOTAFormEditor> FormEditor;
    rtl::IPtr<ota::IOTAModule> Module;
    int FormEditorIndex = -1;
    int ModuleIndex = -1;
};

struct TFileNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// The process-wide state of the unit: from its start-up to its shut-down.
extern TFHPrefixExpert* PrefixExpert;  // not owned: the expert list owns it
extern rtl::TStringList* PrefixTable;  // the working copy of the table
// The watched form files by file name (letter case ignored).
extern std::map<std::string, TPrefixWatch, TFileNameLess>* PrefixWatches;

// Unit start-up and shut-down. The shut-down removes the IDE notifier and every form
// notifier still registered.
void FHPrefixInitialization();
void FHPrefixFinalization();

}  // namespace fh
