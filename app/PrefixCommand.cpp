// fernhold prefix: the prefix expert's on-demand pass over a form or every form of a
// project, through the expert's menu command; the Modify Component Name dialog answered
// with its proposal (--yes) or asked on the terminal; the changed forms and units saved
// with --write; --check reports the components that lack their prefix.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "app/Cli.h"
#include "app/OverlayStore.h"
#include "app/SourceFiles.h"
#include "experts/forms/FHPrefixFile.h"
#include "headless/HeadlessIDE.h"
#include "headless/designer/FormEditor.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "headless/projects/ProjectFiles.h"
#include "headless/projects/Projects.h"
#include "headless/ui/TerminalUI.h"
#include "platform/ActnList.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Registry.h"
#include "platform/StdCtrls.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// The prefix define file's lines, read as the prefix expert reads it; a file that cannot
// be read or holds a bad line is the user's error.
std::vector<std::pair<std::string, std::string>> ReadTableFile(const std::string& path) {
    rtl::TStringList lines;
    try {
        fh::LoadPrefixFile(lines, path);
    } catch (const rtl::Exception& e) {
        throw UsageError{e.Message()};
    }
    std::vector<std::pair<std::string, std::string>> table;
    for (int i = 0; i < lines.Count(); ++i) table.emplace_back(lines.Names(i), lines.ValueFromIndex(i));
    return table;
}

// What the command answers: the range dialog from the path, the Modify Component Name
// dialog by the mode, the rest on the terminal or by default.
class TPrefixUI : public vcl::TUIDriver {
public:
    enum TMode { pmYes, pmCheck, pmAsk };
    struct TSeen {
        std::string File, OldName, Proposal, Result;
        bool Refused = false;  // the designer refused the rename
    };
    TPrefixUI(bool currentForm, TMode mode, std::string logFile)
        : currentForm_(currentForm), mode_(mode), logFile_(std::move(logFile)) {
        if (mode == pmAsk) terminal_ = std::make_unique<headless::TTerminalUIDriver>(std::cin, std::cerr);
        vcl::SetUIDriver(this);
    }
    ~TPrefixUI() override {
        terminal_.reset();
        vcl::SetUIDriver(nullptr);
    }

    vcl::TModalResult ShowModal(vcl::TCustomForm& form) override {
        if (form.ClassName() == "TFormPrefix") return Range(form);
        if (form.ClassName() != "TFormSuggest") return terminal_ ? terminal_->ShowModal(form) : vcl::mrCancel;
        auto* edit = dynamic_cast<vcl::TEdit*>(form.FindComponent("edtName"));
        auto* confirm = dynamic_cast<vcl::TButton*>(form.FindComponent("btnConfirm"));
        TSeen seen{Caption(form, "lblFileName"), Caption(form, "lblOldName"),
                   Caption(form, "lblPrefix") + (edit ? edit->Text() : ""), ""};
        // A component an ancestor form introduces is that form's to rename: left alone
        // and not reported here.
        if (FromAncestor && FromAncestor(seen.File, seen.OldName)) return vcl::mrCancel;
        // The same proposal again for the same component: it clashed with a name the
        // form has. Under --yes nobody can edit it, so the component is skipped.
        if (mode_ == pmYes && !seen_.empty() && seen_.back().OldName == seen.OldName &&
            seen_.back().File == seen.File && seen_.back().Proposal == seen.Proposal) {
            seen_.back().Result = "(" + seen.Proposal + " is taken)";
            seen_.back().Refused = false;  // the error was the clash, not the designer's
            return vcl::mrCancel;
        }
        // The dialog again after a clash: this answer replaces the one that clashed.
        if (!seen_.empty() && seen_.back().OldName == seen.OldName && seen_.back().File == seen.File &&
            seen_.back().Result.starts_with("("))
            seen_.pop_back();
        vcl::TModalResult result = vcl::mrCancel;
        if (mode_ == pmYes && confirm) {
            confirm->Click();
            result = form.ModalResult();
        } else if (mode_ == pmAsk) {
            result = terminal_->ShowModal(form);
            if (result != vcl::mrOk && terminal_->InputEnded()) seen.Result = "(no answer: the input ended)";
        }
        if (result == vcl::mrOk && edit) seen.Result = Caption(form, "lblPrefix") + edit->Text();
        seen_.push_back(seen);
        return result;
    }
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        if (caption == "Confirm Save As") return win::IDYES;  // --log names the file to write
        // The name just accepted was not given: it clashed (the dialog comes again for the
        // same component) or the designer refused it (the pass shows why and goes on).
        if (caption == "Error" && !seen_.empty() && !seen_.back().Result.empty() && seen_.back().Result[0] != '(') {
            seen_.back().Result = "(" + text + ")";
            seen_.back().Refused = true;
            if (!terminal_) return vcl::MessageBoxDefaultAnswer(flags);
        }
        if (terminal_) return terminal_->MessageBox(text, caption, flags);
        if (mode_ == pmYes) std::cerr << "fernhold prefix: " << ForTerminal(text) << "\n";
        return vcl::MessageBoxDefaultAnswer(flags);
    }
    vcl::TModalResult MessageDlg(const std::string& text, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons,
                                 int helpContext) override {
        if (terminal_) return terminal_->MessageDlg(text, type, buttons, helpContext);
        // A warning (the add-in's settings it cannot use) is the user's to read.
        if (type == vcl::TMsgDlgType::mtWarning) std::cerr << "fernhold prefix: " << ForTerminal(text) << "\n";
        return vcl::MsgDlgDefaultResult(buttons);
    }
    bool ExecuteFileDialog(vcl::TOpenDialog& dialog) override {
        if (logFile_.empty()) return false;
        dialog.SetFileName(logFile_);
        return true;
    }

    // Whether the component of that form file is an ancestor form's.
    std::function<bool(const std::string& file, const std::string& name)> FromAncestor;
    const std::vector<TSeen>& Seen() const { return seen_; }
    bool RangeAccepted() const { return rangeAccepted_; }
    // A question on the terminal got no answer: its input ended.
    bool InputEnded() const { return terminal_ && terminal_->InputEnded(); }

private:
    static std::string Caption(vcl::TCustomForm& form, const char* name) {
        auto* c = dynamic_cast<vcl::TControl*>(form.FindComponent(name));
        return c ? c->Caption() : std::string();
    }
    vcl::TModalResult Range(vcl::TCustomForm& form) {
        auto* radio = dynamic_cast<vcl::TRadioButton*>(form.FindComponent(currentForm_ ? "rbCurrent" : "rbAll"));
        auto* ok = dynamic_cast<vcl::TButton*>(form.FindComponent("btnPrefix"));
        if (!radio || !ok || !radio->Enabled()) return vcl::mrCancel;
        radio->SetChecked(true);
        ok->Click();
        rangeAccepted_ = form.ModalResult() == vcl::mrOk;
        return form.ModalResult();
    }

    bool currentForm_;
    TMode mode_;
    std::string logFile_;
    std::unique_ptr<headless::TTerminalUIDriver> terminal_;
    std::vector<TSeen> seen_;
    bool rangeAccepted_ = false;
};

// The first project of the unit's folder whose text names the unit's file.
std::string ProjectOfUnit(const std::string& unit) {
    const std::string name = rtl::LowerCase(fs::path(unit).filename().string());
    std::error_code error;
    std::vector<std::string> projects;
    for (const auto& e : fs::directory_iterator(fs::path(unit).parent_path(), error)) {
        const std::string ext = rtl::UpperCase(e.path().extension().string());
        if (ext == ".DPR" || ext == ".DPK" || ext == ".LPI" || ext == ".LPK") projects.push_back(e.path().string());
    }
    std::sort(projects.begin(), projects.end());
    for (const std::string& project : projects) {
        try {
            if (rtl::LowerCase(headless::ReadFileBytes(project)).find(name) != std::string::npos) return project;
        } catch (const rtl::Exception&) {}
    }
    return {};
}

struct TPrefixOptions {
    std::vector<std::string> Paths;
    TPathOptions Filter;
    std::optional<std::string> Table, Log;
    bool Yes = false, Write = false, Check = false;
    TIdeOptions Ide;
};

void DeclarePrefix(CLI::App& app, TPrefixOptions& o) {
    AddPaths(app, o.Paths,
             "a project (.dpr, .dpk), a form (.dfm) or its unit (.pas), or a folder (each of its forms, "
             "recursively, with the project of its folder)",
             "PROJECT_OR_FORM");
    AddPathFilter(app, o.Filter);
    app.add_option("--table", o.Table,
                   "the prefix table for this run (lines ClassName=prefix), in place of the one in the settings, "
                   "which stays as it is")
        ->type_name("FILE.pre");
    app.add_flag("--yes", o.Yes, "take every proposed name");
    app.add_option("--log", o.Log,
                   "write the rename log (INI text: a section per form file, old name=new name), replacing FILE")
        ->type_name("FILE");
    app.add_flag("--write", o.Write, "save the changed forms and units (without it nothing is saved)");
    app.add_flag("--check", o.Check,
                 "rename nothing: list the components that lack their prefix and exit with status 1 if there are "
                 "any");
    AddIdeOptions(app, o.Ide);
}

// The forms a run counts, over every path.
struct TPrefixTally {
    int Changed = 0, Unchanged = 0, Failed = 0;
};

int PrefixPath(TPrefixOptions& o, const std::string& path, TPrefixTally& tally) {
    const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(path));
    const bool isProject = ext == ".DPR" || ext == ".DPK" || ext == ".LPR" || ext == ".LPI" || ext == ".LPK";
    if (!isProject && !IsFormFile(path) && ext != ".PAS" && ext != ".PP")
        throw UsageError{path +
                         " is neither a project (.dpr, .dpk, .lpi, .lpk, .lpr) nor a form (.dfm, .lfm) or its "
                         "unit (.pas, .pp)"};
    const bool check = o.Check, yes = o.Yes, write = o.Write;
    if (check && (write || o.Log)) throw UsageError{"--check renames nothing: it takes no --write or --log"};
    std::string logFile = o.Log.value_or("");
    if (!logFile.empty()) logFile = fs::absolute(logFile).string();

    auto userStore = OpenStore(o.Ide);
    // A prefix table given for the run is served from memory; the user's stays as it is.
    TOverlayStore store(*userStore);
    if (auto table = o.Table) store.HoldKey("PrefixExpert\\Prefixes", ReadTableFile(*table));

    TPrefixUI ui(!isProject, check ? TPrefixUI::pmCheck : yes ? TPrefixUI::pmYes : TPrefixUI::pmAsk, logFile);
    headless::THeadlessIDE ide(store);
    ide.LoadAddIn(o.Ide.AddInPath());
    headless::TModuleServices& modules = ide.Modules();
    // A form's unit lies beside it: Unit.pas, or Unit.pp.
    std::string unit =
        isProject ? path : fs::absolute(IsFormFile(path) ? rtl::ChangeFileExt(path, ".pas") : path).string();
    if (!isProject && IsFormFile(path) && !headless::FindFileNoCase(unit))
        if (auto pp = headless::FindFileNoCase(rtl::ChangeFileExt(unit, ".pp"))) unit = *pp;
    rtl::IPtr<headless::TModule> opened;
    try {
        // The menu command needs an open project: a form is taken with the project of its
        // folder that lists its unit.
        if (!isProject) {
            const std::string project = ProjectOfUnit(unit);
            if (project.empty())
                throw UsageError{unit +
                                 " is listed by no project (.dpr, .dpk) in its folder: the Prefix Expert works "
                                 "in an open project"};
            modules.Open(project);
            opened = rtl::IPtr<headless::TModule>(modules.Find(unit));
        }
        if (!opened) opened = modules.Open(unit);
    } catch (const rtl::Exception& e) {
        throw UsageError{e.Message()};
    }
    if (!opened) throw UsageError{"Opening " + unit + " was cancelled"};
    if (!isProject) {
        if (!opened->FormEditor()) throw UsageError{unit + " has no form"};
        modules.ShowModule(*opened, true);
    }

    ui.FromAncestor = [&modules](const std::string& file, const std::string& name) {
        headless::TModule* module = modules.Find(file);
        auto* form = module ? dynamic_cast<headless::TFormEditor*>(module->FormEditor().get()) : nullptr;
        rtl::IPtr<ota::IOTAComponent> component = form ? form->FindComponent(name) : nullptr;
        return component && form->FromAncestor(component->GetComponentHandle());
    };
    vcl::TAction* action = UpdatedExpertAction(ide, "PrefixAction");
    if (!action || !action->Visible() || !action->Enabled() || !ClickMenuCommand(ide, action))
        throw UsageError{"the Prefix Expert is not available in the Fernhold menu (switched off, or no project?)"};
    if (!ui.RangeAccepted()) throw UsageError{"the Prefix Expert's range dialog did not accept the choice"};

    // Every form of the run, in the order the pass takes them, with what became of it. A
    // form file that could not be read had none of its components looked at, nor had the
    // form of a unit that could not be opened or whose form file is missing: each is said
    // and fails the run, so that a check never passes over a form it could not read.
    struct TFormState {
        std::string File;  // the form file, or the unit when it has none to show
        bool Failed = false;
        bool Changed = false;
    };
    std::vector<TFormState> forms;
    auto addForm = [&](headless::TModule& module) {
        auto* form = dynamic_cast<headless::TFormEditor*>(module.FormEditor().get());
        if (!form) return;
        TFormState state{form->GetFileName()};
        if (!form->LoadError().empty()) {
            std::cerr << "fernhold prefix: " << form->LoadError() << " (the form was left out)\n";
            state.Failed = true;
        }
        // A form whose components and the unit's fields disagree is not passed over: the
        // program would not find its components (a rename that reached only one of the two).
        for (const std::string& what : form->UnitDisagreements()) {
            std::cerr << "fernhold prefix: " << ShownName(form->GetFileName()) << ": " << what << "\n";
            state.Failed = true;
        }
        headless::TSourceEditor* unitEditor = module.SourceEditor();
        state.Changed = form->Modified() || (unitEditor && unitEditor->Modified());
        forms.push_back(state);
    };
    if (auto* project = isProject ? dynamic_cast<headless::TProject*>(opened.get()) : nullptr) {
        for (int i = 1; i < project->GetModuleCount(); ++i) {
            const std::string file = project->GetModule(i)->GetFileName();
            headless::TModule* module = modules.Find(file);
            const std::string& formName = project->Source().Units[static_cast<size_t>(i - 1)].FormName;
            if (!module) {
                std::cerr << "fernhold prefix: " << file << " cannot be opened (the unit was left out)\n";
                forms.push_back({file, true, false});
            } else if (!module->FormEditor() && !formName.empty()) {
                std::cerr << "fernhold prefix: " << ShownName(path) << " names the form " << formName << " of "
                          << ShownName(file) << ", but " << ShownName(rtl::ChangeFileExt(file, ".dfm"))
                          << " is missing (the form was left out)\n";
                forms.push_back({file, true, false});
            } else {
                addForm(*module);
            }
        }
    } else {
        addForm(*opened);
    }
    // A component the pass could not rename (its name taken, the designer refused, the
    // question unanswered) leaves its form not fully handled.
    auto formOf = [&](const std::string& file) -> TFormState* {
        for (TFormState& f : forms)
            if (rtl::SameText(f.File, file)) return &f;
        return nullptr;
    };
    auto summary = [&] {
        int failed = 0;
        for (const TFormState& f : forms) {
            (f.Failed ? tally.Failed : f.Changed ? tally.Changed : tally.Unchanged)++;
            failed += f.Failed;
            if (Verbose())
                std::cerr << "fernhold prefix: " << ShownName(f.File) << ": "
                          << (f.Failed     ? "failed"
                              : !f.Changed ? "unchanged"
                              : write      ? "changed"
                                           : "would change")
                          << "\n";
        }
        return failed;
    };
    if (check) {
        for (const auto& seen : ui.Seen()) {
            std::cout << ShownName(seen.File) << ": " << seen.OldName << " lacks its prefix (" << seen.Proposal
                      << ")\n";
            if (TFormState* f = formOf(seen.File)) f->Changed = true;
        }
        return summary() ? ExitUsage : ui.Seen().empty() ? ExitOk : ExitFindings;
    }
    for (const auto& seen : ui.Seen()) {
        if (TFormState* f = seen.Refused ? formOf(seen.File) : nullptr) f->Failed = true;
        if (!seen.Result.empty() && seen.Result[0] == '(') {
            std::cerr << "fernhold prefix: " << ShownName(seen.File) << ": " << seen.OldName << " kept " << seen.Result
                      << "\n";
            if (TFormState* f = formOf(seen.File)) f->Failed = true;
        } else if (!seen.Result.empty()) {
            std::cout << ShownName(seen.File) << ": " << seen.OldName << " -> " << seen.Result << "\n";
        }
    }
    if (ui.InputEnded())
        std::cerr << "fernhold prefix: the input ended before every question was answered: what was asked then "
                     "was cancelled\n";
    if (write) {
        // A form and its unit as one whole: both saved or neither. A module that cannot be
        // saved is named and fails the run; the others are still saved.
        for (const auto& module : modules.Modules()) {
            try {
                for (const std::string& file : modules.SaveModule(*module))
                    if (!Quiet()) std::cout << "saved " << ShownName(file) << "\n";
            } catch (const rtl::Exception& e) {
                std::cerr << "fernhold prefix: " << e.Message() << "\n";
                const std::string file =
                    module->FormEditor() ? module->FormEditor()->GetFileName() : module->GetFileName();
                if (TFormState* f = formOf(file))
                    f->Failed = true;
                else
                    forms.push_back({file, true, false});
            }
        }
    }
    const int failed = summary();
    return failed || ui.InputEnded() ? ExitUsage : ExitOk;
}

int RunPrefix(TPrefixOptions& o) {
    const TPathList list = ExpandPaths("prefix", o.Paths, o.Filter, IsFormFile);
    if (o.Log && list.Files.size() > 1) throw UsageError{"--log writes the log of one project or form"};
    TPrefixTally tally;
    int status = list.Failed ? ExitUsage : ExitOk;
    for (const std::string& path : list.Files) {
        try {
            status = std::max(status, PrefixPath(o, path, tally));
        } catch (const UsageError& e) {
            if (list.Files.size() == 1) throw;
            std::cerr << "fernhold prefix: " << ForTerminal(e.Message) << "\n";
            ++tally.Failed;
            status = ExitUsage;
        }
    }
    PrintSummary(std::cerr, "prefix", "form", tally.Changed, tally.Unchanged, tally.Failed, o.Write);
    return status;
}

}  // namespace

Command PrefixCommand() {
    return DeclareCommand<TPrefixOptions>(
        "prefix", "give the components of a form or of every form of a project their class prefix",
        "Opens the project or the form in the headless IDE and runs the Prefix Expert from the Fernhold menu "
        "over all forms of the project or the one form: every component of a class with a prefix whose name "
        "lacks it is renamed to prefix + name, its field in the unit following. The Modify Component Name dialog "
        "is asked on the terminal for each, or answered with its proposal under --yes (a proposal that another "
        "component has already is then skipped and reported). The terminal takes a button's caption in any "
        "letter case, y and n, a control's name, NAME=TEXT; the end of input cancels the question it ends. "
        "Components an ancestor form introduces are left to that form.\n"
        "\n"
        "Every form the run does not fully handle is named on standard error and the exit status is 2: a form "
        "file that cannot be read, a unit that cannot be opened, a form the project names ({AboutBox}) whose "
        "form file is missing, a form whose components and the fields of its unit's form class disagree, a "
        "component left with its name (taken, refused, its field not found, or its question unanswered: form "
        "and unit stay as they are), a form or unit that cannot be saved. The other forms are still handled. A "
        "last line on standard error counts the forms changed (or that would change), unchanged and failed.",
        DeclarePrefix, RunPrefix);
}

}  // namespace app
