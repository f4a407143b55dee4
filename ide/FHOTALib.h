// FHOTALib: the IDE helpers every expert goes through. They answer nil or False for what
// the IDE may lawfully lack (no module open, no form, no project), raise rtl::Exception
// where a caller cannot go on, and fail an assertion naming the unit "FHOTALib" for what
// the calling code guarantees (services present, arguments set, the writer obtained).
// No helper keeps a reference between calls: what it obtained is released on every path,
// exceptions included; the one reference it returns belongs to the caller.
//
// TFHOTAServices and TFHOTAWizardServices register the add-in's IDE notifiers and its
// wizard with the IDE.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ide/IDEServices.h"
#include "ide/host/ToolsAPI.h"

namespace rtl {
class TStream;
class TStringList;
}  // namespace rtl

namespace vcl {
class TControl;
class TCustomForm;
class TPopupMenu;
}  // namespace vcl

namespace fh {

// The service T of the IDE's services object, nil when the IDE does not offer it (or no
// services object is set).
template <class T>
rtl::IPtr<T> QueryIDEService() {
    rtl::IPtr<T> service;
    rtl::Supports(BorlandIDEServices, service);
    return service;
}

// ---- modules and editors ----------------------------------------------------------------

rtl::IPtr<ota::IOTAModule> GetCurrentModule();  // nil when no file is open
int GetModuleCount();                           // asserts without module services
// Asserts without module services; nil when the file is not open.
rtl::IPtr<ota::IOTAModule> FindModuleByFileName(const std::string& fileName);
// Opens the file in the IDE (File|Open) and answers its module; nil when the IDE cannot
// open it.
rtl::IPtr<ota::IOTAModule> OpenFileModule(const std::string& fileName);
// The module's file editor `index` (nil for a file the IDE could not load); asserts on a
// nil module.
rtl::IPtr<ota::IOTAEditor> GetModuleFileEditor(const rtl::IPtr<ota::IOTAModule>& module, int index);
// The first source editor of the current module; missing file editors are skipped.
rtl::IPtr<ota::IOTASourceEditor> GetCurrentSourceEditor();
// The first form editor of the current module; nil as soon as a file editor is missing.
rtl::IPtr<ota::IOTAFormEditor> GetCurrentFormEditor();
// The first source editor of the module whose file name equals `fileName` over the whole
// path, letter case ignored; the first source editor at all when `fileName` is empty.
rtl::IPtr<ota::IOTASourceEditor> GetModuleSourceEditor(const rtl::IPtr<ota::IOTAModule>& module,
                                                       const std::string& fileName = {});
// The module's form editor; nil when it has none; asserts when two editors are forms.
rtl::IPtr<ota::IOTAFormEditor> GetModuleFormEditor(const rtl::IPtr<ota::IOTAModule>& module);
// The editor commands of the first view of the module's source editor that offers them.
rtl::IPtr<ota::IOTAEditActions> GetModuleEditActions(const rtl::IPtr<ota::IOTAModule>& module);

// ---- views and positions ------------------------------------------------------------------

// The view in front; nil when no module is open; asserts without editor services.
rtl::IPtr<ota::IOTAEditView> GetTopEditView();
// View 0 of the editor; nil for a nil editor or one without views.
rtl::IPtr<ota::IOTAEditView> GetFirstEditView(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor);
// The buffer offset of the view's cursor (nil: the top view). Raises "without valid
// editview, can not get current CharPos" when there is no view.
ota::TOTABufferOffset GetCursorOffset(const rtl::IPtr<ota::IOTAEditView>& view = nullptr);
// Moves the view's cursor to `pos` (a line below 1 as line 1) and its top line to `pos`'s
// line, or with `centre` so that the line stands in the middle of the view; then lets the
// host process pending messages (handlers may run re-entrantly here) and repaints the
// view. Nil view: the top view; asserts when there is none.
void GotoEditPos(ota::TOTAEditPos pos, const rtl::IPtr<ota::IOTAEditView>& view = nullptr, bool centre = false);
// GotoEditPos at column CharIndex + 1.
void GotoCharPos(const ota::TOTACharPos& pos, const rtl::IPtr<ota::IOTAEditView>& view = nullptr, bool centre = false);
// Repaints every view of TOTA's current source editor (raising as TOTA does).
void RepaintEditViews();
// Repaints every view of the given editor (nothing for nil).
void RepaintEditViews(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor);

// ---- editor text ----------------------------------------------------------------------------

// Appends the reader's whole text and one NUL byte to the stream, read in chunks of
// 24,576 bytes. Asserts on a nil reader or stream.
void ReadReaderText(const rtl::IPtr<ota::IOTAEditReader>& reader, rtl::TStream* stream);
// Clears the stream, then writes the editor's whole text into it (no NUL), read in chunks
// of 16,383 bytes. Asserts on a nil editor or stream.
void ReadSourceEditorText(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor, rtl::TStream* stream);
// A new undoable writer on the editor (nil: the current source editor); asserts "Edit
// writer not available" when there is none.
rtl::IPtr<ota::IOTAEditWriter> GetEditWriter(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor = nullptr);
// Deletes `count` bytes at `offset` as one undo step (nil editor: the current one).
void DeleteEditorText(ota::TOTABufferOffset offset, int32_t count,
                      const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor = nullptr);
// Puts the editor's whole text on the clipboard in place of its contents, read by buffer
// offsets (ReadSourceEditorText), so that no line is cut short at the last column a
// 16-bit position holds; the user's block and cursor are not touched. Nothing happens
// for an editor without views; asserts on nil.
void CopyBufferToClipboard(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor);
// The offset of the first `implementation` keyword of the editor's text (nil: the current
// source editor; asserts "Can not get current source editor" when there is none). Words in
// comments and strings never count. False when there is none.
bool FindImplementationOffset(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor, ota::TOTABufferOffset& offset);

// ---- projects -----------------------------------------------------------------------------

// The first open project group; nil when none; asserts without module services.
rtl::IPtr<ota::IOTAProjectGroup> GetProjectGroup();
// The open group's active project, else the only open project; nil when none or when
// several projects are open without a group.
rtl::IPtr<ota::IOTAProject> GetCurrentProject();

// ---- IDE windows and components -----------------------------------------------------------------

// The "EditorLocalMenu" of the edit window showing view `viewIndex` of the current source
// editor; nil when there is no source editor.
vcl::TPopupMenu* GetEditorLocalMenu(int viewIndex);
// The "EditorLocalMenu" of the view's edit window; nil for a nil view or one without window.
vcl::TPopupMenu* GetViewLocalMenu(const rtl::IPtr<ota::IOTAEditView>& view);
// The name of the file in front (a ".dfm" while a form is in front).
std::string GetCurrentIdeFile();
// True for a form file name: extension ".dfm", letter case ignored.
bool IsDfmFileName(const std::string& fileName);
// The application's component "AppBuilder" (the IDE's main form); raises "Can not Find
// AppBuilder Class".
vcl::TCustomForm* GetAppBuilderForm();
// The main form's "AlignPalette" form; nil when missing (raises as GetAppBuilderForm).
vcl::TCustomForm* GetAlignPaletteForm();
// The child control of the alignment palette's "Panel1" named exactly `name`; nil when
// the palette, the panel or the control is missing.
vcl::TControl* FindAlignPaletteButton(const std::string& name);
// Every component class name of every installed package, packages and components in
// the IDE's order. Asserts without package services.
std::unique_ptr<rtl::TStringList> GetInstalledComponentNames();

// ---- settings ---------------------------------------------------------------------------------

std::string GetIdeBaseRegistryKey();  // asserts without IDE services
// The environment option as text; empty (or nothing set) without IDE services.
std::string GetEnvironmentOption(const std::string& name);
void SetEnvironmentOption(const std::string& name, const std::string& value);
bool IsAutoSaveDesktopOn();    // "AutoSaveDesktop" is "-1"
void EnableAutoSaveDesktop();  // sets "AutoSaveDesktop" to "-1"
// True when a value name of the current user's key "Software\Borland\Delphi\5.0\Known
// IDE Packages" names a file whose name contains CODERUSH (letter case ignored); False
// when the key is missing, which is not created.
bool HasCodeRushPackage();

// ---- registration -----------------------------------------------------------------------------

class TFHOTAServices {
public:
    TFHOTAServices() = delete;
    // The index RemoveNotifier takes (-1 when the IDE refused it). Asserts without IDE services.
    static int AddNotifier(const rtl::IPtr<ota::IOTAIDENotifier>& notifier);
    // Nothing when the IDE's services are already gone.
    static void RemoveNotifier(int index);
};

class TFHOTAWizardServices {
public:
    TFHOTAWizardServices() = delete;
    // The index RemoveWizard takes (-1 when the IDE refused it). Asserts without wizard services.
    static int AddWizard(const rtl::IPtr<ota::IOTAWizard>& wizard);
    // Nothing when the IDE's services are already gone.
    static void RemoveWizard(int index);
};

}  // namespace fh
