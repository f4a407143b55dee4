// fernhold strip: the comment striper's menu command on a unit, a project or a project
// group, its dialog answered from the options; a diff of what changed, or the changed
// buffers saved.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

#include "app/Cli.h"
#include "app/OverlayStore.h"
#include "app/SourceFiles.h"
#include "app/UnifiedDiff.h"
#include "experts/source/FHCommentStriper.h"
#include "headless/HeadlessIDE.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "headless/projects/ProjectFiles.h"
#include "headless/projects/Projects.h"
#include "ide/FHPasParser.h"
#include "ide/host/NotifierObject.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/FileSearch.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Registry.h"
#include "platform/StdCtrls.h"
#include "platform/TypInfo.h"

namespace app {

namespace {

namespace fs = std::filesystem;

enum TScope { scFile = 0, scProject = 1, scGroup = 2, scDirectory = 3 };

// The menu item that shows the action of that name, or nullptr.
vcl::TMenuItem* FindActionItem(vcl::TMenuItem* item, const std::string& actionName) {
    if (auto* action = dynamic_cast<vcl::TBasicAction*>(item->Action()); action && action->Name() == actionName)
        return item;
    for (int i = 0; i < item->Count(); ++i)
        if (vcl::TMenuItem* found = FindActionItem(item->Items(i), actionName)) return found;
    return nullptr;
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
            std::string line = "[";
            line += std::to_string(bar->Position() + 1) + "/" + std::to_string(bar->Max()) + "] ";
            line += ShownName(file->Caption());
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

// The text of every module as the IDE read it, before the strip changed it: the diff's
// "before" and the reading the command checks, without reading any file a second time.
class TOpenWatch : public ota::TNotifierObject, public virtual ota::IOTAIDENotifier {
public:
    explicit TOpenWatch(headless::TModuleServices& modules) : modules_(modules) {}
    std::map<std::string, std::string> Texts;  // by file name

    void FileNotification(ota::TOTAFileNotification code, const std::string& fileName, bool&) override {
        if (code != ota::ofnFileOpened) return;
        if (headless::TModule* module = modules_.Find(fileName))
            if (headless::TSourceEditor* editor = module->SourceEditor()) Texts[editor->GetFileName()] = editor->Text();
    }
    void BeforeCompile(const rtl::IPtr<ota::IOTAProject>&, bool&) override {}
    void AfterCompile(bool) override {}

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAIDENotifier>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
    }

private:
    headless::TModuleServices& modules_;
};

struct TStripOptions {
    std::vector<std::string> Paths;
    std::optional<std::string> Scope, Mode;
    bool KeepTodo = false, Write = false, Check = false;
    TPathOptions Filter;
    TIdeOptions Ide;
};

void DeclareStrip(CLI::App& app, TStripOptions& o) {
    AddPaths(app, o.Paths,
             "a unit or any Object Pascal source, a project (.dpr, .dpk, .lpr), a project group (.bpg), a folder "
             "(its Object Pascal sources, recursively), or - for standard input (the stripped text is printed)");
    app.add_option("--scope", o.Scope,
                   "file: the file PATH alone (the default for a source); project: every Object Pascal source of "
                   "the project (default for .dpr, .dpk); group: every project of the project group (the "
                   "default for .bpg)")
        ->type_name("file|project|group");
    app.add_flag("--keep-todo", o.KeepTodo, "keep to-do comments ({ TODO ... }, // todo ...)");
    AddModeOption(app, o.Mode,
                  "the syntax mode files start in, as fpc -M names it: delphi, delphiunicode, tp, fpc, objfpc, "
                  "macpas, iso, extendedpascal (default: none; the headless IDE builds with -Mdelphi)");
    app.add_flag("--write", o.Write, "save the changed files");
    app.add_flag("--check", o.Check,
                 "write nothing and print no diff: name each file that would change, exit status 1 if any");
    AddPathFilter(app, o.Filter);
    AddIdeOptions(app, o.Ide);
}

// One path of the command line as the striper's dialog takes it.
struct TStripRun {
    TScope Scope = scFile;
    std::string Path;
    std::string Directory, FileMask;  // of the directory scope
};

// The run of each path: its scope and, for a folder or a source the dialog offers no
// "Current file Only" for (an include file, a .pp unit), the striper's folder scope.
TStripRun PlanRun(const std::string& path, const std::optional<std::string>& given, const TPathOptions& filter) {
    TStripRun run;
    run.Path = path;
    std::error_code error;
    const bool folder = fs::is_directory(path, error);
    const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(path));
    const bool isGroup = !folder && ext == ".BPG",
               isProject = !folder && (ext == ".DPR" || ext == ".DPK" || ext == ".LPI" || ext == ".LPK");
    run.Scope = folder ? scDirectory : isGroup ? scGroup : isProject ? scProject : scFile;
    if (given) {
        if (*given == "file")
            run.Scope = scFile;
        else if (*given == "project")
            run.Scope = scProject;
        else if (*given == "group")
            run.Scope = scGroup;
        else
            throw UsageError{"--scope must be file, project or group, not '" + *given + "'"};
        if (folder) throw UsageError{"--scope is for a file: " + path + " is a folder"};
    }
    if (run.Scope == scGroup && !isGroup) throw UsageError{"--scope group needs a project group (.bpg)"};
    if (run.Scope == scProject && !isGroup && !isProject)
        throw UsageError{"--scope project needs a project (.dpr, .dpk, .lpi, .lpk) or a project group (.bpg)"};
    if (run.Scope == scDirectory) {
        run.Directory = path;
        run.FileMask = filter.Masks();
        return run;
    }
    if (run.Scope == scFile && !fh::IsPascalSourceFile(path))
        throw UsageError{path + " is not an Object Pascal source (.pas, .pp, .p, .inc, .dpr, .dpk, .lpr)"};
    // The dialog offers the current file for a unit or a program's source; any other
    // source is the one file of the folder scope.
    if (run.Scope == scFile && ext != ".PAS" && ext != ".DPR") {
        run.Scope = scDirectory;
        run.Directory = rtl::ExtractFileDir(rtl::ExpandFileName(path));
        run.FileMask = "/" + rtl::MaskLiteral(rtl::ExtractFileName(path));
    }
    return run;
}

// What the whole command found, over every path.
struct TStripTally {
    int Changed = 0, Unchanged = 0, Failed = 0;
    bool Failures = false, Ambiguities = false;
    std::unordered_set<std::string> Done;  // the files reported (upper case), each once over all paths
};

class TStripper {
public:
    TStripper(const TStripOptions& options, const std::string& mode)
        : o_(options), mode_(mode), store_(OpenStore(options.Ide, TStoreUse::suSave)), overlay_(*store_) {
        if (!mode.empty()) fh::ModeCommentNesting(mode, nesting_);
        vcl::SetUIDriver(&ui_);
    }
    ~TStripper() {
        Stop();
        vcl::SetUIDriver(nullptr);
    }

    TStripTally Tally;

    // Strips what one path names and reports every file of it.
    void Strip(const TStripRun& run);
    // Standard input, stripped as a unit of its own; the text is printed.
    void StripInput();

private:
    // The IDE of one path, with the add-in loaded. The folder scope's folder and masks are
    // the run's, read by the expert as it loads its settings; the user's settings keep
    // theirs.
    void Start(const TStripRun& run) {
        overlay_.HoldValue("CommentStriper", "Directory", vcl::TRegValue::String(run.Directory));
        overlay_.HoldValue("CommentStriper", "FileMask", vcl::TRegValue::String(run.FileMask));
        // The folder scope is not kept either: the dialog would open on the hidden choice.
        overlay_.Release("CommentStriper", "Where");
        if (run.Scope == scDirectory) {
            const std::string key = std::string(headless::THeadlessIDE::BaseRegistryKey) + "\\Fernhold\\CommentStriper";
            overlay_.HoldValue(
                "CommentStriper", "Where",
                store_->ReadValue(vcl::HKEY_CURRENT_USER, key, "Where").value_or(vcl::TRegValue::String("0")));
        }
        const bool first = started_ == 0;
        ++started_;
        ide_ = std::make_unique<headless::THeadlessIDE>(overlay_);
        ide_->LoadAddIn(o_.Ide.AddInPath());
        // What the add-in said as it started (settings it cannot use) is the user's to read, once.
        if (first)
            ReportMessages();
        else
            reported_ = ui_.Records().size();
        watch_ = rtl::IPtr<TOpenWatch>(new TOpenWatch(ide_->Modules()));
        watchIndex_ = ide_->Services().AddNotifier(rtl::IPtr<ota::IOTAIDENotifier>(watch_.get()));
    }
    void Stop() {
        if (!ide_) return;
        ide_->Services().RemoveNotifier(watchIndex_);
        watch_ = nullptr;
        ide_.reset();
    }
    void ReportMessages() {
        for (; reported_ < ui_.Records().size(); ++reported_) {
            const auto& record = ui_.Records()[reported_];
            if (record.Kind == vcl::TRecordingUIDriver::TKind::ukMessageDlg)
                std::cerr << "fernhold strip: " << ForTerminal(record.Caption + ": " + record.Text) << "\n";
        }
    }
    void Fail(const std::string& message) {
        std::cerr << "fernhold strip: " << message << "\n";
        Tally.Failures = true;
    }
    // Runs the menu command with the dialog answered for the run; false when the dialog
    // did not accept the choice.
    bool Click(const TStripRun& run);
    // The outcome of one file of the run, against the text the IDE read.
    void Report(const std::string& file, bool toOutput);

    const TStripOptions& o_;
    std::string mode_;
    fh::TCommentNesting nesting_ = fh::cnUnknown;
    std::unique_ptr<vcl::TRegistryStore> store_;
    TOverlayStore overlay_;
    vcl::TRecordingUIDriver ui_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
    rtl::IPtr<TOpenWatch> watch_;
    int watchIndex_ = -1;
    size_t reported_ = 0;
    int started_ = 0;
};

bool TStripper::Click(const TStripRun& run) {
    const TScope scope = run.Scope;
    const bool removeTodo = !o_.KeepTodo;
    const std::string mode = mode_;
    const size_t before = ui_.Records().size();
    ui_.AnswerModal([scope, removeTodo, mode](vcl::TCustomForm& form) -> vcl::TModalResult {
        static const char* const radios[] = {"rbCurrFile", "rbAllProject", "rbAllGroup", "rbDirectory"};
        auto* radio = dynamic_cast<vcl::TControl*>(form.FindComponent(radios[scope]));
        auto* todo = dynamic_cast<vcl::TCustomCheckBox*>(form.FindComponent("ckStripeTodo"));
        auto* modes = dynamic_cast<vcl::TCustomComboBox*>(form.FindComponent("cbMode"));
        auto* stripe = dynamic_cast<vcl::TButton*>(form.FindComponent("btnStripe"));
        if (!radio || !todo || !modes || !stripe || !radio->Enabled()) return vcl::mrCancel;
        rtl::SetOrdProp(radio, "Checked", 1);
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
    ide_->Application().Idle();  // the action-update cycle, as before a user's click
    vcl::TMenuItem* item = FindActionItem(ide_->MainMenu().Items(), "CommentAction");
    if (!item || !item->Visible() || !item->Enabled())
        throw UsageError{"the Comment Striper is not available in the Fernhold menu (is it switched off?)"};
    {
        std::unique_ptr<TProgressLine> progress;
        if (!Quiet() && ::isatty(STDERR_FILENO)) progress = std::make_unique<TProgressLine>(ide_->Application());
        item->Click();
    }
    bool accepted = false;
    for (size_t i = before; i < ui_.Records().size(); ++i)
        if (ui_.Records()[i].Kind == vcl::TRecordingUIDriver::TKind::ukModalForm)
            accepted = ui_.Records()[i].Answer == vcl::mrOk;
    ReportMessages();
    return accepted;
}

void TStripper::Report(const std::string& file, bool toOutput) {
    if (!Tally.Done.insert(rtl::UpperCase(file)).second) return;
    headless::TModuleServices& modules = ide_->Modules();
    auto original = watch_->Texts.find(file);
    headless::TModule* module = modules.Find(file);
    headless::TSourceEditor* editor = module ? module->SourceEditor() : nullptr;
    if (editor && original == watch_->Texts.end()) original = watch_->Texts.find(editor->GetFileName());
    if (!editor || original == watch_->Texts.end()) {
        // A file the IDE could not read is not opened, and so not stripped.
        std::string why = file + " was not opened";
        if (FILE* f = std::fopen(file.c_str(), "rb"))
            std::fclose(f);
        else
            why =
                errno == ENOENT ? "Cannot open file " + file : "Cannot read file " + file + ": " + std::strerror(errno);
        Fail(why + " (not stripped)");
        ++Tally.Failed;
        return;
    }
    const std::string& before = original->second;
    const TSourceProblems problems = SourceProblems(file, before, nesting_);
    for (const std::string& message : problems.Messages) std::cerr << "fernhold strip: " << message << "\n";
    Tally.Failures = Tally.Failures || problems.Failed;
    Tally.Ambiguities = Tally.Ambiguities || problems.Ambiguous;
    bool handled = !problems.Failed && !problems.Ambiguous;
    const bool modified = editor->Modified();
    if (toOutput) {
        std::cout << editor->Text();
    } else if (modified && o_.Check) {
        std::cout << ShownName(file) << ": would change\n";
    } else if (modified && o_.Write) {
        try {
            modules.Save(rtl::IPtr<ota::IOTASourceEditor>(editor));
            if (!Quiet()) std::cout << "saved " << ShownName(file) << "\n";
        } catch (const rtl::Exception& e) {
            Fail(e.Message() + " (" + file + " not saved)");
            handled = false;
        }
    } else if (modified) {
        std::cout << UnifiedDiff(ShownName(file), before, editor->Text());
    }
    if (Verbose() && handled)
        std::cerr << "fernhold strip: " << ShownName(file) << ": "
                  << (modified ? (o_.Write ? "changed" : "would change") : "unchanged") << "\n";
    if (!handled)
        ++Tally.Failed;
    else if (modified)
        ++Tally.Changed;
    else
        ++Tally.Unchanged;
}

void TStripper::Strip(const TStripRun& run) {
    Start(run);
    headless::TModuleServices& modules = ide_->Modules();
    // The files the run reports, each once, in the order the striper takes them.
    std::vector<std::string> files;
    if (run.Scope == scDirectory) {
        const rtl::TFileSearchResult found =
            rtl::FindFiles(run.Directory, rtl::TFileMasks(run.FileMask),
                           [](const std::string& f) { return fh::IsPascalSourceFile(f); });
        for (const rtl::TFileSearchProblem& p : found.Problems) Fail(p.Path + ": " + p.Reason + " (left out)");
        for (const std::string& f : found.Files)
            if (fh::IsPascalSourceFile(f)) files.push_back(fs::absolute(f).lexically_normal().string());
        if (found.Files.empty() && found.Problems.empty() && rtl::TFileMasks(run.FileMask).HasIncludes())
            Fail(run.Path + ": no file matches --include " + o_.Filter.Include.front() +
                 (o_.Filter.Include.size() > 1 ? " (nor the other --include)" : ""));
    } else {
        rtl::IPtr<headless::TModule> opened;
        try {
            opened = modules.Open(run.Path);
        } catch (const rtl::Exception& e) {
            Fail(e.Message());
            ++Tally.Failed;
            return;
        }
        if (!opened) throw UsageError{"Opening " + run.Path + " was cancelled"};
        // A file named alone that holds a NUL byte is no source: not offered to the striper.
        if (headless::TSourceEditor* editor = opened->SourceEditor();
            run.Scope == scFile && editor && editor->Text().find('\0') != std::string::npos) {
            Fail(run.Path + " is a binary file, not an Object Pascal source");
            ++Tally.Failed;
            Stop();
            return;
        }
        if (run.Scope == scFile) modules.ShowModule(*opened);
        auto addProject = [&](headless::TProject& project) {
            for (int i = 0; i < project.GetModuleCount(); ++i)
                if (std::string f = rtl::Trim(project.GetModule(i)->GetFileName()); fh::IsPascalSourceFile(f))
                    files.push_back(f);
        };
        if (run.Scope == scFile) {
            files.push_back(opened->GetFileName());
        } else if (run.Scope == scProject) {
            if (auto project = modules.ActiveProject()) addProject(*project);
        } else if (auto group = modules.ProjectGroup()) {
            for (const auto& project : group->Projects()) addProject(*project);
        }
    }
    if (!Click(run))
        throw UsageError{"the Comment Striper's dialog did not accept the choice (" +
                         std::string(run.Scope == scFile      ? "current file: not a unit or project source?"
                                     : run.Scope == scProject ? "all files in the project"
                                     : run.Scope == scGroup   ? "all files in the project group"
                                                              : "all files in directory") +
                         ")"};
    for (const std::string& file : files) Report(file, false);
    Stop();  // the next path starts afresh: nothing of this one stays open
}

void TStripper::StripInput() {
    const std::string text(std::istreambuf_iterator<char>(std::cin), {});
    TTempFolder temp;
    const std::string file = temp.Write("input.pas", text);
    TStripRun run;
    run.Scope = scFile;
    run.Path = file;
    Start(run);
    rtl::IPtr<headless::TModule> opened = ide_->Modules().Open(file);
    if (!opened) throw UsageError{"Opening standard input was cancelled"};
    ide_->Modules().ShowModule(*opened);
    if (!Click(run)) throw UsageError{"the Comment Striper's dialog did not accept the choice"};
    Report(file, true);
    Stop();
}

int RunStrip(TStripOptions& o) {
    if (o.Check && o.Write) throw UsageError{"--check writes nothing: it takes no --write"};
    std::string mode = ModeOption(o.Mode);
    if (rtl::SameText(mode, "default")) mode = "FPC";  // Free Pascal's default mode is its fpc mode
    // Every path is checked before anything runs: bad usage stops the command at once.
    std::vector<TStripRun> runs;
    for (const std::string& path : o.Paths) {
        if (path == "-") {
            runs.push_back({scFile, "-", "", ""});
            continue;
        }
        std::error_code error;
        if (!fs::exists(fs::symlink_status(path, error)) && !fs::is_directory(path, error)) {
            runs.push_back({scFile, path, "", ""});  // named when its turn comes
            continue;
        }
        runs.push_back(PlanRun(path, o.Scope, o.Filter));
    }
    TStripper stripper(o, mode);
    for (const TStripRun& run : runs) {
        if (run.Path == "-")
            stripper.StripInput();
        else
            stripper.Strip(run);
    }
    const TStripTally& t = stripper.Tally;
    PrintSummary(std::cerr, "strip", "file", t.Changed, t.Unchanged, t.Failed, o.Write);
    if (t.Failures) return ExitUsage;
    return t.Ambiguities || (o.Check && t.Changed > 0) ? ExitFindings : ExitOk;
}

}  // namespace

Command StripCommand() {
    return DeclareCommand<TStripOptions>(
        "strip", "remove the comments from Object Pascal sources, projects, groups and folders (a diff, or --write)",
        "Opens each PATH in the headless IDE and runs the Comment Striper from the Fernhold menu, answering its "
        "dialog from the options: every comment goes, compiler directives ({$...} and (*$...*)) stay, and so do "
        "unclosed comments and, in a project source (.dpr, .dpk, .lpr), the form marker of each unit "
        "({MainForm}). A folder is the striper's folder scope (its Directory and FileMask settings, for this "
        "run only): its Object Pascal sources (.pas .pp .p .inc .dpr .dpk .lpr), recursively, or those --include "
        "names. Without --write it prints a unified diff of what would change (patch -p1 and git apply take "
        "it) and writes nothing; with --write the IDE saves the changed files; with --check it names them and "
        "the exit status is 1 when there are any. The choices are kept in the settings as the dialog keeps them "
        "(the mode and the folder scope are not).\n"
        "\n"
        "Comments are read as the compiler reads them: Free Pascal's fpc and objfpc modes nest them ({ a { b } c "
        "} is one comment), Delphi and the other modes do not. A file's {$mode ...} and {$modeswitch "
        "nestedcomments} directives say which from where they stand; --mode gives the mode files start in. A "
        "file whose reading depends on a mode nobody named (a comment opener inside a comment) is left as it "
        "is, named with the line, and the exit status is 1.\n"
        "\n"
        "Every file the run does not fully handle (unreadable, binary, an unterminated comment or string, not "
        "saved) and every folder it cannot read is named on standard error and the exit status is 2; the rest "
        "is still stripped. A last line on standard error counts the files changed (or that would change), "
        "unchanged and failed.",
        DeclareStrip, RunStrip);
}

}  // namespace app
