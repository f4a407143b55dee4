// TOTA: the walk from the IDE's services object to the current module, its editors and
// views, for callers that cannot go on without them. Every method raises rtl::Exception
// with a fixed text when the IDE lacks the thing; an action handler lets it reach the
// IDE, which shows the text. The class has no state: each call starts from the services
// object and releases what it obtained, except the reference it returns.
#pragma once

#include <string>

#include "ide/host/ToolsAPI.h"

namespace vcl {
class TCustomActionList;
class TCustomImageList;
class TToolBar;
}  // namespace vcl

namespace fh {

class TOTA {
public:
    TOTA() = delete;

    // "Sorry, no Module available"
    static rtl::IPtr<ota::IOTAModule> CurrentModule();
    // The first file editor of the current module that is a source editor.
    // "Sorry, no file module available" (no file editors), "Sorry, no ModuleFileEditor
    // available" (a file editor is missing), "Sorry, no SourceEditor available".
    static rtl::IPtr<ota::IOTASourceEditor> CurrentSourceEditor();
    // The first file editor that is a form editor. "Sorry, no ModuleFileEditor
    // available", "Sorry, no FormEditor available".
    static rtl::IPtr<ota::IOTAFormEditor> CurrentFormEditor();
    // The designer of the current form editor. "Sorry, no FormDesigner available".
    static rtl::IPtr<ota::IFormDesigner> FormDesigner();

    // The views of CurrentSourceEditor. EditView raises "Sorry, no EditView available"
    // for an index outside 0 .. EditViewCount - 1 (so also when there is none).
    static int EditViewCount();
    static rtl::IPtr<ota::IOTAEditView> EditView(int index);

    // The block bounds of CurrentSourceEditor.
    static ota::TOTACharPos BlockStart();
    static ota::TOTACharPos BlockAfter();
    static void SetBlockStart(const ota::TOTACharPos& pos);
    static void SetBlockAfter(const ota::TOTACharPos& pos);

    // The open module of that file, nil when there is none.
    static rtl::IPtr<ota::IOTAModule> FindModule(const std::string& fileName);

    // The services object as that service (nil when the IDE does not offer it).
    static rtl::IPtr<ota::IOTAModuleServices> ModuleServices();
    static rtl::IPtr<ota::INTAServices> UIServices();
    static rtl::IPtr<ota::IOTADebuggerServices> DebuggerServices();

    // The IDE's main action list, its image list and its tool bar of that name (nil when
    // missing).
    static vcl::TCustomActionList* IdeActionList();
    static vcl::TCustomImageList* IdeImageList();
    static vcl::TToolBar* IdeToolBar(const std::string& name);

    // The debugger's source breakpoints (0 without debugger services).
    static int BreakpointCount();
};

}  // namespace fh
