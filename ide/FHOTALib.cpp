/*
 * Gives the rest of the program plain functions over the IDE's services: they find modules,
 * editors, views, projects and windows, move the cursor, read and delete editor text, and register
 * notifiers and wizards. A lookup usually runs from the current module through its file editors to
 * a view, reader or writer. There are two ways to reach a service: RequiredService fails an
 * assertion when it is missing, while a direct QueryIDEService lets the function return null or an
 * empty value, or do nothing. Nothing is cached here, so each call asks the IDE afresh.
 */
#include "ide/FHOTALib.h"

#include <vector>

#include "ide/FHPasParser.h"
#include "ide/TOTA.h"
#include "platform/Classes.h"
#include "platform/Clipbrd.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

// Assertions of this unit name the unit, whatever the C++ file is called. The message
// becomes a string only when the assertion fails: these run once per editor call.
#define FHOTA_ASSERT(condition, message)                                         \
    do {                                                                         \
        if (!(condition)) ::rtl::Assert(false, (message), "FHOTALib", __LINE__); \
    } while (0)

namespace fh {

using rtl::IPtr;

namespace {

const char* const NoMessage = "Assertion failure";

// For callers that cannot go on without the service: they use the result with no null test of
// their own. Code that must also work without the service calls QueryIDEService and tests the
// result.
template <class T>
IPtr<T> RequiredService() {
    IPtr<T> service = QueryIDEService<T>();
    FHOTA_ASSERT(service != nullptr, NoMessage);
    return service;
}

}  // namespace

// ---- modules and editors ----------------------------------------------------------------

rtl::IPtr<ota::IOTAModule> GetCurrentModule() {
    // A missing service gives null, the same answer callers already handle for no open module.
    IPtr<ota::IOTAModuleServices> services = QueryIDEService<ota::IOTAModuleServices>();
    return services ? services->CurrentModule() : nullptr;
}

int GetModuleCount() { return RequiredService<ota::IOTAModuleServices>()->GetModuleCount(); }

rtl::IPtr<ota::IOTAModule> FindModuleByFileName(const std::string& fileName) {
    return RequiredService<ota::IOTAModuleServices>()->FindModule(fileName);
}

rtl::IPtr<ota::IOTAModule> OpenFileModule(const std::string& fileName) {
    // OpenFile only tells success, so the module is looked up by the same file name afterwards.
    if (!RequiredService<ota::IOTAActionServices>()->OpenFile(fileName)) return nullptr;
    return FindModuleByFileName(fileName);
}

rtl::IPtr<ota::IOTAEditor> GetModuleFileEditor(const rtl::IPtr<ota::IOTAModule>& module, int index) {
    FHOTA_ASSERT(module != nullptr, NoMessage);
    return module->GetModuleFileEditor(index);
}

rtl::IPtr<ota::IOTASourceEditor> GetCurrentSourceEditor() {
    IPtr<ota::IOTAModule> module = GetCurrentModule();
    if (!module) return nullptr;
    IPtr<ota::IOTASourceEditor> sourceEditor;
    // The first source editor in index order wins. Supports fills sourceEditor when the cast
    // succeeds, so the variable can be returned directly.
    for (int i = 0, count = module->GetModuleFileCount(); i < count; ++i)
        if (rtl::Supports(module->GetModuleFileEditor(i), sourceEditor)) return sourceEditor;
    return nullptr;
}

rtl::IPtr<ota::IOTAFormEditor> GetCurrentFormEditor() {
    IPtr<ota::IOTAModule> module = GetCurrentModule();
    if (!module) return nullptr;
    IPtr<ota::IOTAFormEditor> formEditor;
    for (int i = 0, count = module->GetModuleFileCount(); i < count; ++i) {
        IPtr<ota::IOTAEditor> editor = module->GetModuleFileEditor(i);
        // A null editor ends the search with null; later indexes are not tried.
        if (!editor) return nullptr;
        if (rtl::Supports(editor, formEditor)) return formEditor;
    }
    return nullptr;
}

// With an empty fileName the module's first source editor is taken; otherwise the name must match
// as a whole, in any letter case. Null when the module is null or nothing matches.
rtl::IPtr<ota::IOTASourceEditor> GetModuleSourceEditor(const rtl::IPtr<ota::IOTAModule>& module,
                                                       const std::string& fileName) {
    if (!module) return nullptr;
    IPtr<ota::IOTASourceEditor> sourceEditor;
    for (int i = 0, count = module->GetModuleFileCount(); i < count; ++i)
        if (rtl::Supports(module->GetModuleFileEditor(i), sourceEditor) &&
            (fileName.empty() || rtl::SameText(sourceEditor->GetFileName(), fileName)))
            return sourceEditor;
    return nullptr;
}

rtl::IPtr<ota::IOTAFormEditor> GetModuleFormEditor(const rtl::IPtr<ota::IOTAModule>& module) {
    if (!module) return nullptr;
    IPtr<ota::IOTAFormEditor> result, formEditor;
    for (int i = 0, count = module->GetModuleFileCount(); i < count; ++i) {
        if (!rtl::Supports(module->GetModuleFileEditor(i), formEditor)) continue;
        // The loop runs on after the first hit so that this can check that a module has at most
        // one form editor. Returning early would hide a second one.
        FHOTA_ASSERT(result == nullptr, NoMessage);
        result = formEditor;
    }
    return result;
}

// Edit actions are reached through a view, so a module whose source editor has no open view gives
// null.
rtl::IPtr<ota::IOTAEditActions> GetModuleEditActions(const rtl::IPtr<ota::IOTAModule>& module) {
    IPtr<ota::IOTASourceEditor> sourceEditor = GetModuleSourceEditor(module);
    if (!sourceEditor) return nullptr;
    IPtr<ota::IOTAEditActions> actions;
    for (int i = 0, count = sourceEditor->GetEditViewCount(); i < count; ++i)
        if (rtl::Supports(sourceEditor->GetEditView(i), actions)) return actions;
    return nullptr;
}

// ---- views and positions ------------------------------------------------------------------

rtl::IPtr<ota::IOTAEditView> GetTopEditView() {
    // Tested first, so that having no module gives null before the editor services are required.
    if (!GetCurrentModule()) return nullptr;
    return RequiredService<ota::IOTAEditorServices>()->GetTopView();
}

rtl::IPtr<ota::IOTAEditView> GetFirstEditView(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor) {
    if (!sourceEditor || sourceEditor->GetEditViewCount() <= 0) return nullptr;
    return sourceEditor->GetEditView(0);
}

// Gives the cursor's place as an offset into the editor's text, for the passed view or, when that
// is null, the top view. It throws when there is no view or the view has no position, since no
// offset could stand for that.
ota::TOTABufferOffset GetCursorOffset(const rtl::IPtr<ota::IOTAEditView>& view) {
    IPtr<ota::IOTAEditView> target = view ? view : GetTopEditView();
    IPtr<ota::IOTAEditPosition> position;
    if (target) position = target->GetPosition();
    if (!position) throw rtl::Exception("without valid editview, can not get current CharPos");
    // Editor columns count from 1 and character indexes from 0: column 1 becomes index 0. The row
    // is passed on as it is.
    ota::TOTACharPos charPos{ota::ClampColumn(position->GetColumn() - 1), position->GetRow()};
    return target->CharPosToPos(charPos);
}

// Scrolls the view, then places the cursor. A null view means the top view, and one must exist.
// Without centre the target line becomes the top line of the window.
void GotoEditPos(ota::TOTAEditPos pos, const rtl::IPtr<ota::IOTAEditView>& view, bool centre) {
    IPtr<ota::IOTAEditView> target = view ? view : GetTopEditView();
    FHOTA_ASSERT(target != nullptr, NoMessage);
    if (pos.Line < 1) pos.Line = 1;
    ota::TOTAEditPos top = pos;
    if (centre) top.Line = pos.Line - target->GetViewSize().cy / 2 + 1;
    if (top.Line < 1) top.Line = 1;
    // The top position starts at column 1 whatever column the cursor goes to.
    top.Col = 1;
    target->SetTopPos(top);
    target->SetCursorPos(pos);
    // Messages already waiting are handled before the view is painted. Application is tested
    // because it may be null.
    if (vcl::Application) vcl::Application->ProcessMessages();
    target->Paint();
}

// The reverse of the step in GetCursorOffset: index 0 becomes column 1, clamped to what a column
// can hold.
void GotoCharPos(const ota::TOTACharPos& pos, const rtl::IPtr<ota::IOTAEditView>& view, bool centre) {
    GotoEditPos(ota::TOTAEditPos{ota::ClampColumn(pos.CharIndex + 1), pos.Line}, view, centre);
}

void RepaintEditViews() { RepaintEditViews(TOTA::CurrentSourceEditor()); }

void RepaintEditViews(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor) {
    if (!sourceEditor) return;
    for (int i = 0, count = sourceEditor->GetEditViewCount(); i < count; ++i)
        if (IPtr<ota::IOTAEditView> view = sourceEditor->GetEditView(i)) view->Paint();
}

// ---- editor text ----------------------------------------------------------------------------

void ReadReaderText(const rtl::IPtr<ota::IOTAEditReader>& reader, rtl::TStream* stream) {
    FHOTA_ASSERT(reader != nullptr, NoMessage);
    FHOTA_ASSERT(stream != nullptr, NoMessage);
    // A read shorter than this marks the end of the text. For 50000 bytes the reads give 24576,
    // 24576 and 848; for exactly 24576 a second read gives 0 and only the terminator is left to
    // write.
    constexpr int32_t ChunkSize = 24576;
    std::vector<char> buffer(ChunkSize + 1);
    ota::TOTABufferOffset offset = 0;
    int32_t read = reader->GetText(offset, buffer.data(), ChunkSize);
    while (read == ChunkSize) {
        stream->WriteBuffer(buffer.data(), read);
        offset += read;
        read = reader->GetText(offset, buffer.data(), ChunkSize);
    }
    // A negative result counts as no text, so the index below stays valid.
    if (read < 0) read = 0;
    // The stream ends with a zero byte, so its contents can be handed on as a C string, as
    // FindImplementationOffset does. The stream is thus one byte longer than the text, and writing
    // starts at its current position.
    buffer[static_cast<size_t>(read)] = '\0';
    stream->WriteBuffer(buffer.data(), read + 1);
}

// Replaces the stream's contents with the editor's text and, unlike ReadReaderText, adds no
// terminator: the stream's size is the text's length, which CopyBufferToClipboard relies on.
void ReadSourceEditorText(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor, rtl::TStream* stream) {
    FHOTA_ASSERT(sourceEditor != nullptr, NoMessage);
    FHOTA_ASSERT(stream != nullptr, NoMessage);
    constexpr int32_t BufferSize = 16384;
    constexpr int32_t ChunkSize = BufferSize - 1;
    IPtr<ota::IOTAEditReader> reader = sourceEditor->CreateReader();
    stream->SetSize(0);
    stream->SetPosition(0);
    std::vector<char> buffer(BufferSize);
    ota::TOTABufferOffset offset = 0;
    int32_t read;
    do {
        read = reader->GetText(offset, buffer.data(), ChunkSize);
        if (read > 0) stream->WriteBuffer(buffer.data(), read);
        // A full chunk means more may follow. A text of 40000 bytes comes as 16383, 16383 and
        // 7234.
        offset += read;
    } while (read == ChunkSize);
}

rtl::IPtr<ota::IOTAEditWriter> GetEditWriter(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor) {
    // The caller's editor is used as it is, without a reference of its own: this runs
    // once per deletion of the comment striper.
    IPtr<ota::IOTASourceEditor> current = sourceEditor ? nullptr : GetCurrentSourceEditor();
    // The raw pointer stays valid because either the caller's reference or current holds the
    // editor until the function returns.
    ota::IOTASourceEditor* editor = sourceEditor ? sourceEditor.get() : current.get();
    IPtr<ota::IOTAEditWriter> writer;
    if (editor) writer = editor->CreateUndoableWriter();
    // Fails both when no editor was found and when the editor gave no writer, so callers can use
    // the result untested.
    FHOTA_ASSERT(writer != nullptr, "Edit writer not available");
    return writer;
}

// Deletes count bytes from offset: offset 100 and count 20 remove 100 to 119. Text behind them
// moves down by count once the change is committed, so several deletions with offsets taken
// beforehand must run from the end of the text to its start.
void DeleteEditorText(ota::TOTABufferOffset offset, int32_t count,
                      const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor) {
    IPtr<ota::IOTAEditWriter> writer = GetEditWriter(sourceEditor);
    // The writer works forward through the text: what lies before offset must be copied, or it
    // would not be kept.
    writer->CopyTo(offset);
    writer->DeleteTo(offset + count);
    // The last reference commits the change as one undo step.
}

void CopyBufferToClipboard(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor) {
    FHOTA_ASSERT(sourceEditor != nullptr, NoMessage);
    // An editor without a view leaves the clipboard as it was.
    if (!GetFirstEditView(sourceEditor)) return;
    // Read by buffer offsets: a block marked through the cursor would end at the last
    // column a 16-bit Col can hold and cut a longer last line short. The user's block and
    // cursor stay as they are.
    rtl::TMemoryStream text;
    ReadSourceEditorText(sourceEditor, &text);
    vcl::Clipboard().SetAsText(
        std::string(reinterpret_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size())));
}

// Finds the first implementation token by parsing the whole text. When there is none it returns
// false and leaves offset unchanged.
bool FindImplementationOffset(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor, ota::TOTABufferOffset& offset) {
    IPtr<ota::IOTASourceEditor> editor = sourceEditor ? sourceEditor : GetCurrentSourceEditor();
    FHOTA_ASSERT(editor != nullptr, "Can not get current source editor");
    rtl::TMemoryStream text;
    ReadReaderText(editor->CreateReader(), &text);
    TFHPasParser parser;
    // The parser gets only a pointer, so it needs the terminator ReadReaderText wrote, and text
    // must outlive it.
    parser.SetBuffer(reinterpret_cast<const char*>(text.Memory()));
    parser.Next();
    for (;;) {
        const TFHPasToken& token = parser.Token();
        if (token.Kind() == pkEndOfText) return false;
        if (token.Kind() == pkImplementation) {
            // The buffer was read from offset 0, so a position in it is also an offset in the
            // editor.
            offset = token.Start();
            return true;
        }
        parser.NextNoJunk();
    }
}

// ---- projects -----------------------------------------------------------------------------

rtl::IPtr<ota::IOTAProjectGroup> GetProjectGroup() {
    IPtr<ota::IOTAModuleServices> services = RequiredService<ota::IOTAModuleServices>();
    IPtr<ota::IOTAProjectGroup> group;
    for (int i = 0, count = services->GetModuleCount(); i < count; ++i)
        if (rtl::Supports(services->GetModule(i), group)) return group;
    return nullptr;
}

// A project group decides with its active project, wherever it stands in the module list. Without
// a group a single open project is the answer; with two or more the result is null, as none can be
// preferred.
rtl::IPtr<ota::IOTAProject> GetCurrentProject() {
    IPtr<ota::IOTAModuleServices> services = QueryIDEService<ota::IOTAModuleServices>();
    if (!services) return nullptr;
    IPtr<ota::IOTAProject> found, project;
    IPtr<ota::IOTAProjectGroup> group;
    bool ambiguous = false;
    for (int i = 0, count = services->GetModuleCount(); i < count; ++i) {
        IPtr<ota::IOTAModule> module = services->GetModule(i);
        if (rtl::Supports(module, group)) return group->GetActiveProject();
        if (rtl::Supports(module, project)) {
            if (found)
                ambiguous = true;
            else
                found = project;
        }
    }
    return ambiguous ? nullptr : found;
}

// ---- IDE windows and components -----------------------------------------------------------------

vcl::TPopupMenu* GetEditorLocalMenu(int viewIndex) {
    IPtr<ota::IOTASourceEditor> sourceEditor = GetCurrentSourceEditor();
    if (!sourceEditor) return nullptr;
    return GetViewLocalMenu(sourceEditor->GetEditView(viewIndex));
}

// The menu is found by its component name in the view's edit window. The result is null when the
// window is missing, has no such component or holds one of another type.
vcl::TPopupMenu* GetViewLocalMenu(const rtl::IPtr<ota::IOTAEditView>& view) {
    if (!view) return nullptr;
    vcl::TCustomForm* window = view->GetEditWindow();
    return window ? dynamic_cast<vcl::TPopupMenu*>(window->FindComponent("EditorLocalMenu")) : nullptr;
}

std::string GetCurrentIdeFile() { return RequiredService<ota::IToolServices>()->GetCurrentFile(); }

bool IsDfmFileName(const std::string& fileName) { return rtl::SameText(rtl::ExtractFileExt(fileName), ".dfm"); }

// Throws instead of returning null, so GetAlignPaletteForm can use the form untested.
vcl::TCustomForm* GetAppBuilderForm() {
    vcl::TCustomForm* form =
        vcl::Application ? dynamic_cast<vcl::TCustomForm*>(vcl::Application->FindComponent("AppBuilder")) : nullptr;
    if (!form) throw rtl::Exception("Can not Find AppBuilder Class");
    return form;
}

vcl::TCustomForm* GetAlignPaletteForm() {
    return dynamic_cast<vcl::TCustomForm*>(GetAppBuilderForm()->FindComponent("AlignPalette"));
}

// Looks only at the direct children of the panel and compares names exactly, letter case included.
// A missing palette or panel gives null, but a missing main window throws.
vcl::TControl* FindAlignPaletteButton(const std::string& name) {
    vcl::TCustomForm* palette = GetAlignPaletteForm();
    if (!palette) return nullptr;
    auto* panel = dynamic_cast<vcl::TWinControl*>(palette->FindComponent("Panel1"));
    if (!panel) return nullptr;
    for (int i = 0, count = panel->ControlCount(); i < count; ++i)
        if (panel->Controls(i)->Name() == name) return panel->Controls(i);
    return nullptr;
}

// Lists the names package by package; the caller owns the list.
std::unique_ptr<rtl::TStringList> GetInstalledComponentNames() {
    IPtr<ota::IOTAPackageServices> packages = RequiredService<ota::IOTAPackageServices>();
    auto names = std::make_unique<rtl::TStringList>();
    for (int p = 0, packageCount = packages->GetPackageCount(); p < packageCount; ++p)
        for (int c = 0, componentCount = packages->GetComponentCount(p); c < componentCount; ++c)
            names->Add(packages->GetComponentName(p, c));
    return names;
}

// ---- settings ---------------------------------------------------------------------------------

std::string GetIdeBaseRegistryKey() { return RequiredService<ota::IOTAServices>()->GetBaseRegistryKey(); }

std::string GetEnvironmentOption(const std::string& name) {
    IPtr<ota::IOTAServices> services = QueryIDEService<ota::IOTAServices>();
    return services ? services->GetEnvironmentOption(name) : std::string();
}

void SetEnvironmentOption(const std::string& name, const std::string& value) {
    if (IPtr<ota::IOTAServices> services = QueryIDEService<ota::IOTAServices>())
        services->SetEnvironmentOption(name, value);
}

// Must compare with the same text EnableAutoSaveDesktop writes. Anything else reads as off, also
// the empty string returned without the service.
bool IsAutoSaveDesktopOn() { return GetEnvironmentOption("AutoSaveDesktop") == "-1"; }

void EnableAutoSaveDesktop() { SetEnvironmentOption("AutoSaveDesktop", "-1"); }

bool HasCodeRushPackage() {
    vcl::TRegistry registry;
    if (!registry.OpenKeyReadOnly("Software\\Borland\\Delphi\\5.0\\Known IDE Packages")) return false;
    rtl::TStringList names;
    registry.GetValueNames(&names);
    // Each value name is treated as a file path: the folder is cut off first, so a match in a
    // folder's name does not count. Upper case makes the search ignore letter case, and Pos counts
    // from 1, with 0 for no match.
    for (int i = 0; i < names.Count(); ++i)
        if (rtl::Pos("CODERUSH", rtl::UpperCase(rtl::ExtractFileName(names.Strings(i)))) > 0) return true;
    return false;
}

// ---- registration -----------------------------------------------------------------------------

int TFHOTAServices::AddNotifier(const rtl::IPtr<ota::IOTAIDENotifier>& notifier) {
    // The returned index is what RemoveNotifier needs later, so the caller must keep it.
    return RequiredService<ota::IOTAServices>()->AddNotifier(notifier);
}

void TFHOTAServices::RemoveNotifier(int index) {
    // Unlike AddNotifier this does nothing when the service is gone, so cleaning up late raises no
    // assertion.
    if (IPtr<ota::IOTAServices> services = QueryIDEService<ota::IOTAServices>()) services->RemoveNotifier(index);
}

int TFHOTAWizardServices::AddWizard(const rtl::IPtr<ota::IOTAWizard>& wizard) {
    return RequiredService<ota::IOTAWizardServices>()->AddWizard(wizard);
}

// Takes the index AddWizard returned, and is quiet without the service, as RemoveNotifier is.
void TFHOTAWizardServices::RemoveWizard(int index) {
    if (IPtr<ota::IOTAWizardServices> services = QueryIDEService<ota::IOTAWizardServices>())
        services->RemoveWizard(index);
}

}  // namespace fh
