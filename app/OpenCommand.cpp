// fernhold open: what the headless IDE opens for a project group, project or file.
#include <iostream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "headless/HeadlessIDE.h"
#include "headless/designer/FormEditor.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "headless/projects/ProjectFiles.h"
#include "headless/projects/Projects.h"
#include "platform/Registry.h"

namespace app {

namespace {

// What the IDE could not open as asked, each named: a unit, its form file, the form a
// project names for it.
using TProblems = std::vector<std::string>;

// Builds one output line piece by piece: the file name, the form file, then the marks. Each mark
// also adds an entry to problems, which RunOpen prints after the list and turns into the exit
// status.
void PrintModule(std::ostream& out, headless::TModule& module, const std::string& indent, TProblems& problems) {
    out << indent << module.GetFileName();
    if (auto form = module.FormEditor()) {
        out << "  (form " << form->GetFileName() << ")";
        // LoadError belongs to the concrete TFormEditor, hence the cast; an empty string means the
        // form file was read.
        if (auto* f = dynamic_cast<headless::TFormEditor*>(form.get()); f && !f->LoadError().empty()) {
            out << "  (form file unreadable)";
            problems.push_back(f->LoadError());
        }
    }
    // GetModuleFileCount also counts a file the module should have but has no editor for. With two
    // files counted and a null editor at index 1, the unit gets the missing mark and one problem.
    for (int i = 0; i < module.GetModuleFileCount(); ++i)
        if (!module.GetModuleFileEditor(i)) {
            out << "  (form file missing)";
            problems.push_back(module.GetFileName() + ": its project names a form, but " +
                               rtl::ChangeFileExt(module.GetFileName(), ".dfm") + " is missing");
        }
    out << "\n";
}

void PrintProject(std::ostream& out, headless::TModuleServices& modules, headless::TProject& project,
                  const std::string& indent, TProblems& problems) {
    out << indent << "project " << project.GetFileName() << "\n";
    // Starts at 1 because entry 0 is not one of the project's units: module i goes with Units[i -
    // 1] of the project source, as the prefix command pairs them.
    for (int i = 1; i < project.GetModuleCount(); ++i) {
        std::string file = project.GetModule(i)->GetFileName();
        // Looks the unit up among the modules the IDE has; a unit without one is still listed by
        // name, so the list covers the whole project.
        if (headless::TModule* m = modules.Find(file)) {
            PrintModule(out, *m, indent + "  ", problems);
        } else {
            out << indent << "  " << file << "  (not opened)\n";
            problems.push_back(file + " cannot be opened");
        }
    }
}

struct TOpenOptions {
    std::string Path;
    TIdeOptions Ide;
};

void DeclareOpen(CLI::App& app, TOpenOptions& o) {
    app.add_option("PATH", o.Path, "the project group, project, package or file to open")->required();
    AddIdeOptions(app, o.Ide, false);
}

// Opens the path without loading the add-in, prints the list to standard output and the problems
// to standard error. Only a failed or cancelled opening stops it early; problems with single units
// or forms are collected and the listing goes on.
int RunOpen(TOpenOptions& o) {
    auto store = OpenStore(o.Ide);
    headless::THeadlessIDE ide(*store);
    headless::TModuleServices& modules = ide.Modules();
    rtl::IPtr<headless::TModule> opened;
    try {
        opened = modules.Open(o.Path);
    } catch (const rtl::Exception& e) {
        // Nothing has been printed yet at this point, so a path that cannot be opened gives an
        // error and no partial list.
        throw UsageError{e.Message()};
    }
    // A null result without an exception is taken as a cancelled opening.
    if (!opened) throw UsageError{"Opening " + o.Path + " was cancelled"};
    std::ostream& out = std::cout;
    TProblems problems;
    // The group is asked for first: when there is one, all its projects are listed, whatever kind
    // of module Open returned. Without a group, a project lists its units, and anything else is a
    // single module.
    if (auto group = modules.ProjectGroup()) {
        out << "project group " << group->GetFileName() << "\n";
        for (const auto& p : group->Projects()) PrintProject(out, modules, *p, "  ", problems);
    } else if (auto* project = dynamic_cast<headless::TProject*>(opened.get())) {
        PrintProject(out, modules, *project, "", problems);
    } else {
        PrintModule(out, *opened, "", problems);
    }
    // Either may be null, and its line is then left out.
    if (auto active = modules.ActiveProject()) out << "current project " << active->GetFileName() << "\n";
    if (auto current = modules.CurrentModule()) out << "current module " << current->GetFileName() << "\n";
    for (const std::string& problem : problems) std::cerr << "fernhold open: " << problem << "\n";
    // One problem is enough for the failure status, even though the list above was printed in
    // full.
    return problems.empty() ? ExitOk : ExitUsage;
}

}  // namespace

Command OpenCommand() {
    return DeclareCommand<TOpenOptions>(
        "open", "open a project group, project or file in the headless IDE and list what it opened",
        "Opens a project group (.bpg), a project (.dpr, .dpk) or a single file the "
        "way the IDE does and lists what it opened: the group, each project with its units and their file "
        "names, the form file of each unit that has one, the current project and the module in front. Nothing "
        "is written. A malformed project file is reported with its name and line (exit status 2); so is, after "
        "the list, everything the IDE could not open as asked: a unit of a project, a form file it cannot "
        "read, a form the project names ({AboutBox}) whose form file is missing (exit status 2).",
        DeclareOpen, RunOpen);
}

}  // namespace app
