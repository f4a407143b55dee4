// fernhold strip: the comment striper's menu command on a unit, a project or a project
// group, its dialog answered from the options; a diff of what changed, or the changed
// buffers saved.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>

#include "app/Cli.h"
#include "app/UnifiedDiff.h"
#include "experts/source/FHCommentStriper.h"
#include "headless/HeadlessIDE.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "headless/projects/ProjectFiles.h"
#include "headless/projects/Projects.h"
#include "ide/FHPasParser.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Registry.h"
#include "platform/StdCtrls.h"

namespace app {

namespace {

namespace fs = std::filesystem;

enum TScope { scFile = 0, scProject = 1, scGroup = 2 };

// The menu item that shows the action of that name, or nullptr.
vcl::TMenuItem* FindActionItem(vcl::TMenuItem* item, const std::string& actionName) {
    if (auto* action = dynamic_cast<vcl::TBasicAction*>(item->Action()); action && action->Name() == actionName)
        return item;
    for (int i = 0; i < item->Count(); ++i)
        if (vcl::TMenuItem* found = FindActionItem(item->Items(i), actionName)) return found;
    return nullptr;
}

// The name a diff header gives the file: relative to the current folder when below it.
std::string DiffName(const std::string& file) {
    std::error_code error;
    fs::path relative = fs::relative(file, fs::current_path(error), error);
    if (error || relative.empty() || *relative.begin() == "..") return file;
    return relative.generic_string();
}

// What keeps the striper from handling a source whole, as it reads it in the run's
// nesting: a NUL byte (the tokenizer's text ends there; not stripped), an unclosed comment
// (it runs to the end and stays), unterminated strings, and comments whose end depends on
// a syntax mode nobody named (the file is left as it is).
struct TSourceProblems {
    std::vector<std::string> Messages;
    bool Failed = false;     // bad input
    bool Ambiguous = false;  // left for the mode to be named
};

TSourceProblems SourceProblems(const std::string& file, const std::string& text, fh::TCommentNesting nesting) {
    TSourceProblems problems;
    if (text.find('\0') != std::string::npos) {
        problems.Messages.push_back(file + ": binary file (NUL byte), not stripped");
        problems.Failed = true;
        return problems;
    }
    fh::TFHPasParser scan;
    scan.SetCommentNesting(nesting);
    scan.SetIncludeReader(fh::IncludeFilesBeside(file));
    scan.SetBuffer(text.c_str());
    scan.Next();
    while (scan.Token().Kind() != fh::pkEndOfText) {
        const fh::TPasTokenKind kind = scan.Token().Kind();
        const std::string at = file + ":" + std::to_string(scan.Token().LineNumber() + 1) + ": ";
        if (kind == fh::pkUnterminatedString) {
            problems.Messages.push_back(at + "unterminated string");
            problems.Failed = true;
        }
        if (kind != fh::pkBraceComment && kind != fh::pkParenStarComment && kind != fh::pkDirective) {
            scan.Next();
            continue;
        }
        // The pieces of one comment, until the scanner leaves it.
        bool ambiguous = false, open = true;
        while (open && (scan.Token().Kind() == kind || scan.Token().Kind() == fh::pkCommentLineBreak)) {
            ambiguous = ambiguous || scan.Token().Ambiguous();
            open = scan.InComment();
            scan.Next();
        }
        if (ambiguous) {
            problems.Messages.push_back(
                at + (kind == fh::pkParenStarComment ? "'(*'" : "'{'") +
                " inside a comment: Free Pascal's fpc and objfpc modes read a nested comment, "
                "Delphi and the other modes do not, and the mode is not known here (give --mode "
                "or a {$mode} directive; an include file read before it must be found beside "
                "the file); the file is left as it is");
            problems.Ambiguous = true;
        }
        if (open && kind != fh::pkDirective) {
            problems.Messages.push_back(at + "unterminated comment: kept, with the text after it");
            problems.Failed = true;
        }
    }
    return problems;
}

// Progress on a terminal: the host runs this whenever the progress window lets it process
// messages; it shows the file in work and the count, and posts itself again.
class TProgressLine {
public:
    explicit TProgressLine(vcl::TApplication& application) : application_(application) { Post(); }
    ~TProgressLine() {
        *alive_ = false;
        if (shown_) std::cerr << "\r\x1b[K" << std::flush;
    }

private:
    void Post() {
        std::shared_ptr<bool> alive = alive_;
        application_.Post([this, alive] {
            if (!*alive) return;
            Show();
            Post();
        });
    }
    void Show() {
        for (int i = 0; i < vcl::Screen->FormCount(); ++i) {
            vcl::TCustomForm* form = vcl::Screen->Forms(i);
            auto* file = dynamic_cast<vcl::TControl*>(form->FindComponent("lblFile"));
            auto* bar = dynamic_cast<vcl::TProgressBar*>(form->FindComponent("ProgBar"));
            if (!file || !bar || file->Caption().empty()) continue;
            std::string line = "[" + std::to_string(bar->Position() + 1) + "/" + std::to_string(bar->Max()) + "] " +
                               DiffName(file->Caption());
            if (line == last_) return;
            last_ = line;
            shown_ = true;
            std::cerr << "\r\x1b[K" << line << std::flush;
            return;
        }
    }

    vcl::TApplication& application_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string last_;
    bool shown_ = false;
};

struct TStripOptions {
    std::string Path;
    std::optional<std::string> Scope, Mode;
    bool KeepTodo = false, Write = false;
    TIdeOptions Ide;
};

void DeclareStrip(CLI::App& app, TStripOptions& o) {
    app.add_option("PATH", o.Path, "the unit, project or project group")->required();
    app.add_option("--scope", o.Scope,
                   "file: the file PATH alone (the default for a unit); the dialog offers it for a unit or project "
                   "source (.pas, .dpr) only: strip include files and .pp units through their project. project: "
                   "every Object Pascal source of the project (default for .dpr, .dpk). group: every project of "
                   "the project group (the default for .bpg)")
        ->type_name("file|project|group");
    app.add_flag("--keep-todo", o.KeepTodo, "keep to-do comments ({ TODO ... }, // todo ...)");
    AddModeOption(app, o.Mode,
                  "the syntax mode files start in, as fpc -M names it: delphi, delphiunicode, tp, fpc, objfpc, "
                  "macpas, iso, extendedpascal (default: none; the headless IDE builds with -Mdelphi)");
    app.add_flag("--write", o.Write, "save the changed files");
    AddIdeOptions(app, o.Ide);
}

int RunStrip(TStripOptions& o) {
    const std::string path = o.Path;
    const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(path));
    const bool isGroup = ext == ".BPG", isProject = ext == ".DPR" || ext == ".DPK";
    TScope scope = isGroup ? scGroup : isProject ? scProject : scFile;
    if (auto s = o.Scope) {
        if (*s == "file")
            scope = scFile;
        else if (*s == "project")
            scope = scProject;
        else if (*s == "group")
            scope = scGroup;
        else
            throw UsageError{"--scope must be file, project or group, not '" + *s + "'"};
    }
    if (scope == scGroup && !isGroup) throw UsageError{"--scope group needs a project group (.bpg)"};
    if (scope == scProject && !isGroup && !isProject)
        throw UsageError{"--scope project needs a project (.dpr, .dpk) or a project group (.bpg)"};
    std::string mode = ModeOption(o.Mode);
    if (rtl::SameText(mode, "default")) mode = "FPC";  // Free Pascal's default mode is its fpc mode
    if (scope == scFile && !fh::IsPascalSourceFile(path))
        throw UsageError{path + " is not an Object Pascal source (.pas, .dpr, .dpk, .inc, .pp)"};
    std::error_code error;
    if (fs::is_directory(path, error)) throw UsageError{"cannot read " + path + ": it is a folder"};
    if (scope == scFile) {
        std::string bytes;
        try {
            bytes = headless::ReadFileBytes(path);
        } catch (const rtl::Exception& e) {
            throw UsageError{e.Message()};
        }
        if (bytes.find('\0') != std::string::npos)
            throw UsageError{path + " is a binary file, not an Object Pascal source"};
    }

    auto store = OpenStore(o.Ide, TStoreUse::suSave);  // the striper keeps the dialog's choices
    vcl::TRecordingUIDriver ui;
    vcl::SetUIDriver(&ui);
    struct TRestoreDriver {
        ~TRestoreDriver() { vcl::SetUIDriver(nullptr); }
    } restoreDriver;
    headless::THeadlessIDE ide(*store);
    ide.LoadAddIn(o.Ide.AddInPath());
    // What the add-in said as it started (settings it cannot use) is the user's to read.
    for (const auto& record : ui.Records())
        if (record.Kind == vcl::TRecordingUIDriver::TKind::ukMessageDlg)
            std::cerr << "fernhold strip: " << ForTerminal(record.Caption + ": " + record.Text) << "\n";
    headless::TModuleServices& modules = ide.Modules();
    rtl::IPtr<headless::TModule> opened;
    try {
        opened = modules.Open(path);
    } catch (const rtl::Exception& e) {
        throw UsageError{e.Message()};
    }
    if (!opened) throw UsageError{"Opening " + path + " was cancelled"};
    if (scope == scFile) modules.ShowModule(*opened);

    // The files of the scope, each once, for the report of what was not handled.
    std::vector<std::string> files;
    auto addFile = [&](const std::string& file) {
        for (const std::string& f : files)
            if (rtl::SameText(f, file)) return;
        files.push_back(file);
    };
    auto addProject = [&](headless::TProject& project) {
        for (int i = 0; i < project.GetModuleCount(); ++i)
            if (std::string f = rtl::Trim(project.GetModule(i)->GetFileName()); fh::IsPascalSourceFile(f)) addFile(f);
    };
    if (scope == scFile) {
        addFile(opened->GetFileName());
    } else if (scope == scProject) {
        if (auto project = modules.ActiveProject()) addProject(*project);
    } else if (auto group = modules.ProjectGroup()) {
        for (const auto& project : group->Projects()) addProject(*project);
    }

    // The dialog, as the user answers it: the scope's choice, the to-do box and the
    // syntax mode, then "Stripe" when the dialog allows it.
    const bool removeTodo = !o.KeepTodo;
    ui.AnswerModal([scope, removeTodo, mode](vcl::TCustomForm& form) -> vcl::TModalResult {
        static const char* const radios[] = {"rbCurrFile", "rbAllProject", "rbAllGroup"};
        auto* radio = dynamic_cast<vcl::TRadioButton*>(form.FindComponent(radios[scope]));
        auto* todo = dynamic_cast<vcl::TCustomCheckBox*>(form.FindComponent("ckStripeTodo"));
        auto* modes = dynamic_cast<vcl::TCustomComboBox*>(form.FindComponent("cbMode"));
        auto* stripe = dynamic_cast<vcl::TButton*>(form.FindComponent("btnStripe"));
        if (!radio || !todo || !modes || !stripe || !radio->Enabled()) return vcl::mrCancel;
        radio->SetChecked(true);
        todo->SetChecked(removeTodo);
        if (mode.empty())
            modes->SetItemIndex(0);
        else
            modes->SetText(mode);
        if (modes->ItemIndex() < 0) return vcl::mrCancel;
        vcl::UpdateActions();  // the dialog's actions follow the choices, as at idle
        if (!stripe->Enabled()) return vcl::mrCancel;
        stripe->Click();
        return form.ModalResult();
    });
    ide.Application().Idle();  // the action-update cycle, as before a user's click
    vcl::TMenuItem* item = FindActionItem(ide.MainMenu().Items(), "CommentAction");
    if (!item || !item->Visible() || !item->Enabled())
        throw UsageError{"the Comment Striper is not available in the Fernhold menu (is it switched off?)"};
    {
        std::unique_ptr<TProgressLine> progress;
        if (::isatty(STDERR_FILENO)) progress = std::make_unique<TProgressLine>(ide.Application());
        item->Click();
    }
    bool accepted = false;
    for (const auto& record : ui.Records())
        if (record.Kind == vcl::TRecordingUIDriver::TKind::ukModalForm) accepted = record.Answer == vcl::mrOk;
    if (!accepted)
        throw UsageError{"the Comment Striper's dialog did not accept the choice (" +
                         std::string(scope == scFile      ? "current file: not a unit or project source?"
                                     : scope == scProject ? "all files in the project"
                                                          : "all files in the project group") +
                         ")"};

    // Every file of the scope: stripped whole (changed or not), or named on standard error
    // and counted as failed; the others are still handled.
    fh::TCommentNesting nesting = fh::cnUnknown;
    if (!mode.empty()) fh::ModeCommentNesting(mode, nesting);
    const bool write = o.Write;
    bool failures = false, ambiguities = false;
    int changed = 0, unchanged = 0, failed = 0;
    for (const std::string& file : files) {
        std::string bytes;
        try {
            bytes = headless::ReadFileBytes(file);
        } catch (const rtl::Exception& e) {
            // A unit that cannot be read is not opened, and so not stripped.
            std::cerr << "fernhold strip: " << e.Message() << " (not stripped)\n";
            failures = true;
            ++failed;
            continue;
        }
        const TSourceProblems problems = SourceProblems(file, bytes, nesting);
        for (const std::string& message : problems.Messages) std::cerr << "fernhold strip: " << message << "\n";
        failures = failures || problems.Failed;
        ambiguities = ambiguities || problems.Ambiguous;
        bool handled = !problems.Failed && !problems.Ambiguous;
        headless::TModule* module = modules.Find(file);
        headless::TSourceEditor* editor = module ? module->SourceEditor() : nullptr;
        if (!editor) {
            std::cerr << "fernhold strip: " << file << " was not opened (not stripped)\n";
            failures = true;
            ++failed;
            continue;
        }
        const bool modified = editor->Modified();
        if (modified && write) {
            try {
                modules.Save(rtl::IPtr<ota::IOTASourceEditor>(editor));
                std::cout << "saved " << DiffName(file) << "\n";
            } catch (const rtl::Exception& e) {
                std::cerr << "fernhold strip: " << e.Message() << " (" << file << " not saved)\n";
                failures = true;
                handled = false;
            }
        } else if (modified) {
            std::cout << UnifiedDiff(DiffName(file), bytes, editor->Text());
        }
        if (!handled)
            ++failed;
        else if (modified)
            ++changed;
        else
            ++unchanged;
    }
    PrintSummary(std::cerr, "strip", "file", changed, unchanged, failed, write);
    return failures ? ExitUsage : ambiguities ? ExitFindings : ExitOk;
}

}  // namespace

Command StripCommand() {
    return DeclareCommand<TStripOptions>(
        "strip", "remove the comments from a unit, a project or a project group (a diff, or --write)",
        "Opens PATH in the headless IDE and runs the Comment Striper from the Fernhold menu, answering its "
        "dialog from the options: every comment goes, compiler directives ({$...} and (*$...*)) stay, and so do "
        "unclosed comments and, in a project source (.dpr, .dpk), the form marker of each unit ({MainForm}). "
        "Without --write it prints a unified diff of what would change (patch -p1 applies it) and writes "
        "nothing; with --write the IDE saves the changed files. The choices are kept in the settings as the "
        "dialog keeps them (the mode is not).\n"
        "\n"
        "Comments are read as the compiler reads them: Free Pascal's fpc and objfpc modes nest them ({ a { b } c "
        "} is one comment), Delphi and the other modes do not. A file's {$mode ...} and {$modeswitch "
        "nestedcomments} directives say which from where they stand; --mode gives the mode files start in. A "
        "file whose reading depends on a mode nobody named (a comment opener inside a comment) is left as it "
        "is, named with the line, and the exit status is 1.\n"
        "\n"
        "Every file the run does not fully handle (unreadable, binary, an unterminated comment or string, not "
        "saved) is named on standard error and the exit status is 2; the rest is still stripped. A last line on "
        "standard error counts the files changed (or that would change), unchanged and failed.",
        DeclareStrip, RunStrip);
}

}  // namespace app
