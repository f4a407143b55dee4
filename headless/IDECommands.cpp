/*
 * Ties named actions of the main window to editing, file and view operations for as long as the
 * object lives. The constructor and destructor walk the same table from Commands(), so what one
 * binds the other can release. A fired action reaches a handler that asks the IDE for its module
 * services at that moment; the editing handlers go through FrontPage() and do nothing when it
 * gives no page. The main form must hold its actions before construction and must still exist at
 * destruction.
 */
#include "headless/IDECommands.h"

#include "headless/HeadlessIDE.h"
#include "headless/modules/EditView.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "platform/ActnList.h"
#include "platform/Forms.h"

namespace headless {

// Built afresh on each call. The events are bound to this object, so the destructor can rebuild
// the table and compare it with what the actions hold.
std::vector<std::pair<const char*, rtl::TNotifyEvent>> TIDECommands::Commands() {
    using E = rtl::TNotifyEvent;
    return {{"EditUndoCommand", E::Bind<&TIDECommands::Undo>(this)},
            {"EditRedoCommand", E::Bind<&TIDECommands::Redo>(this)},
            {"EditCutCommand", E::Bind<&TIDECommands::Cut>(this)},
            {"EditCopyCommand", E::Bind<&TIDECommands::Copy>(this)},
            {"EditPasteCommand", E::Bind<&TIDECommands::Paste>(this)},
            {"EditDeleteCommand", E::Bind<&TIDECommands::Delete>(this)},
            {"EditSelectAllCommand", E::Bind<&TIDECommands::SelectAll>(this)},
            {"FileSaveCommand", E::Bind<&TIDECommands::Save>(this)},
            {"FileSaveAllCommand", E::Bind<&TIDECommands::SaveAll>(this)},
            {"FileCloseCommand", E::Bind<&TIDECommands::Close>(this)},
            {"ViewToggleFormCommand", E::Bind<&TIDECommands::ToggleForm>(this)}};
}

// Null both for a missing component and for one that is not a TAction, so callers need one test.
vcl::TAction* TIDECommands::Find(const char* name) const {
    return dynamic_cast<vcl::TAction*>(ide_.MainForm().FindComponent(name));
}

TIDECommands::TIDECommands(THeadlessIDE& ide) : ide_(ide) {
    // Actions the main window lacks at this point are skipped and are not bound later.
    for (const auto& [name, handler] : Commands())
        if (vcl::TAction* action = Find(name)) action->OnExecute = handler;
}

TIDECommands::~TIDECommands() {
    // An add-in may have put a handler of its own in place (and keeps ours to call).
    for (const auto& [name, handler] : Commands())
        if (vcl::TAction* action = Find(name); action && action->OnExecute == handler) action->OnExecute = nullptr;
}

TEditView* TIDECommands::FrontPage() const {
    TModuleServices& modules = ide_.Modules();
    // Tested before the top view, so that Cut or Delete with a form in front leaves the text page
    // alone.
    if (modules.FormInFront()) return nullptr;
    return dynamic_cast<TEditView*>(modules.GetTopView().get());
}

void TIDECommands::Undo(rtl::TObject*) {
    if (TEditView* v = FrontPage(); v && v->Editor()) v->Editor()->Undo();
}

void TIDECommands::Redo(rtl::TObject*) {
    if (TEditView* v = FrontPage(); v && v->Editor()) v->Editor()->Redo();
}

void TIDECommands::Cut(rtl::TObject*) {
    if (TEditView* v = FrontPage()) v->CutBlock();
}

void TIDECommands::Copy(rtl::TObject*) {
    if (TEditView* v = FrontPage()) v->CopyBlock();
}

void TIDECommands::Paste(rtl::TObject*) {
    if (TEditView* v = FrontPage()) v->PasteClipboard();
}

void TIDECommands::Delete(rtl::TObject*) {
    if (TEditView* v = FrontPage()) v->DeleteBlock();
}

void TIDECommands::SelectAll(rtl::TObject*) {
    if (TEditView* v = FrontPage()) v->SelectAll();
}

void TIDECommands::Save(rtl::TObject*) {
    TModuleServices& modules = ide_.Modules();
    if (TModule* m = dynamic_cast<TModule*>(modules.CurrentModule().get())) modules.SaveModule(*m);
}

void TIDECommands::SaveAll(rtl::TObject*) {
    ide_.Modules().SaveAll();
    ide_.Modules().SaveDesktop();
}

void TIDECommands::Close(rtl::TObject*) {
    // Unlike the editing commands, this does not ask whether a form is in front.
    if (auto* v = dynamic_cast<TEditView*>(ide_.Modules().GetTopView().get())) ide_.Modules().ClosePage(*v);
}

void TIDECommands::ToggleForm(rtl::TObject*) { ide_.Modules().ToggleFormUnit(); }

}  // namespace headless
