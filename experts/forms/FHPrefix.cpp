/*
 * Renames form components so that their names begin with the prefix of their class, by two paths
 * that share the lookup in PrefixTable. On demand, Run asks for the range, PrefixForm walks a form
 * and collects the renames in FRenameLog, and SaveRenameLog offers to write them out. In the
 * background, TPreFIdeNotifier attaches a TPreFFormNotifier to forms as they open;
 * ComponentRenamed queues renames, and Modified hands the queue to Process. PrefixWatches keeps
 * the registrations so that closing a file or shutting down can undo them. FHPrefixInitialization
 * has to run first, since both paths give up when these globals are null.
 */
#include "experts/forms/FHPrefix.h"

#include <algorithm>
#include <cctype>

#include "experts/forms/FHPrefixTable.h"
#include "framework/FHTextUtils.h"
#include "ide/FHOTALib.h"
#include "platform/ActnList.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Windows.h"

namespace fh {

TFHPrefixExpert* PrefixExpert = nullptr;
rtl::TStringList* PrefixTable = nullptr;
std::map<std::string, TPrefixWatch, TFileNameLess>* PrefixWatches = nullptr;

namespace {

int IdeNotifierIndex = -1;

bool SameName(const std::string& a, const std::string& b) { return rtl::SameText(a, b); }

// Removes whichever of the two registrations exists: an index of -1 marks one that was not made,
// so a half-built watch can be passed too. The watch itself is not changed, so the caller has to
// drop it, or the same indexes could be removed twice.
void Unregister(const TPrefixWatch& watch) {
    if (watch.FormEditor && watch.FormEditorIndex >= 0) watch.FormEditor->RemoveNotifier(watch.FormEditorIndex);
    if (watch.Module && watch.ModuleIndex >= 0) watch.Module->RemoveNotifier(watch.ModuleIndex);
}

void ShowError(const std::string& text) {
    if (vcl::Application)
        vcl::Application->MessageBox(text, "Error", win::MB_OK);
    else
        vcl::UIDriver().MessageBox(text, "Error", win::MB_OK);
}

}  // namespace

bool TFileNameLess::operator()(const std::string& a, const std::string& b) const { return rtl::CompareText(a, b) < 0; }

// With prefix mem and class TMemo the stem is Memo. Memo1 begins with both and leaves 1 after the
// stem, so it is a default name and the result is false; MemoLog leaves Log, and memNotes does not
// begin with the stem, so both give true.
bool CarriesPrefix(const std::string& prefix, const std::string& name, const std::string& className) {
    if (!TextStartsWith(prefix, name)) return false;
    std::string stem = className;
    if (!stem.empty() && (stem[0] == 'T' || stem[0] == 't')) stem.erase(0, 1);
    // The length test also catches a name equal to the stem: all_of is true on an empty range, so
    // Memo would otherwise pass for a default name.
    if (stem.empty() || name.size() <= stem.size() || !SameName(name.substr(0, stem.size()), stem)) return true;
    const bool defaultName = std::all_of(name.begin() + static_cast<long>(stem.size()), name.end(),
                                         [](char c) { return c >= '0' && c <= '9'; });
    return !defaultName;
}

// A log of Unit1.dfm, Button1, btnOk, unit1.dfm, button1, btnGo gives one section, [Unit1.dfm],
// with the line Button1=btnGo: the first spelling of file and old name stays, the last new name
// wins. The linear searches keep the order of first appearance, which a sorted map would lose.
std::string RenameLogText(const rtl::TStrings& log) {
    // Sections in the order of their first rename, keys in the order of theirs.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;
    for (int i = 0; i + 2 < log.Count(); i += 3) {
        const std::string file = log.Strings(i), oldName = log.Strings(i + 1), newName = log.Strings(i + 2);
        auto s = std::find_if(sections.begin(), sections.end(), [&](auto& e) { return SameName(e.first, file); });
        if (s == sections.end()) s = sections.insert(sections.end(), {file, {}});
        auto k = std::find_if(s->second.begin(), s->second.end(), [&](auto& e) { return SameName(e.first, oldName); });
        if (k == s->second.end())
            s->second.emplace_back(oldName, newName);
        else
            k->second = newName;
    }
    std::string text;
    for (const auto& [file, keys] : sections) {
        if (!text.empty()) text += "\r\n";
        text += "[" + file + "]\r\n";
        for (const auto& [oldName, newName] : keys) text += oldName + "=" + newName + "\r\n";
    }
    return text;
}

// ---- TFHPrefixExpert ----------------------------------------------------------------------

TFHPrefixExpert::TFHPrefixExpert()
    : FPrefixes(std::make_unique<rtl::TStringList>()), FRenameLog(std::make_unique<rtl::TStringList>()) {
    FAction->SetCaption("Prefix Expert");
    FAction->SetName("PrefixAction");
    FAction->SetHint("Prefix Expert");
    FAction->OnExecute = rtl::TNotifyEvent::Bind<&TFHPrefixExpert::ActionExecute>(this);
    FAction->OnUpdate = rtl::TNotifyEvent::Bind<&TFHPrefixExpert::ActionUpdate>(this);
}

TFHPrefixExpert::~TFHPrefixExpert() {
    // Clears the global only if it still points here, so that destroying another instance does not
    // switch off the registered one.
    if (PrefixExpert == this) PrefixExpert = nullptr;
}

bool TFHPrefixExpert::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<IFHEConfigIntf>(this, iid, obj) || TCustomFHExpert::GetInterface(iid, obj);
}

void TFHPrefixExpert::LoadSettings() {
    TCustomFHExpert::LoadSettings();
    {
        TSettingsReader settings(GetSectionName());
        FAutoPrefix = settings.Bool(AutoPrefixSetting);
        FAutoPopSuggestDlg = settings.Bool(AutoPopSuggestDlgSetting);
        FPopPrefixDefine = settings.Bool(PopPrefixDefineSetting);
    }
    LoadPrefixTable(*FPrefixes);
    if (PrefixTable) PrefixTable->Assign(*FPrefixes);
}

void TFHPrefixExpert::SaveSettings() {
    TCustomFHExpert::SaveSettings();
    // Configure changes FPrefixes alone; from here on PrefixForm and Process look prefixes up in
    // the new table too.
    if (PrefixTable) PrefixTable->Assign(*FPrefixes);
    vcl::TRegIniFile ini(SettingsRootKey());
    ini.WriteBool(GetSectionName(), std::string(AutoPrefixSetting.Name), FAutoPrefix);
    ini.WriteBool(GetSectionName(), std::string(AutoPopSuggestDlgSetting.Name), FAutoPopSuggestDlg);
    ini.WriteBool(GetSectionName(), std::string(PopPrefixDefineSetting.Name), FPopPrefixDefine);
    SavePrefixTable(*FPrefixes);
}

// Writes this one value without a full SaveSettings, so a choice made in the prefix prompt is kept
// even if the other settings are not saved afterwards.
void TFHPrefixExpert::StorePopPrefixDefine(bool v) {
    FPopPrefixDefine = v;
    vcl::TRegIniFile ini(SettingsRootKey());
    ini.WriteBool(GetSectionName(), std::string(PopPrefixDefineSetting.Name), v);
}

// The dialog gets copies of the settings and of the working table, so Cancel has nothing to undo.
// On OK the table goes to FPrefixes alone; SaveSettings carries it on to PrefixTable and to the
// store.
void TFHPrefixExpert::Configure() {
    bool autoPrefix = FAutoPrefix, popSuggest = FAutoPopSuggestDlg, popDefine = FPopPrefixDefine;
    rtl::TStringList table;
    if (PrefixTable) table.Assign(*PrefixTable);
    if (!ExecuteConfigPrefixDialog(autoPrefix, popSuggest, popDefine, table)) return;
    FAutoPrefix = autoPrefix;
    FAutoPopSuggestDlg = popSuggest;
    FPopPrefixDefine = popDefine;
    FPrefixes->Assign(table);
}

void TFHPrefixExpert::ActionExecute(rtl::TObject*) { Run(); }

void TFHPrefixExpert::ActionUpdate(rtl::TObject*) {
    FAction->SetEnabled(GetActive() && GetCurrentProject() != nullptr);
}

// The log is cleared once the range dialog is accepted, so it holds the renames of one pass, and
// Cancel leaves the previous log as it was. With no current form editor nothing is renamed, the
// log stays empty and SaveRenameLog returns without asking for a file.
void TFHPrefixExpert::Run() {
    bool currentForm = false;
    if (!ExecutePrefixRangeDialog(currentForm)) return;
    FRenameLog->Clear();
    if (currentForm) {
        if (rtl::IPtr<ota::IOTAFormEditor> formEditor = GetCurrentFormEditor()) PrefixForm(formEditor);
    } else {
        PrefixAllForms();
    }
    SaveRenameLog();
}

void TFHPrefixExpert::PrefixForm(const rtl::IPtr<ota::IOTAFormEditor>& formEditor) {
    if (!formEditor || !PrefixTable) return;
    rtl::IPtr<ota::IOTAComponent> root = formEditor->GetRootComponent();
    if (!root) return;
    const std::string fileName = formEditor->GetFileName();
    const int count = root->GetComponentCount();
    // Both bounds count: the first keeps the pass from running on into components added meanwhile,
    // the live count stops the index in time if some have gone.
    for (int i = 0; i < count && i < root->GetComponentCount(); ++i) {
        rtl::IPtr<ota::IOTAComponent> component = root->GetComponent(i);
        if (!component) return;
        const std::string type = component->GetComponentType();
        const std::string prefix = LookupPrefix(*PrefixTable, type);
        if (prefix.empty()) continue;
        ota::TOTAHandle handle = component->GetComponentHandle();
        if (!handle) return;
        const std::string name = handle->Name();
        if (CarriesPrefix(prefix, name, type)) continue;
        // The proposal keeps the digits: Button1 with prefix btn is offered as btnButton1, whereas
        // Process strips them. A rejected name goes back into the dialog as the next proposal.
        std::string result = prefix + name;
        for (;;) {
            result = ShowSuggestDialog(prefix, fileName, name, result);
            if (result.empty()) break;
            rtl::IPtr<ota::IOTAComponent> same = formEditor->FindComponent(result);
            // A name that leads back to the same component is no clash, so the handle is compared
            // and not just the name.
            if (!same || same->GetComponentHandle() == handle) break;
            ShowError("Alread have same name component, please input a new name");
        }
        // Cancel skips this component and the pass goes on. With prefix Mem, typing o1 for Memo1
        // gives Memo1 again, and an unchanged name is neither set nor logged.
        if (result.empty() || result == name) continue;
        // A rename the designer refuses (a component an ancestor form introduces, say) is
        // shown and the pass goes on: ending it would leave the renames made so far
        // without the offer to log them.
        try {
            component->SetPropByName("Name", result);
        } catch (const rtl::Exception& e) {
            ShowError(e.Message());
            continue;
        }
        // Three lines per rename, in the order RenameLogText reads them. They are added after the
        // property was set, so a refused rename does not appear in the log.
        FRenameLog->Add(fileName);
        FRenameLog->Add(name);
        FRenameLog->Add(result);
    }
}

// Modules without a file name and modules that do not open are passed over. A module can have
// several editors; those that support IOTAFormEditor go to PrefixForm, and their renames share one
// log.
void TFHPrefixExpert::PrefixAllForms() {
    rtl::IPtr<ota::IOTAProject> project = GetCurrentProject();
    if (!project) return;
    for (int i = 0; i < project->GetModuleCount(); ++i) {
        rtl::IPtr<ota::IOTAModuleInfo> info = project->GetModule(i);
        if (!info || rtl::Trim(info->GetFileName()).empty()) continue;
        rtl::IPtr<ota::IOTAModule> module = info->OpenModule();
        if (!module) continue;
        for (int j = 0; j < module->GetModuleFileCount(); ++j) {
            rtl::IPtr<ota::IOTAFormEditor> formEditor;
            if (rtl::Supports(module->GetModuleFileEditor(j), formEditor)) PrefixForm(formEditor);
        }
    }
}

// Declining to replace a file brings the dialog back. Cancelling the dialog returns without
// writing, and the log stays in memory until the next Run clears it.
void TFHPrefixExpert::SaveRenameLog() {
    if (FRenameLog->Count() == 0) return;
    vcl::TSaveDialog dialog(nullptr);
    dialog.SetDefaultExt("txt");
    dialog.SetFilter("Text files (*.txt)|*.TXT");
    dialog.SetTitle("Save Changed Components name to Text File");
    for (;;) {
        if (!dialog.Execute()) return;
        if (!rtl::FileExists(dialog.FileName())) break;
        // The system's save dialog asks before replacing a file; so does this one.
        if (vcl::UIDriver().MessageBox(dialog.FileName() + " already exists.\r\nDo you want to replace it?",
                                       "Confirm Save As", win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES)
            break;
    }
    WriteRenameLog(dialog.FileName());
}

void TFHPrefixExpert::WriteRenameLog(const std::string& fileName) const {
    rtl::WriteFileAtomic(fileName, RenameLogText(*FRenameLog));
}

// ---- TPreFFormNotifier ----------------------------------------------------------------------

TPreFFormNotifier::~TPreFFormNotifier() = default;

bool TPreFFormNotifier::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAFormNotifier>(this, iid, obj) ||
           rtl::QueryAs<ota::IOTAModuleNotifier>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
}

// Only queues the rename; the work waits for Modified. A name set by Process is reported here as
// well and queued like any other, and Modified sorts it out afterwards.
void TPreFFormNotifier::ComponentRenamed(ota::TOTAHandle componentHandle, const std::string& oldName,
                                         const std::string& newName) {
    if (newName.empty()) return;
    FPending = true;
    FLastOldName = oldName;
    FLastNewName = newName;
    FRenames.push_back(std::make_unique<TRenameObj>(oldName, newName, componentHandle));
}

// Without the move, the closing notification for the new name would not find the watch and the
// notifiers would stay registered. FFileName changes even when there is no watch, because Process
// finds the module by it.
void TPreFFormNotifier::ModuleRenamed(const std::string& newName) {
    if (PrefixWatches) {
        auto it = PrefixWatches->find(FFileName);
        if (it != PrefixWatches->end()) {
            TPrefixWatch watch = it->second;
            PrefixWatches->erase(it);
            (*PrefixWatches)[newName] = watch;
        }
    }
    FFileName = newName;
}

void TPreFFormNotifier::Modified() {
    // Nothing is done when the last rename left the name as it was, when automatic prefixing is
    // off or when no rename is queued. PrefixExpert is tested here, and Process uses it without a
    // test of its own.
    if (FLastOldName == FLastNewName || !PrefixExpert || !PrefixExpert->AutoPrefix() || !PrefixExpert->GetActive() ||
        !FPending)
        return;
    // The renames this processing makes are reported to this notifier, with a Modified
    // each, before they return: such a nested call leaves the work to the running one.
    if (FProcessing) return;
    FProcessing = true;
    std::vector<std::unique_ptr<TRenameObj>> work;
    // Takes the queue over, so that reports arriving during Process go into the emptied FRenames
    // and not into the vector being walked.
    work.swap(FRenames);
    FPending = false;
    std::vector<std::string> given;
    auto finish = [&] {
        FProcessing = false;
        // The reports of the names given here are done with; renames of anyone else that
        // came meanwhile wait for the next Modified.
        std::erase_if(FRenames, [&](const std::unique_ptr<TRenameObj>& r) {
            // If Button1 became btnButton here, the report with the new name btnButton is dropped;
            // a report with another name stays and sets FPending again.
            return std::any_of(given.begin(), given.end(),
                               [&](const std::string& g) { return SameName(g, r->NewName); });
        });
        FPending = !FRenames.empty();
    };
    // finish has to run on both ways out: with FProcessing left true, later calls of Modified
    // would return without doing anything.
    try {
        Process(work, given);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TPreFFormNotifier::Process(const std::vector<std::unique_ptr<TRenameObj>>& work, std::vector<std::string>& given) {
    rtl::IPtr<ota::IOTAModule> module = FindModuleByFileName(FFileName);
    if (!module) return;
    rtl::IPtr<ota::IOTAFormEditor> formEditor = GetModuleFormEditor(module);
    if (!formEditor || !PrefixTable) return;
    for (const auto& entry : work) {
        rtl::IPtr<ota::IOTAComponent> component = formEditor->FindComponent(entry->NewName);
        if (!component) return;
        const std::string type = component->GetComponentType();
        std::string prefix = LookupPrefix(*PrefixTable, type);
        // Reached for a class with no prefix in the table. The show-again choice is stored on
        // Cancel too, so the prompt can be turned off without defining a prefix.
        if (prefix.empty() && PrefixExpert->PopPrefixDefine()) {
            const std::string prompt =
                rtl::Format("Current Component does not have prefix, you can input\r\nprefix for %s component", {type});
            std::string entered;
            bool showAgain = true;
            const bool ok = ExecuteInputPrefixDialog(prompt, entered, showAgain);
            PrefixExpert->StorePopPrefixDefine(showAgain);
            if (ok && !entered.empty()) {
                // Both lists are passed, since a prefix put in the working table alone would be
                // lost when SaveSettings copies the expert's list over it. Setting prefix lets the
                // current component be renamed at once.
                DefinePrefix(type, entered, *PrefixTable, PrefixExpert->Prefixes());
                prefix = entered;
            }
        }
        if (prefix.empty()) continue;
        ota::TOTAHandle handle = component->GetComponentHandle();
        // The reference stays valid during nested reports, since work belongs to Modified and the
        // reports add to FRenames.
        const std::string& current = entry->NewName;
        if (CarriesPrefix(prefix, current, type)) return;
        rtl::IPtr<ota::INTAFormEditor> native;
        if (!rtl::Supports(formEditor, native)) return;
        rtl::IPtr<ota::IFormDesigner> designer = native->GetFormDesigner();
        if (!designer) return;
        // Button1 with prefix btn becomes btnButton1, then btnButton, and the designer makes that
        // unique. Stripping first keeps the old number out of the new name.
        std::string candidate = designer->UniqueName(StripTrailingDigits(prefix + current));
        // With the dialog off, the unique candidate is used as it is. A name typed by the user has
        // not been through UniqueName, hence the clash check in the loop.
        if (PrefixExpert->AutoPopSuggestDlg()) {
            for (;;) {
                candidate = ShowSuggestDialog(prefix, formEditor->GetFileName(), current, candidate);
                if (candidate.empty()) return;
                // The clash that counts is on the form being renamed.
                rtl::IPtr<ota::IOTAComponent> same = formEditor->FindComponent(candidate);
                if (!same || same->GetComponentHandle() == handle) break;
                ShowError("Already have a same name component , please input a new name");
            }
        }
        if (candidate == current) continue;
        // A rename the designer refuses (the unit declares no field for the component)
        // is shown; the others go on.
        try {
            component->SetPropByName("Name", candidate);
        } catch (const rtl::Exception& e) {
            ShowError(e.Message());
            continue;
        }
        FLastNewName = candidate;
        given.push_back(candidate);
    }
}

// ---- TPreFIdeNotifier -------------------------------------------------------------------------

bool TPreFIdeNotifier::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAIDENotifier>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
}

// Keeps PrefixWatches in step with the open files. A file without a module or without a form
// editor gets no watch, and codes other than opened and closing are ignored.
void TPreFIdeNotifier::FileNotification(ota::TOTAFileNotification notifyCode, const std::string& fileName, bool&) {
    if (!PrefixWatches || rtl::Trim(fileName).empty()) return;
    if (notifyCode == ota::ofnFileOpened) {
        rtl::IPtr<ota::IOTAModule> module = FindModuleByFileName(fileName);
        if (!module) return;
        // A line left from an earlier opening of the file goes with its registration.
        if (auto old = PrefixWatches->find(fileName); old != PrefixWatches->end()) {
            Unregister(old->second);
            PrefixWatches->erase(old);
        }
        for (int i = 0; i < module->GetModuleFileCount(); ++i) {
            rtl::IPtr<ota::IOTAFormEditor> formEditor;
            if (!rtl::Supports(module->GetModuleFileEditor(i), formEditor)) continue;
            rtl::IPtr<TPreFFormNotifier> notifier(new TPreFFormNotifier(fileName));
            TPrefixWatch watch;
            watch.FormEditor = formEditor;
            watch.Module = formEditor->GetModule();
            watch.FormEditorIndex = formEditor->AddNotifier(rtl::IPtr<ota::IOTAFormNotifier>(notifier.get()));
            if (watch.Module)
                watch.ModuleIndex = watch.Module->AddNotifier(rtl::IPtr<ota::IOTAModuleNotifier>(notifier.get()));
            // Both registrations are needed: the form editor reports the renames, the module
            // reports a new file name. If one fails, the other is taken back and no watch is
            // stored.
            if (watch.FormEditorIndex < 0 || watch.ModuleIndex < 0) {
                Unregister(watch);
                continue;
            }
            (*PrefixWatches)[fileName] = watch;
        }
    } else if (notifyCode == ota::ofnFileClosing) {
        auto it = PrefixWatches->find(fileName);
        if (it == PrefixWatches->end()) return;
        // The line goes whatever is left of the module: a watch that outlived its file
        // would otherwise call into a closed form.
        TPrefixWatch watch = it->second;
        // The copy keeps the editor and module referenced for Unregister once the map entry is
        // gone.
        PrefixWatches->erase(it);
        Unregister(watch);
    }
}

// ---- unit start-up and shut-down --------------------------------------------------------------

void FHPrefixInitialization() {
    // The containers come first: once the IDE notifier is registered a FileNotification may
    // arrive, and it does nothing without PrefixWatches.
    PrefixWatches = new std::map<std::string, TPrefixWatch, TFileNameLess>();
    PrefixTable = new rtl::TStringList();
    IdeNotifierIndex = TFHOTAServices::AddNotifier(rtl::IPtr<ota::IOTAIDENotifier>(new TPreFIdeNotifier()));
    auto* expert = new TFHPrefixExpert();
    PrefixExpert = expert;
    rtl::IPtr<rtl::IInterface> ref(static_cast<IFHEWizard*>(expert));
    RegisterExpert(ref);
}

void FHPrefixFinalization() {
    // The IDE notifier goes first, so that a file opened during the shut-down cannot add a watch
    // to the map being emptied.
    TFHOTAServices::RemoveNotifier(IdeNotifierIndex);
    IdeNotifierIndex = -1;
    if (PrefixWatches) {
        // Forms still open would otherwise call notifiers of an unloaded library.
        for (const auto& [name, watch] : *PrefixWatches) Unregister(watch);
        delete PrefixWatches;
        PrefixWatches = nullptr;
    }
    delete PrefixTable;
    // Null tells LoadSettings, SaveSettings, PrefixForm and Process that the table is gone, should
    // the expert outlive it.
    PrefixTable = nullptr;
}

}  // namespace fh
