// Fuzz target for the designer's reading of the form class in a unit: arbitrary text is
// the unit of a fixed form (TForm1 holding Panel1 with Button1, and Edit1, the names the
// designer gives, so that Lazarus's example units seed it); the designer drops
// a button, renames Button1 and deletes Panel1, each of which edits the form class of the
// unit when it finds one. Every edit is one undo step: undoing them all gives back the
// unit's bytes. The headless IDE is made once; each input opens and closes its module.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzFiles.h"
#include "headless/FormEditor.h"
#include "headless/HeadlessIDE.h"
#include "headless/Modules.h"
#include "headless/SourceEditor.h"
#include "platform/Registry.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

const char* const Design =
    "object Form1: TForm1\n  Left = 8\n  Top = 8\n  object Panel1: TPanel\n    object Button1: TButton\n    end\n  end\n"
    "  object Edit1: TEdit\n  end\nend\n";

struct TSession {
    vcl::TMemoryRegistryStore Store;
    fuzz::TScratchFolder Folder;
    std::unique_ptr<headless::THeadlessIDE> IDE = std::make_unique<headless::THeadlessIDE>(Store);
    std::string Dfm = Folder.Write("U.dfm", Design);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    static TSession session;
    headless::TModuleServices& modules = session.IDE->Modules();
    const std::string unit(reinterpret_cast<const char*>(data), size);
    rtl::IPtr<headless::TModule> module;
    try {
        module = modules.Open(session.Folder.Write("U.pas", unit));
    } catch (const rtl::Exception&) {
        return 0;  // a unit the IDE does not open
    }
    headless::TSourceEditor* source = module->SourceEditor();
    auto* form = dynamic_cast<headless::TFormEditor*>(module->FormEditor().get());
    Check(source && form && form->Root());
    Check(source->Text() == unit);
    try {
        form->DropComponent("TButton");
        if (auto button = form->FindComponent("Button1")) form->RenameComponent(button->GetComponentHandle(), "btnOk");
        if (auto panel = form->FindComponent("Panel1")) form->DeleteComponent(panel->GetComponentHandle());
    } catch (const rtl::Exception&) {
        // a name the unit's own declarations refuse
    }
    while (source->Undo()) {
    }
    Check(source->Text() == unit);
    modules.CloseAll();
    return 0;
}
