// Fuzz target for the designer's reading of the form class in a unit: arbitrary text is
// the unit of a fixed form (TForm1 holding Panel1 with Button1, and Edit1, the names the
// designer gives, so that Lazarus's example units seed it); the designer drops a button
// (Button2), renames Button1 to btnOk and deletes Panel1, each of which edits the form
// class of the unit when it finds one. An edit leaves a unit that the scanner reads up to
// its implementation, with one more declared word Button2 after the drop, as many more
// btnOk as Button1 less after the rename, fewer Panel1 or btnOk after the delete (never a
// name inside a comment or a string); every edit is one undo step, and undoing them all
// gives back the unit's bytes.
// The headless IDE is made once; each input opens and closes its module.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "headless/HeadlessIDE.h"
#include "headless/designer/FormEditor.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "headless/projects/PascalScanner.h"
#include "platform/Registry.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

const char* const Design =
    "object Form1: TForm1\n  Left = 8\n  Top = 8\n  object Panel1: TPanel\n    object Button1: TButton\n    end\n  end\n"
    "  object Edit1: TEdit\n  end\nend\n";

// The words `name` of the unit's interface; -1 when the scanner cannot read it.
int Count(const std::string& text, const char* name) {
    std::vector<headless::TPasToken> tokens;
    try {
        tokens = headless::ScanPascal(text, "U.pas", "implementation");
    } catch (const rtl::Exception&) {
        return -1;
    }
    return static_cast<int>(
        std::count_if(tokens.begin(), tokens.end(), [&](const headless::TPasToken& t) { return t.IsWord(name); }));
}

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
    // Runs the act; when it changed the unit, answers how many more of each word it has.
    auto act = [&](const std::function<void()>& run, std::vector<const char*> names) -> std::vector<int> {
        const std::string before = source->Text();
        run();
        const std::string after = source->Text();
        if (after == before) return {};
        std::vector<int> changes;
        for (const char* name : names) {
            const int was = Count(before, name), is = Count(after, name);
            Check(was >= 0 && is >= 0);
            changes.push_back(is - was);
        }
        return changes;
    };
    try {
        std::vector<int> c = act([&] { form->DropComponent("TButton"); }, {"Button2"});
        Check(c.empty() || c[0] == 1);
        if (auto button = form->FindComponent("Button1")) {
            // every declaration of the field follows (a unit may declare it twice)
            c = act([&] { form->RenameComponent(button->GetComponentHandle(), "btnOk"); }, {"btnOk", "Button1"});
            Check(c.empty() || (c[0] >= 1 && c[1] == -c[0]));
        }
        if (auto panel = form->FindComponent("Panel1")) {
            // the panel goes with the button it holds: the field of either, or both
            c = act([&] { form->DeleteComponent(panel->GetComponentHandle()); }, {"Panel1", "btnOk"});
            Check(c.empty() || (c[0] <= 0 && c[1] <= 0 && c[0] + c[1] < 0));
        }
    } catch (const rtl::Exception&) {
        // a name the unit's own declarations refuse
    }
    while (source->Undo()) {}
    Check(source->Text() == unit);
    modules.CloseAll();
    return 0;
}
