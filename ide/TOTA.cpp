/*
 * Two kinds of look-up live here. The walk from the current module down to an editor, designer or
 * view turns a null at each step into an exception, so its callers need no null check of their
 * own. The look-ups by file name, service or toolbar name, and the breakpoint count, give null or
 * 0 instead. Nothing is cached: each call starts again from the services, so two calls in a row
 * may reach different editors if the current module changes in between.
 */
#include "ide/TOTA.h"

#include "ide/FHOTALib.h"
#include "platform/SysUtils.h"

namespace fh {

using rtl::IPtr;

rtl::IPtr<ota::IOTAModule> TOTA::CurrentModule() {
    IPtr<ota::IOTAModule> module;
    // Without module services the pointer stays null, so that case and "no current module" end in
    // the same exception.
    if (IPtr<ota::IOTAModuleServices> services = ModuleServices()) module = services->CurrentModule();
    if (!module) throw rtl::Exception("Sorry, no Module available");
    return module;
}

rtl::IPtr<ota::IOTASourceEditor> TOTA::CurrentSourceEditor() {
    IPtr<ota::IOTAModule> module = CurrentModule();
    int count = module->GetModuleFileCount();
    if (count <= 0) throw rtl::Exception("Sorry, no file module available");
    IPtr<ota::IOTASourceEditor> sourceEditor;
    for (int i = 0; i < count; ++i) {
        IPtr<ota::IOTAEditor> editor = module->GetModuleFileEditor(i);
        if (!editor) throw rtl::Exception("Sorry, no ModuleFileEditor available");
        // The first match wins: with a form editor at 0 and a source editor at 1, index 0 fails
        // the query and 1 is returned. A null editor met before the match raises.
        if (rtl::Supports(editor, sourceEditor)) return sourceEditor;
    }
    throw rtl::Exception("Sorry, no SourceEditor available");
}

rtl::IPtr<ota::IOTAFormEditor> TOTA::CurrentFormEditor() {
    IPtr<ota::IOTAModule> module = CurrentModule();
    IPtr<ota::IOTAFormEditor> formEditor;
    // A count of 0 skips the loop and ends in the "no FormEditor" exception.
    for (int i = 0, count = module->GetModuleFileCount(); i < count; ++i) {
        IPtr<ota::IOTAEditor> editor = module->GetModuleFileEditor(i);
        if (!editor) throw rtl::Exception("Sorry, no ModuleFileEditor available");
        if (rtl::Supports(editor, formEditor)) return formEditor;
    }
    throw rtl::Exception("Sorry, no FormEditor available");
}

rtl::IPtr<ota::IFormDesigner> TOTA::FormDesigner() {
    IPtr<ota::IOTAFormEditor> formEditor = CurrentFormEditor();
    IPtr<ota::IFormDesigner> designer;
    IPtr<ota::INTAFormEditor> native;
    // A form editor without the native interface leaves the designer null, just as a null designer
    // does.
    if (rtl::Supports(formEditor, native)) designer = native->GetFormDesigner();
    if (!designer) throw rtl::Exception("Sorry, no FormDesigner available");
    return designer;
}

int TOTA::EditViewCount() { return CurrentSourceEditor()->GetEditViewCount(); }

rtl::IPtr<ota::IOTAEditView> TOTA::EditView(int index) {
    IPtr<ota::IOTASourceEditor> sourceEditor = CurrentSourceEditor();
    // An index the editor does not have is as good as no view at all.
    if (index < 0 || index >= sourceEditor->GetEditViewCount()) throw rtl::Exception("Sorry, no EditView available");
    // Count and view come from the same editor reference, so the checked index fits: with 2 views,
    // 0 and 1 pass, -1 and 2 raise.
    IPtr<ota::IOTAEditView> view = sourceEditor->GetEditView(index);
    if (!view) throw rtl::Exception("Sorry, no EditView available");
    return view;
}

// Each of these four finds the editor anew; to keep both bounds on one buffer, hold a single
// CurrentSourceEditor result.
ota::TOTACharPos TOTA::BlockStart() { return CurrentSourceEditor()->GetBlockStart(); }
ota::TOTACharPos TOTA::BlockAfter() { return CurrentSourceEditor()->GetBlockAfter(); }
void TOTA::SetBlockStart(const ota::TOTACharPos& pos) { CurrentSourceEditor()->SetBlockStart(pos); }
void TOTA::SetBlockAfter(const ota::TOTACharPos& pos) { CurrentSourceEditor()->SetBlockAfter(pos); }

rtl::IPtr<ota::IOTAModule> TOTA::FindModule(const std::string& fileName) {
    IPtr<ota::IOTAModuleServices> services = ModuleServices();
    // Null means either no module services or no such module.
    return services ? services->FindModule(fileName) : nullptr;
}

rtl::IPtr<ota::IOTAModuleServices> TOTA::ModuleServices() { return QueryIDEService<ota::IOTAModuleServices>(); }
rtl::IPtr<ota::INTAServices> TOTA::UIServices() { return QueryIDEService<ota::INTAServices>(); }
rtl::IPtr<ota::IOTADebuggerServices> TOTA::DebuggerServices() { return QueryIDEService<ota::IOTADebuggerServices>(); }

vcl::TCustomActionList* TOTA::IdeActionList() {
    IPtr<ota::INTAServices> services = UIServices();
    // The raw pointer outlives the local services reference and keeps nothing alive itself.
    return services ? services->GetActionList() : nullptr;
}

vcl::TCustomImageList* TOTA::IdeImageList() {
    IPtr<ota::INTAServices> services = UIServices();
    return services ? services->GetImageList() : nullptr;
}

vcl::TToolBar* TOTA::IdeToolBar(const std::string& name) {
    IPtr<ota::INTAServices> services = UIServices();
    return services ? services->GetToolBar(name) : nullptr;
}

int TOTA::BreakpointCount() {
    IPtr<ota::IOTADebuggerServices> services = DebuggerServices();
    return services ? services->GetSourceBkptCount() : 0;
}

}  // namespace fh
