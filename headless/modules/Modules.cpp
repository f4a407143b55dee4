/*
 * Implements the open modules of the IDE and the services that open, show, save and close them.
 * Opening reads a file, asks the IDE notifiers, builds the module with its editors and registers
 * it; projects and groups open their members the same way. Open modules sit in one list and in a
 * name index, which has to be refreshed whenever a module's file names change. The module in
 * front, the form-or-source flag and the front edit window are shared state that showing and
 * closing keep in step. Saving collects the bytes of form and unit first, writes them together,
 * and only then marks the editors as saved.
 */
#include "headless/modules/Modules.h"

#include <algorithm>

#include "headless/HeadlessIDE.h"
#include "headless/designer/FormEditor.h"
#include "headless/modules/EditView.h"
#include "headless/modules/SourceEditor.h"
#include "headless/projects/Debugger.h"
#include "headless/projects/LazarusFiles.h"
#include "headless/projects/PascalScanner.h"
#include "headless/projects/ProjectFiles.h"
#include "headless/projects/Projects.h"
#include "platform/ActnList.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Registry.h"
#include "platform/Windows.h"

namespace headless {

// ---- TModule ------------------------------------------------------------------------

TModule::TModule(TModuleServices& services, std::string fileName)
    : services_(services), fileName_(std::move(fileName)) {}

TModule::~TModule() = default;

bool TModule::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAModule>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
}

// An index in range can still give null: a unit whose project names a form with no file beside it
// holds a null editor in that place.
rtl::IPtr<ota::IOTAEditor> TModule::GetModuleFileEditor(int index) {
    if (index < 0 || index >= GetModuleFileCount()) throw rtl::EListError::IndexOutOfBounds(index);
    return editors_[static_cast<size_t>(index)];
}

// The cast of a null entry is null, so the place kept for a missing form is passed over. A module
// without source, such as a package read from its own file, gives null.
TSourceEditor* TModule::SourceEditor() const {
    for (const auto& e : editors_)
        if (auto* s = dynamic_cast<TSourceEditor*>(e.get())) return s;
    return nullptr;
}

// Asks for the interface, not the class, so a form editor made by the installed factory is found
// too. Callers that need the designer's own operations cast the result to TFormEditor and must
// handle a failed cast.
rtl::IPtr<ota::IOTAFormEditor> TModule::FormEditor() const {
    rtl::IPtr<ota::IOTAFormEditor> form;
    for (const auto& e : editors_)
        if (rtl::Supports(e, form)) return form;
    return nullptr;
}

// One changed editor is enough. Editors that are neither TSourceEditor nor TFormEditor do not
// count here.
bool TModule::Modified() const {
    for (const auto& e : editors_)
        if (auto* s = dynamic_cast<TSourceEditor*>(e.get()); s && s->Modified())
            return true;
        else if (auto* f = dynamic_cast<TFormEditor*>(e.get()); f && f->Modified())
            return true;
    return false;
}

namespace {

// The unit's header "unit Main;" renamed to `name` (comments skipped), as a change of
// the text; none when the text has no such header or the scanner cannot read it.
std::vector<TTextChange> RenameUnitHeader(const std::string& text, const std::string& name,
                                          const std::string& fileName) {
    std::vector<TPasToken> t;
    try {
        t = ScanPascal(text, fileName);
    } catch (const rtl::Exception&) {
        return {};
    }
    // Clamps the index to the last token, so the look-ahead below can run past the end of a short
    // text without a check at each step. The list must hold at least one token.
    auto at = [&](size_t k) -> const TPasToken& { return t[std::min(k, t.size() - 1)]; };
    if (!at(0).IsWord("unit") || at(1).Type != TPasTokenType::ptWord) return {};
    // `last` ends on the final word of a dotted name. For "unit App.Main;" it moves from 1 to 3.
    size_t last = 1;
    while (at(last + 1).IsSymbol(".") && at(last + 2).Type == TPasTokenType::ptWord) last += 2;
    if (!at(last + 1).IsSymbol(";")) return {};
    // Covers the whole dotted name from its first word to the end of its last. In "unit App.Main;"
    // from is 5 and count is 9 + 4 - 5 = 8, so "App.Main" is replaced and the semicolon stays.
    int32_t from = t[1].Offset, count = t[last].Offset + t[last].Length - from;
    // The same name, letter for letter, is no change, so the caller adds no undo step. A
    // difference in case alone still counts as a change.
    if (text.compare(static_cast<size_t>(from), static_cast<size_t>(count), name) == 0) return {};
    return {{from, count, name}};
}

}  // namespace

// Saves the unit and its form under a new name and renames the open module to match. All refusals
// come before the first write: exceptions for names or states that cannot work, false when a
// notifier declines the overwrite. The module's own name, the index and the projects follow only
// after the files are written.
bool TModule::SaveAs(const std::string& newFileName) {
    if (!open_) throw rtl::Exception("The module " + fileName_ + " is not open");
    if (dynamic_cast<TProject*>(this) || dynamic_cast<TProjectGroup*>(this))
        throw rtl::Exception("Save As saves a unit; " + fileName_ + " is a project");
    TSourceEditor* source = SourceEditor();
    if (!source) throw rtl::Exception("The module " + fileName_ + " has no source");
    if (source->WriterAlive()) throw rtl::Exception("Cannot save while a writer of " + fileName_ + " is open");
    // The unit keeps its own extension whatever the caller passes: for Main.pas, the new name
    // "Start.txt" becomes the full path of Start.pas.
    const std::string unitFile = rtl::ExpandFileName(rtl::ChangeFileExt(newFileName, rtl::ExtractFileExt(fileName_)));
    const std::string unitName = rtl::ChangeFileExt(rtl::ExtractFileName(unitFile), "");
    if (!rtl::IsValidIdent(unitName)) throw rtl::Exception("'" + unitName + "' is not a valid unit name");
    rtl::IPtr<ota::IOTAFormEditor> formRef = FormEditor();
    auto* form = dynamic_cast<TFormEditor*>(formRef.get());
    // A form editor from another factory has no text that can be written here, so the save stops
    // instead of leaving the form behind under the old name.
    if (formRef && !form) throw rtl::Exception("The form of " + fileName_ + " is not the designer's");
    const std::string formFile = form ? rtl::ChangeFileExt(unitFile, rtl::ExtractFileExt(form->GetFileName())) : "";
    // Holds the module for the rest of the call, so that a notifier letting go of its reference
    // cannot free it halfway.
    rtl::IPtr<TModule> self(this);
    // The comparison is exact, so a new name that differs only in case goes on through the full
    // rename. The same name is a plain save, with the form included only when the designer holds
    // it.
    if (unitFile == fileName_) {
        services_.SaveParts(this, source, form && form->Root() ? form : nullptr);
        return true;
    }
    for (const std::string& name : {unitFile, formFile})
        if (TModule* other = name.empty() ? nullptr : services_.Find(name); other && other != this)
            throw rtl::Exception("A module named " + name + " is already open");
    // A project that lists the unit cannot list two units, or the project, of one name.
    for (const auto& m : services_.Modules())
        if (auto* project = dynamic_cast<TProject*>(m.get())) {
            const auto& units = project->Source().Units;
            bool lists = std::any_of(units.begin(), units.end(),
                                     [&](const auto& u) { return rtl::SameText(u.FileName, fileName_); });
            // The project's own name clashes, and so does another listed unit of that name. With
            // Main.pas and Utils.pas listed, saving Main as Utils is refused, while the entry of
            // this file itself is left out, so moving Main.pas to another folder is not a clash.
            bool clash = rtl::SameText(project->Source().Name, unitName) ||
                         std::any_of(units.begin(), units.end(), [&](const auto& u) {
                             return rtl::SameText(u.Name, unitName) && !rtl::SameText(u.FileName, fileName_);
                         });
            // A project that does not list the unit is no obstacle, even when it has a module of
            // that name.
            if (lists && clash)
                throw rtl::Exception("The project " + project->GetFileName() + " already has a module named " +
                                     unitName);
        }
    std::string formBytes;  // of a form file the designer could not read
    // With no root there is nothing to stream, so the form file's bytes are carried over to the
    // new name as they are.
    if (form && !form->Root()) formBytes = ReadFileBytes(form->GetFileName());
    // Files that are not there yet are to stay new; existing ones the notifiers agreed to.
    std::optional<rtl::TFileVersion> expected = rtl::NoFile;
    if (rtl::FileExists(unitFile) || (form && rtl::FileExists(formFile))) {
        // One existing target drops the version check for both files, since the same `expected`
        // goes into both writes below.
        expected.reset();
        int asked = 0, agreed = 0;
        notifiers_.ForEach([&](ota::IOTAModuleNotifier& n) {
            ++asked;
            if (n.CheckOverwrite()) ++agreed;
        });
        // Each notifier is asked, and a single refusal cancels the save before BeforeSave is sent.
        // With no notifiers 0 < 0 is false, so the overwrite goes ahead.
        if (agreed < asked) return false;
    }
    notifiers_.ForEach([](ota::IOTAModuleNotifier& n) { n.BeforeSave(); });
    // The form first: its FormSaving notifiers may still change the unit. Both files are
    // written as one whole.
    if (form && form->Root()) formBytes = form->TextToSave();
    std::string text = source->Text();
    // The header is changed in a copy of the text. If the write below throws, the buffer still has
    // its old header and the module its old name.
    const std::vector<TTextChange> header = RenameUnitHeader(text, unitName, fileName_);
    for (const TTextChange& c : header)
        text.replace(static_cast<size_t>(c.Offset), static_cast<size_t>(c.RemoveCount), c.Inserted);
    std::vector<rtl::TFileWrite> files;
    if (form) files.push_back({formFile, formBytes, expected});
    files.push_back({unitFile, text, expected});
    SaveFiles(files);
    if (form) form->Saved(formBytes);
    // The buffer now gets the same change that went to disk, as one step. It has to come before
    // MarkSaved, or the renamed unit would show as modified straight after the save.
    if (!header.empty()) source->ApplyStep(header);
    source->Buffer().MarkSaved();
    // The version is taken from the bytes just written; the next save compares the file on disk
    // with it to notice a change from outside.
    source->SetDiskVersion(rtl::FileVersionOf(text));
    // Projects look the unit up by the name they still list, so the old one is kept past the
    // assignment.
    const std::string oldFile = fileName_;
    fileName_ = unitFile;
    source->SetFileName(unitFile);
    if (form) form->SetFileName(formFile);
    // Indexing reads the names from the module and its editors, so it has to follow the
    // SetFileName calls. The module keeps its place in the opening order.
    services_.Index(*this);
    // Loops over a copy of the list, so that a module opened or closed during the call does not
    // upset the iteration.
    for (const auto& m : std::vector<rtl::IPtr<TModule>>(services_.Modules()))
        if (auto* project = dynamic_cast<TProject*>(m.get())) project->UnitRenamed(oldFile, unitFile);

    notifiers_.ForEach([](ota::IOTAModuleNotifier& n) { n.AfterSave(); });
    notifiers_.ForEach([&](ota::IOTAModuleNotifier& n) { n.ModuleRenamed(unitFile); });
    return true;
}

// A second call does nothing. The editors close first, then the notifiers are dropped, and only
// then does the module count as closed and release its editors; the local reference keeps it alive
// until the end.
void TModule::Close() {
    if (!open_) return;
    rtl::IPtr<TModule> self(this);
    for (const auto& e : editors_) {
        if (auto* s = dynamic_cast<TSourceEditor*>(e.get())) s->Close();
        if (auto* f = dynamic_cast<TFormEditor*>(e.get())) f->Close();
    }
    notifiers_.DestroyAll();
    open_ = false;
    editors_.clear();
}

// ---- TModuleServices ----------------------------------------------------------------

TModuleServices::TModuleServices(THeadlessIDE& ide) : ide_(ide), debugger_(new TDebuggerServices) {
    // What may fail comes before the services are registered: the IDE must not keep an
    // object whose constructor gave up (nor may a reference to it be taken and dropped
    // here before that, which would free it twice).
    WriteKnownPackages();
    InstallEditorCommands();
    rtl::IPtr<rtl::IInterface> self(static_cast<ota::IOTAModuleServices*>(this));
    // One object answers for modules, editor, tools and actions, under four ids. The debugger is
    // an object of its own.
    ide.Services().AddService(ota::IOTAModuleServices::IID, self);
    ide.Services().AddService(ota::IOTAEditorServices::IID, self);
    ide.Services().AddService(ota::IToolServices::IID, self);
    ide.Services().AddService(ota::IOTAActionServices::IID, self);
    ide.Services().AddService(ota::IOTADebuggerServices::IID,
                              rtl::IPtr<rtl::IInterface>(static_cast<ota::IOTADebuggerServices*>(debugger_.get())));
}

// The modules close while the services still work, because closing sends notifications and picks a
// new front. The menu item and the action hold events bound to this object, so they are cut before
// it is gone.
TModuleServices::~TModuleServices() {
    CloseAll();
    RemoveEditorCommands();
}

void TModuleServices::NewEditWindowClick(rtl::TObject*) { NewEditWindow(); }

// Hooks one handler to the View menu's item, if the main form has it, and to an action of the same
// purpose. The list and the action share one owner component, so freeing that owner removes both.
void TModuleServices::InstallEditorCommands() {
    auto click = rtl::TNotifyEvent::Bind<&TModuleServices::NewEditWindowClick>(this);
    if (auto* item = dynamic_cast<vcl::TMenuItem*>(ide_.MainForm().FindComponent("ViewNewEditorItem")))
        item->OnClick = click;
    editorActions_ = new rtl::TComponent(&ide_.Application());
    editorActions_->SetName("EditorActionLists");
    auto* list = new vcl::TActionList(editorActions_);
    list->SetName("BaseActionList");
    auto* action = new vcl::TAction(editorActions_);
    action->SetName("ecNewEditWindow");
    action->SetCaption("New Edit Window");
    action->SetActionList(list);
    action->OnExecute = click;
}

void TModuleServices::RemoveEditorCommands() {
    auto click = rtl::TNotifyEvent::Bind<&TModuleServices::NewEditWindowClick>(this);
    // Clears the menu item only while it still calls this object; a handler that someone else has
    // put there since stays.
    if (auto* item = dynamic_cast<vcl::TMenuItem*>(ide_.MainForm().FindComponent("ViewNewEditorItem"));
        item && item->OnClick == click)
        item->OnClick = nullptr;
    delete editorActions_;
    editorActions_ = nullptr;
}

bool TModuleServices::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAModuleServices, ota::IOTAEditorServices, ota::IToolServices, ota::IOTAActionServices>(
               this, iid, obj) ||
           rtl::TInterfacedObject::GetInterface(iid, obj);
}

// Fills the list once. A key that already exists is left alone, even when entries were removed
// from it, and without a registry store nothing is written.
void TModuleServices::WriteKnownPackages() {
    // The design-time packages an installed IDE lists (value name: the package file).
    static const char* const packages[][2] = {
        {"$(DELPHI)\\Bin\\dclstd50.bpl", "Borland Standard Components"},
        {"$(DELPHI)\\Bin\\dcldb50.bpl", "Borland Database Components"},
        {"$(DELPHI)\\Bin\\dclnet50.bpl", "Borland Internet Components"},
        {"$(DELPHI)\\Bin\\dclsmp50.bpl", "Borland Sample Components"},
    };
    if (!vcl::RegistryStore()) return;
    vcl::TRegistry reg;
    if (reg.KeyExists(KnownPackagesKey)) return;
    try {
        vcl::RegistryStore()->Batch([&] {
            if (!reg.OpenKey(KnownPackagesKey, true)) return;
            for (const auto& p : packages) reg.WriteString(p[0], p[1]);
        });
    } catch (const rtl::ERegistryException&) {
        // A store that takes no writes (open for reading only): the IDE runs without the
        // list, as it does without its help control.
    }
    reg.CloseKey();
}

// A blank setting counts as none and gives the default. A usable one is returned as stored, with
// its outer spaces, since the trim serves only the test.
std::string TModuleServices::CompilerCommand() const {
    if (vcl::RegistryStore()) {
        vcl::TRegistry reg;
        if (reg.OpenKeyReadOnly(SettingsKey) && reg.ValueExists(CompilerValue)) {
            std::string command = reg.ReadString(CompilerValue);
            if (!rtl::Trim(command).empty()) return command;
        }
    }
    return DefaultCompiler;
}

// ---- notifications ------------------------------------------------------------------

void TModuleServices::NotifyFile(ota::TOTAFileNotification code, const std::string& fileName, bool& cancel) {
    // Each notifier gets a fresh flag, so one veto stands whatever the later ones answer, and all
    // of them are still told. One that throws is reported and the loop goes on; its answer is then
    // not counted.
    for (const auto& n : ide_.Services().Notifiers()) {
        try {
            bool c = false;
            n->FileNotification(code, fileName, c);
            if (c) cancel = true;
        } catch (...) {
            ReportNotifierError();
        }
    }
}

// For events that cannot be refused: a notifier may still set the flag, but nobody looks at it.
void TModuleServices::NotifyFile(ota::TOTAFileNotification code, const std::string& fileName) {
    bool cancel = false;
    NotifyFile(code, fileName, cancel);
}

// True means the compile may start. All notifiers hear of it even after one has cancelled.
bool TModuleServices::NotifyBeforeCompile(const rtl::IPtr<ota::IOTAProject>& project) {
    bool cancel = false;
    for (const auto& n : ide_.Services().Notifiers()) {
        try {
            bool c = false;
            n->BeforeCompile(project, c);
            if (c) cancel = true;
        } catch (...) {
            ReportNotifierError();
        }
    }
    return !cancel;
}

void TModuleServices::NotifyAfterCompile(bool succeeded) {
    for (const auto& n : ide_.Services().Notifiers()) {
        try {
            n->AfterCompile(succeeded);
        } catch (...) {
            ReportNotifierError();
        }
    }
}

// ---- module services ----------------------------------------------------------------

rtl::IPtr<ota::IOTAModule> TModuleServices::CurrentModule() { return rtl::IPtr<ota::IOTAModule>(current_); }

// The index is keyed by upper-case full path and may hold several modules under one key, so a
// relative name or other letter case finds the same module.
TModule* TModuleServices::Find(const std::string& fileName) const {
    const std::string full = rtl::ExpandFileName(fileName);
    // The module whose own name it is first, else one whose editor's file it is; of
    // several, the one opened first.
    TModule* found = nullptr;
    bool own = false;
    uint64_t order = 0;
    auto [first, last] = index_.equal_range(rtl::UpperCase(full));
    for (auto it = first; it != last; ++it) {
        TModule* m = it->second;
        const bool isOwn = rtl::SameText(m->FileName(), full);
        const uint64_t at = indexed_.at(m).first;
        // An owner beats a non-owner, and between equals the lower opening number wins. If module
        // 3 only edits the file and module 7 bears its name, 7 is found; if both bear it, 3 is.
        if (!found || (isOwn && !own) || (isOwn == own && at < order)) found = m, own = isOwn, order = at;
    }
    return found;
}

// Enters the module under its own name and its editors' file names, each once. Main.pas with
// Main.dfm gives two keys, as the source editor's name repeats the module's. Call it again after
// any of these names changes, or Find goes on answering to the old ones.
void TModuleServices::Index(TModule& module) {
    Unindex(module);
    std::vector<std::string> names{rtl::UpperCase(module.FileName())};
    for (int i = 0; i < module.GetModuleFileCount(); ++i)
        if (auto e = module.GetModuleFileEditor(i))
            if (std::string name = rtl::UpperCase(e->GetFileName());
                std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    for (const std::string& name : names) index_.emplace(name, &module);
    auto& entry = indexed_[&module];
    // Zero means not numbered yet. A module indexed again after a rename keeps its number, and
    // with it its rank in Find.
    if (entry.first == 0) entry.first = ++opened_;
    entry.second = std::move(names);
}

// Works from the names recorded at indexing, not the module's present ones, so it also works after
// a rename or once the editors are gone. The record with the opening number stays; Close erases
// it.
void TModuleServices::Unindex(TModule& module) {
    auto entry = indexed_.find(&module);
    if (entry == indexed_.end()) return;
    for (const std::string& name : entry->second.second) {
        auto [first, last] = index_.equal_range(name);
        for (auto it = first; it != last; ++it)
            if (it->second == &module) {
                // Several modules can share a key, so only the entry pointing to this one goes.
                // The erase ends the iterator, hence the break; a module has one entry per name.
                index_.erase(it);
                break;
            }
    }
    entry->second.second.clear();
}

rtl::IPtr<ota::IOTAModule> TModuleServices::FindModule(const std::string& fileName) {
    return rtl::IPtr<ota::IOTAModule>(Find(fileName));
}

rtl::IPtr<ota::IOTAModule> TModuleServices::GetModule(int index) {
    if (index < 0 || index >= GetModuleCount()) throw rtl::EListError::IndexOutOfBounds(index);
    return rtl::IPtr<ota::IOTAModule>(modules_[static_cast<size_t>(index)].get());
}

rtl::IPtr<ota::IOTAEditView> TModuleServices::GetTopView() {
    // Checked here because FrontEditWindow would create a window, and asking for the top view
    // should not open one.
    if (windows_.empty()) return nullptr;
    return rtl::IPtr<ota::IOTAEditView>(FrontEditWindow().FrontPage());
}

// The file in front: the form's when the designer shows, else the source's, else the module's own
// name, which serves modules without a source. Empty when no module is in front.
std::string TModuleServices::GetCurrentFile() {
    if (!current_) return {};
    if (formInFront_)
        if (auto form = current_->FormEditor()) return form->GetFileName();
    if (TSourceEditor* s = current_->SourceEditor()) return s->GetFileName();
    return current_->GetFileName();
}

rtl::IPtr<TProjectGroup> TModuleServices::ProjectGroup() const {
    for (const auto& m : modules_)
        if (auto* g = dynamic_cast<TProjectGroup*>(m.get())) return rtl::IPtr<TProjectGroup>(g);
    return nullptr;
}

// With a group open its choice decides, and null is possible. Without one the only open project is
// active; two or more give null, as nothing says which is meant.
rtl::IPtr<TProject> TModuleServices::ActiveProject() const {
    if (auto group = ProjectGroup()) {
        rtl::IPtr<ota::IOTAProject> active = group->GetActiveProject();
        // The group hands out an interface, so the projects are compared by that same interface
        // pointer to get back the object behind it.
        for (const auto& p : group->Projects())
            if (static_cast<ota::IOTAProject*>(p.get()) == active.get()) return p;
        return nullptr;
    }
    TProject* found = nullptr;
    for (const auto& m : modules_)
        if (auto* p = dynamic_cast<TProject*>(m.get())) {
            if (found) return nullptr;
            found = p;
        }
    return rtl::IPtr<TProject>(found);
}

// ---- edit windows and pages ---------------------------------------------------------

TEditWindow& TModuleServices::FrontEditWindow() {
    // The first edit window is made when first needed. The clamp below keeps a front index that
    // has outlived its window within the list.
    if (windows_.empty()) {
        windows_.push_back(std::make_unique<TEditWindow>(*this, 0));
        frontWindow_ = 0;
    }
    return *windows_[std::min(frontWindow_, windows_.size() - 1)];
}

// A window has at most one page for a source: an existing page only comes to the front, and
// notifiers hear of an insertion just for a new one. Activation is reported by ShowModule, not
// here.
TEditView* TModuleServices::ShowPage(TSourceEditor& editor, TEditWindow& window) {
    if (TEditView* v = editor.ViewIn(window)) {
        window.BringToFront(v);
        return v;
    }
    TEditView* view = editor.AddView(window);
    rtl::IPtr<ota::IOTAEditView> ref(view);
    editor.Notifiers().ForEach([&](ota::IOTAEditorNotifier& n) { n.ViewNotification(ref, rtl::TOperation::opInsert); });
    return view;
}

// Must run before the view is removed, while it still has its editor; a detached view has nobody
// to notify.
void TModuleServices::ViewClosing(TEditView& view) {
    TSourceEditor* editor = view.Editor();
    if (!editor) return;
    rtl::IPtr<ota::IOTAEditView> ref(&view);
    editor->Notifiers().ForEach(
        [&](ota::IOTAEditorNotifier& n) { n.ViewNotification(ref, rtl::TOperation::opRemove); });
}

TEditWindow* TModuleServices::NewEditWindow() {
    // Taken before the new window goes to the front, because afterwards the top view would be
    // looked for in the new, empty window.
    rtl::IPtr<ota::IOTAEditView> top = GetTopView();
    auto* topView = dynamic_cast<TEditView*>(top.get());
    // One more than the last window's number. With 0, 1 and 2 open, closing 1 makes the next 3,
    // while closing 2 makes it 2 again; the numbers in the list stay ascending.
    int number = windows_.empty() ? 0 : windows_.back()->Number() + 1;
    windows_.push_back(std::make_unique<TEditWindow>(*this, number));
    frontWindow_ = windows_.size() - 1;
    TEditWindow* window = windows_.back().get();
    if (topView && topView->Editor()) {
        TEditView* v = ShowPage(*topView->Editor(), *window);
        v->SetTopPos(topView->GetTopPos());
        v->SetCursorPos(topView->GetCursorPos());
    }
    return window;
}

// Asking for the form of a module that has none falls back to its source. With the form in front
// no page is opened and no view activation is sent.
void TModuleServices::ShowModule(TModule& module, bool form) {
    if (!module.IsOpen()) return;
    current_ = &module;
    formInFront_ = form && module.FormEditor();
    if (!formInFront_)
        if (TSourceEditor* s = module.SourceEditor()) {
            TEditView* v = ShowPage(*s, FrontEditWindow());
            rtl::IPtr<ota::IOTAEditView> ref(v);
            s->Notifiers().ForEach([&](ota::IOTAEditorNotifier& n) { n.ViewActivated(ref); });
        }
}

void TModuleServices::ToggleFormUnit() {
    if (!current_ || !current_->FormEditor()) return;
    ShowModule(*current_, !formInFront_);
}

// Closing a unit's page closes the whole module, after asking about unsaved text; Cancel stops it
// and No drops the changes. A project's source loses only this page while the project stays open,
// so no question is asked. False means nothing was closed.
bool TModuleServices::ClosePage(TEditView& view) {
    TSourceEditor* editor = view.Editor();
    if (!editor || editor->Closed()) return false;
    TModule* module = editor->Module();
    bool isProjectSource = dynamic_cast<TProject*>(module) != nullptr;
    if (editor->Modified() && !isProjectSource) {
        int answer = vcl::UIDriver().MessageBox("Save changes to " + editor->GetFileName() + "?", "Confirm",
                                                win::MB_YESNOCANCEL | win::MB_ICONQUESTION);
        if (answer == win::IDCANCEL) return false;
        if (answer == win::IDYES) Save(rtl::IPtr<ota::IOTASourceEditor>(editor));
    }
    if (isProjectSource) {
        // Removing the view may drop the editor's last reference to it, so one is held until the
        // front has been settled.
        rtl::IPtr<TEditView> keep(&view);
        ViewClosing(view);
        editor->RemoveView(view);
        FrontAfterClose();
        return true;
    }
    return Close(rtl::IPtr<ota::IOTAModule>(module));
}

// Chooses what is in front after a page or module has gone. A module still open stays if its form
// is showing, if it has no source, or if its page is in the front window; otherwise the module of
// that window's front page takes over, or none.
void TModuleServices::FrontAfterClose() {
    if (current_ && current_->IsOpen()) {
        // The module in front keeps its place unless its page went.
        TSourceEditor* s = current_->SourceEditor();
        if (formInFront_ || !s || s->ViewIn(FrontEditWindow())) return;
    }
    current_ = nullptr;
    formInFront_ = false;
    if (windows_.empty()) return;
    if (TEditView* front = FrontEditWindow().FrontPage(); front && front->Editor())
        current_ = front->Editor()->Module();
}

// ---- opening ------------------------------------------------------------------------

bool TModuleServices::AutoSaveDesktop() const {
    return ide_.Services().GetEnvironmentOption("AutoSaveDesktop") == "-1";
}

// The group's desktop goes before a single project's. Notifiers are told even when no desktop file
// exists yet: App.dpr then gives the name App.dsk. False means there is no group and no active
// project.
bool TModuleServices::SaveDesktop() {
    rtl::IPtr<TModule> project(ProjectGroup().get());
    if (!project) project = rtl::IPtr<TModule>(ActiveProject().get());
    if (!project) return false;
    std::string dsk = DesktopFile(project->GetFileName());
    NotifyFile(ota::ofnProjectDesktopSave, dsk.empty() ? rtl::ChangeFileExt(project->GetFileName(), ".dsk") : dsk);
    return true;
}

std::string TModuleServices::DesktopFile(const std::string& projectFile) const {
    return FindFileNoCase(rtl::ChangeFileExt(projectFile, ".dsk")).value_or("");
}

// The module is listed and indexed before the notification, so a notifier that looks the file up
// already finds it.
rtl::IPtr<TModule> TModuleServices::Register(const rtl::IPtr<TModule>& module) {
    modules_.push_back(module);
    Index(*module);
    NotifyFile(ota::ofnFileOpened, module->GetFileName());
    return module;
}

void TModuleServices::OpenedUnit(TModule& module) {
    // The unit's page opens after the IDE notifiers heard of the file.
    if (TSourceEditor* s = module.SourceEditor(); s && module.IsOpen()) ShowPage(*s, FrontEditWindow());
}

rtl::IPtr<TModule> TModuleServices::Open(const std::string& fileName) {
    std::string full = rtl::ExpandFileName(fileName);
    std::optional<std::string> found = FindFileNoCase(full);
    if (!found) throw rtl::EFOpenError("Cannot open file " + full);
    return OpenModule(*found, {}, true);
}

// False covers a missing or unreadable file as well as a notifier's veto, which Open returns as
// null.
bool TModuleServices::OpenFile(const std::string& fileName) {
    try {
        return Open(fileName) != nullptr;
    } catch (const rtl::Exception&) {
        return false;
    }
}

// Used for the units of a project: one that is missing or cannot be read gives null instead of an
// exception, so the rest of the project still opens.
rtl::IPtr<TModule> TModuleServices::OpenUnit(const std::string& fileName, const std::string& formName) {
    std::optional<std::string> found = FindFileNoCase(rtl::ExpandFileName(fileName));
    if (!found) return nullptr;
    try {
        return OpenModule(*found, formName, false);
    } catch (const rtl::Exception&) {
        return nullptr;
    }
}

// A file already open is returned without any announcement, and brought to the front if `show` is
// set. Null means that a notifier refused the opening; files that cannot be read or parsed throw.
rtl::IPtr<TModule> TModuleServices::OpenModule(const std::string& full, const std::string& formName, bool show) {
    if (TModule* open = Find(full)) {
        if (show) ShowModule(*open);
        return rtl::IPtr<TModule>(open);
    }
    std::string ext = rtl::UpperCase(rtl::ExtractFileExt(full));
    // Everything is read before the IDE announces anything.
    std::string bytes = ReadFileBytes(full);
    rtl::IPtr<TModule> module;
    if (ext == ".BPG") {
        TProjectGroupFile file = ParseProjectGroup(bytes, full);
        bool cancel = false;
        NotifyFile(ota::ofnFileOpening, full, cancel);
        if (cancel) return nullptr;
        rtl::IPtr<TProjectGroup> group(new TProjectGroup(*this, full, file));
        // Counted before the group is registered, so the clean-up below takes the group itself
        // along with the projects and units opened after it.
        size_t before = modules_.size();
        module = Register(rtl::IPtr<TModule>(group.get()));
        try {
            for (const auto& entry : file.Projects) {
                rtl::IPtr<TModule> p = OpenModule(entry.FileName, {}, false);
                // An entry that a notifier vetoed comes back null, and one that is not a project
                // fails the cast; both are left out of the group.
                if (auto* project = dynamic_cast<TProject*>(p.get())) group->AddProject(rtl::IPtr<TProject>(project));
            }
        } catch (...) {
            // A project that cannot be read closes what the group opened so far.
            while (modules_.size() > before) Close(rtl::IPtr<ota::IOTAModule>(modules_.back().get()));
            throw;
        }
        if (std::string dsk = DesktopFile(full); !dsk.empty()) NotifyFile(ota::ofnProjectDesktopLoad, dsk);
    } else if (ext == ".LPI" || ext == ".LPK") {
        rtl::IPtr<TProject> project = OpenLazarusProject(full, bytes);
        if (!project) return nullptr;
        module = rtl::IPtr<TModule>(project.get());
    } else if (ext == ".DPR" || ext == ".DPK" || ext == ".LPR") {
        rtl::IPtr<TProject> project(new TProject(*this, full, bytes));
        bool cancel = false;
        NotifyFile(ota::ofnFileOpening, full, cancel);
        if (cancel) return nullptr;
        // The source editor goes in before Register so that the index learns its name. The units
        // open after it, so notifiers hear of the project before its members.
        project->AddFileEditor(rtl::IPtr<ota::IOTAEditor>(new TSourceEditor(*project, full, bytes)));
        module = Register(rtl::IPtr<TModule>(project.get()));
        for (const auto& unit : project->Source().Units) OpenUnit(unit.FileName, unit.FormName);
        // Projects opened as part of a group come with `show` off, so their own desktops are not
        // loaded; the group loads its one desktop at the end.
        if (show)
            if (std::string dsk = DesktopFile(full); !dsk.empty()) NotifyFile(ota::ofnProjectDesktopLoad, dsk);
    } else {
        bool cancel = false;
        NotifyFile(ota::ofnFileOpening, full, cancel);
        if (cancel) return nullptr;
        module = rtl::IPtr<TModule>(new TModule(*this, full));
        module->AddFileEditor(rtl::IPtr<ota::IOTAEditor>(new TSourceEditor(*module, full, bytes)));
        // The form file beside the unit: Unit.dfm, or Lazarus's Unit.lfm (the same text form).
        std::optional<std::string> dfm = FindFileNoCase(rtl::ChangeFileExt(full, ".dfm"));
        if (!dfm) dfm = FindFileNoCase(rtl::ChangeFileExt(full, ".lfm"));
        // Guards the case where the form file itself is opened as text: for Main.dfm the search
        // finds Main.dfm again, and it must not become both source and form of one module.
        if (dfm && !rtl::SameText(*dfm, full)) {
            rtl::IPtr<ota::IOTAFormEditor> form;
            if (formEditorFactory_)
                form = formEditorFactory_(*module, *dfm);
            else
                form = rtl::IPtr<ota::IOTAFormEditor>(new TFormEditor(*module, *dfm));
            module->AddFileEditor(rtl::IPtr<ota::IOTAEditor>(form.get()));
        } else if (!formName.empty()) {
            module->AddFileEditor(nullptr);  // the project names a form whose file is missing
        }
        Register(module);
        OpenedUnit(*module);
    }
    if (show) {
        TModule* front = module.get();
        // A project or group shows the first unit its active project lists, if that is open:
        // App.dpr listing Main.pas and Utils.pas brings up Main.pas. Without such a unit the
        // project shows, or the group if it has no active project. With several projects and no
        // group, the one just opened stands in as active.
        if (auto* p = dynamic_cast<TProject*>(module.get()); p || dynamic_cast<TProjectGroup*>(module.get())) {
            rtl::IPtr<TProject> active = ActiveProject();
            if (!active) active = rtl::IPtr<TProject>(p);
            front = active ? active.get() : module.get();
            if (active && !active->Source().Units.empty())
                if (TModule* unit = Find(active->Source().Units.front().FileName)) front = unit;
        }
        ShowModule(*front);
    }
    return module;
}

// Builds the project from the Lazarus file, and registers it here, so the caller must not do it
// again. Units come from the project file first, then from the main source's uses clause unless
// the same file is listed, then from the search path.
rtl::IPtr<TProject> TModuleServices::OpenLazarusProject(const std::string& full, const std::string& bytes) {
    const TLazarusProjectFile lazarus = ParseLazarusProject(bytes, full);
    TProjectSourceFile source;
    source.Kind = lazarus.Package ? TProjectSourceFile::pkPackage : TProjectSourceFile::pkProgram;
    source.Name = lazarus.Name;
    source.Units = lazarus.Units;
    // A project is its main source, as a ".dpr" project is; a package is its file.
    std::string projectFile = full, mainBytes;
    if (!lazarus.MainSource.empty()) {
        std::optional<std::string> main = FindFileNoCase(lazarus.MainSource);
        if (!main) throw EProjectFileError(full, 1, "the main source " + lazarus.MainSource + " is missing");
        // The project is indexed under its main source, so opening the same ".lpi" twice is caught
        // here and not by the first lookup. If that source is open as something other than a
        // project, the result is null.
        if (TModule* open = Find(*main)) return rtl::IPtr<TProject>(dynamic_cast<TProject*>(open));
        projectFile = *main;
        mainBytes = ReadFileBytes(projectFile);
        TProjectSourceFile own = ParseProjectSource(mainBytes, projectFile);
        source.Kind = own.Kind;
        // Units its uses clause gives a file ("in '...'") or the search path finds.
        for (auto& unit : own.Units)
            if (std::none_of(source.Units.begin(), source.Units.end(),
                             [&](const auto& u) { return rtl::SameText(u.FileName, unit.FileName); }))
                source.Units.push_back(unit);
        // The search gets the list as merged so far, not just the units the project file names.
        TLazarusProjectFile listed = lazarus;
        listed.Units = source.Units;
        for (auto& unit : UnitsOnSearchPath(mainBytes, projectFile, listed)) source.Units.push_back(unit);
    }
    rtl::IPtr<TProject> project(new TProject(*this, projectFile, std::move(source)));
    bool cancel = false;
    NotifyFile(ota::ofnFileOpening, projectFile, cancel);
    if (cancel) return nullptr;
    // A package without a main source has no text to edit, so it gets no source editor.
    if (!lazarus.MainSource.empty())
        project->AddFileEditor(rtl::IPtr<ota::IOTAEditor>(new TSourceEditor(*project, projectFile, mainBytes)));
    Register(rtl::IPtr<TModule>(project.get()));
    for (const auto& unit : project->Source().Units) OpenUnit(unit.FileName, unit.FormName);
    return project;
}

// ---- closing and saving -------------------------------------------------------------

bool TModuleServices::Close(const rtl::IPtr<ota::IOTAModule>& module) {
    auto it = std::find_if(modules_.begin(), modules_.end(), [&](const rtl::IPtr<TModule>& m) {
        return static_cast<ota::IOTAModule*>(m.get()) == module.get();
    });
    if (it == modules_.end()) return false;
    // Keeps the module alive after it leaves the list, since its pointer is still compared below.
    rtl::IPtr<TModule> m = *it;
    if (auto* group = dynamic_cast<TProjectGroup*>(m.get())) {
        // The desktop is saved while the group's projects are still open. They then close from the
        // last to the first, over a copy of the list.
        std::vector<rtl::IPtr<TProject>> projects = group->Projects();
        if (AutoSaveDesktop())
            if (std::string dsk = DesktopFile(m->GetFileName()); !dsk.empty())
                NotifyFile(ota::ofnProjectDesktopSave, dsk);
        for (auto p = projects.rbegin(); p != projects.rend(); ++p) Close(rtl::IPtr<ota::IOTAModule>(p->get()));
    } else if (dynamic_cast<TProject*>(m.get()) && !ProjectGroup() && AutoSaveDesktop()) {
        if (std::string dsk = DesktopFile(m->GetFileName()); !dsk.empty()) NotifyFile(ota::ofnProjectDesktopSave, dsk);
    }
    NotifyFile(ota::ofnFileClosing, m->GetFileName());
    m->Close();
    // The editors are already released here, which is why Unindex relies on the names it recorded.
    Unindex(*m);
    indexed_.erase(m.get());
    std::erase_if(modules_, [&](const rtl::IPtr<TModule>& x) { return x.get() == m.get(); });
    // This is a bare pointer, so it has to be cleared before the last reference to the module
    // goes.
    if (current_ == m.get()) current_ = nullptr;
    FrontAfterClose();
    // An edit window other than the first goes with its last page.
    for (size_t i = windows_.size(); i-- > 1;)
        if (windows_[i]->Pages().empty()) {
            // Counting down means an erase shifts only windows already visited. With three windows
            // i takes 2 and then 1, never 0, so the first window stays even without pages.
            windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(i));
            if (frontWindow_ >= windows_.size()) frontWindow_ = windows_.size() - 1;
        }
    return true;
}

// Closing a group also closes its projects, so the loop looks at the list afresh each time. The
// windows go last, the first one included.
void TModuleServices::CloseAll() {
    while (!modules_.empty()) Close(rtl::IPtr<ota::IOTAModule>(modules_.back().get()));
    windows_.clear();
    current_ = nullptr;
}

// Takes its own copy because an answer changes it. Each file found changed on disk asks its own
// question; Yes drops the check for that file alone and the whole set is tried again, so two
// changed files ask twice. No, the default button, ends with an exception.
void SaveFiles(std::vector<rtl::TFileWrite> files) {
    for (;;) {
        try {
            rtl::WriteFilesAtomic(files);
            return;
        } catch (const rtl::EFileChanged& e) {
            int answer = vcl::UIDriver().MessageBox(
                "The file " + e.FileName() +
                    " has been modified outside the IDE since it was read.\nSave it anyway and lose those changes?",
                "Confirm", win::MB_YESNO | win::MB_ICONWARNING | win::MB_DEFBUTTON2);
            if (answer != win::IDYES)
                throw rtl::EWriteError("Cannot write file " + e.FileName() +
                                       ": it has been modified outside the IDE since it was read (not saved)");
            for (rtl::TFileWrite& f : files)
                if (f.FileName == e.FileName()) f.Expected.reset();
        }
    }
}

// The form goes first in the pair: its FormSaving notifiers may still change the unit.
std::vector<std::string> TModuleServices::SaveParts(TModule* module, TSourceEditor* source, TFormEditor* form) {
    // With nothing to write the notifiers are not called and the list is empty. Otherwise the
    // result names the files written, form first.
    if (!source && !form) return {};
    if (module) module->Notifiers().ForEach([](ota::IOTAModuleNotifier& n) { n.BeforeSave(); });
    const std::string formBytes = form ? form->TextToSave() : std::string();
    const std::string text = source ? source->Text() : std::string();
    std::vector<rtl::TFileWrite> files;
    if (form) files.push_back({form->GetFileName(), formBytes, form->DiskVersion()});
    if (source) files.push_back({source->GetFileName(), text, source->DiskVersion()});
    // If this throws, nothing below runs: the editors stay modified, their disk versions stay as
    // they were, and AfterSave is not sent.
    SaveFiles(files);
    std::vector<std::string> written;
    if (form) {
        form->Saved(formBytes);
        written.push_back(form->GetFileName());
    }
    if (source) {
        source->Buffer().MarkSaved();
        source->SetDiskVersion(rtl::FileVersionOf(text));
        written.push_back(source->GetFileName());
    }
    if (module) module->Notifiers().ForEach([](ota::IOTAModuleNotifier& n) { n.AfterSave(); });
    return written;
}

namespace {

// The module's form when the designer holds it and it has changes.
TFormEditor* ChangedForm(TModule* module) {
    // The module's editor list keeps the form alive, so the bare pointer outlasts the temporary
    // reference. A form without a root was never read into the designer and is left out, so its
    // file is not overwritten.
    auto* form = module ? dynamic_cast<TFormEditor*>(module->FormEditor().get()) : nullptr;
    return form && form->Root() && form->Modified() ? form : nullptr;
}

}  // namespace

// The source is written even when unchanged, the form only when it has changes. A closed editor
// has no module to go with it, so its text is saved without module notifiers.
void TModuleServices::Save(const rtl::IPtr<ota::IOTASourceEditor>& editor) {
    auto* s = dynamic_cast<TSourceEditor*>(editor.get());
    if (!s) throw rtl::Exception("Not a source editor of this IDE");
    TModule* module = s->Closed() ? nullptr : s->Module();
    SaveParts(module, s, ChangedForm(module));
}

// Writes just the changed parts and returns their file names; for an unchanged module that is an
// empty list, and its notifiers hear nothing.
std::vector<std::string> TModuleServices::SaveModule(TModule& module) {
    TSourceEditor* source = module.SourceEditor();
    return SaveParts(&module, source && source->Modified() ? source : nullptr, ChangedForm(&module));
}

void TModuleServices::SaveAll() {
    // Saving runs notifiers, which may open or close modules, so the loop goes over a copy that
    // also keeps each module alive. An exception from one module ends the loop and leaves the
    // later ones unsaved.
    for (const auto& m : std::vector<rtl::IPtr<TModule>>(modules_)) SaveModule(*m);
}

}  // namespace headless
