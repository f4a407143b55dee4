// fernhold run: Run Without Debugging on a project; the program's exit status is passed on.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/Cli.h"
#include "headless/HeadlessIDE.h"
#include "headless/IDEServices.h"
#include "headless/modules/Modules.h"
#include "headless/projects/Projects.h"
#include "ide/host/NotifierObject.h"
#include "platform/ActnList.h"
#include "platform/Registry.h"
#include "platform/Windows.h"

// Runs a project through the IDE's menu command and turns the shell request this leads to into a
// real child process, whose exit status becomes the command's own. RunRun registers a
// TCompileWatch before it opens the project and puts a TChildStarter in place just before the
// click. Afterwards it reads both to tell apart a failed build, a start that was never requested,
// a start that failed and a running child. Started has to be asked before Wait, which clears the
// process id, and Signal after it, since Wait sets the signal.
extern char** environ;

namespace app {

namespace {

// The shell's "open" as this command hosts it: the program is started directly (no
// shell), its arguments split from the parameters as its runtime splits a command line,
// with this process's standard files, environment and (unless the request names one)
// working folder; a library is refused, as the system refuses to start one. The command
// then waits for the one child it started.
class TChildStarter {
public:
    // The handler captures this object's address, so the object must stay where it is while
    // installed; that is why copying is deleted below. The handler it replaces is kept for the
    // destructor to put back.
    TChildStarter() {
        previous_ = win::SetShellHandler([this](const win::TShellRequest& r) { return Start(r); });
    }
    ~TChildStarter() {
        // The old handler goes back first, so no request can reach this object while it waits for
        // the child or after it is gone.
        win::SetShellHandler(std::move(previous_));
        if (pid_ > 0) Wait();  // never leave a child unreaped
    }
    TChildStarter(const TChildStarter&) = delete;
    TChildStarter& operator=(const TChildStarter&) = delete;

    bool Asked() const { return asked_; }
    bool Started() const { return pid_ > 0; }
    // The signal that ended the child (after Wait), 0 when it exited.
    int Signal() const { return signal_; }
    const std::string& Program() const { return program_; }
    const std::string& Failure() const { return failure_; }

    // The child's exit status; 128 + the signal's number when a signal ended it.
    int Wait() {
        int status = 0;
        // A signal handled by this process can interrupt waitpid before the child has ended, so
        // EINTR just means waiting again.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        // Clearing the id marks the child as reaped and keeps the destructor from waiting a second
        // time.
        pid_ = 0;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        // A child ended by signal 9 gives 137, the value shells report too. The number is also
        // kept in signal_, because a program may itself exit with 137 and the status alone could
        // not tell the two apart.
        signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return signal_ ? 128 + signal_ : ExitUsage;
    }

private:
    // Answers a shell request with a Windows-style code, where values above 32 mean success. The
    // reason for a refusal goes to failure_, which RunRun prints, and pid_ is set only once a
    // child exists.
    int Start(const win::TShellRequest& r) {
        asked_ = true;
        program_ = r.File;
        // One id is all this object can hold, so a second request is turned down while the first
        // child has not been waited for.
        if (pid_ > 0) {
            failure_ = "a program is already running";
            return win::SE_ERR_NOASSOC;
        }
        if (win::IsLibraryImage(r.File)) {
            failure_ = "it is a library, not a program";
            return win::ERROR_BAD_FORMAT;
        }
        // The program's own path comes first, as argv[0]. All arguments are collected before any
        // pointer is taken, because growing the vector could move the strings and leave earlier
        // pointers dangling.
        std::vector<std::string> args{r.File};
        for (std::string& a : win::SplitCommandLine(r.Parameters)) args.push_back(std::move(a));
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        // The argument array must end with a null pointer, which is how posix_spawn finds its end.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The folder change takes place in the child only; this process keeps its own working
        // folder.
        if (!r.Directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, r.Directory.c_str());
        // The child writes to the same standard files, so text still buffered here would otherwise
        // appear after the child's output.
        std::cout.flush();
        std::cerr.flush();
        pid_t pid = 0;
        int rc = posix_spawn(&pid, r.File.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns the error number itself rather than setting errno, so rc is what
        // gets translated.
        if (rc != 0) {
            failure_ = std::strerror(rc);
            return rc == ENOENT   ? win::ERROR_FILE_NOT_FOUND
                   : rc == EACCES ? win::ERROR_ACCESS_DENIED
                                  : win::SE_ERR_NOASSOC;
        }
        pid_ = pid;
        return 42;  // above 32: started
    }

    win::TShellHandler previous_;
    bool asked_ = false;
    pid_t pid_ = 0;
    std::string program_;
    std::string failure_;
    int signal_ = 0;
};

// Hears the outcome of the compiles the IDE runs meanwhile.
class TCompileWatch : public ota::TNotifierObject, public virtual ota::IOTAIDENotifier {
public:
    // Kept apart from Succeeded so that a run in which nothing was compiled is not taken for a
    // failed build. With several compiles, the last result stands.
    bool Compiled = false;
    bool Succeeded = false;

    void FileNotification(ota::TOTAFileNotification, const std::string&, bool&) override {}
    void BeforeCompile(const rtl::IPtr<ota::IOTAProject>&, bool&) override {}
    void AfterCompile(bool succeeded) override {
        Compiled = true;
        Succeeded = succeeded;
    }

protected:
    // Offers the IDE notifier interface first and leaves other requests to the base class.
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAIDENotifier>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
    }
};

// A failure of the run: the message on standard error, exit status 2.
int Fail(const std::string& message) {
    std::cerr << "fernhold run: " << ForTerminal(message) << "\n";
    return ExitUsage;
}

struct TRunOptions {
    std::string Project;
    TIdeOptions Ide;
};

void DeclareRun(CLI::App& app, TRunOptions& o) {
    app.add_option("PROJECT", o.Project, "the project (.dpr), or a project group (.bpg) for its active project")
        ->required();
    AddIdeOptions(app, o.Ide, false);
}

int RunRun(TRunOptions& o) {
    const std::string file = o.Project;
    auto store = OpenStore(o.Ide);
    headless::THeadlessIDE ide(*store);
    ide.LoadAddIn(headless::THeadlessIDE::DefaultAddInPath());
    rtl::IPtr<TCompileWatch> watch(new TCompileWatch());
    int watchIndex = ide.Services().AddNotifier(rtl::IPtr<ota::IOTAIDENotifier>(watch.get()));
    // Removes the notifier on every way out, exceptions included. Declared after the IDE, it is
    // destroyed before it, so the services it calls still exist.
    struct TUnwatch {
        headless::THeadlessIDE& Ide;
        int Index;
        ~TUnwatch() { Ide.Services().RemoveNotifier(Index); }
    } unwatch{ide, watchIndex};

    try {
        if (!ide.Modules().Open(file)) throw UsageError{"Opening " + file + " was cancelled"};
    } catch (const rtl::Exception& e) {
        throw UsageError{e.Message()};
    }
    // Asking for the active project rather than the opened module lets a project group work as
    // well as a single project.
    rtl::IPtr<headless::TProject> project = ide.Modules().ActiveProject();
    if (!project) throw UsageError{file + " is not a project"};
    // A library or a package is loaded by a program; it starts nothing of its own.
    if (project->Source().Kind != headless::TProjectSourceFile::pkProgram)
        return Fail(project->GetFileName() + " is a " +
                    (project->Source().Kind == headless::TProjectSourceFile::pkLibrary ? "library" : "package") +
                    " project: it has no program to start");

    vcl::TAction* action = UpdatedExpertAction(ide, "RunNoDebugAction");
    if (!action) throw UsageError{"the add-in has no RunNoDebug Expert"};
    if (!action->Visible()) throw UsageError{"the RunNoDebug Expert is switched off"};
    if (!action->Enabled()) throw UsageError{project->GetFileName() + " is not a program project (.dpr)"};

    // Installed only now, so it receives just the requests made from the click onwards; as a
    // local, it also reaps the child if something throws before Wait.
    TChildStarter starter;
    if (!ClickMenuCommand(ide, action)) throw UsageError{"the RunNoDebug Expert has no menu item"};
    // Build failure is checked first, because a failed build can also leave no start request, and
    // the message about a missing program file would then hide the real cause.
    if (watch->Compiled && !watch->Succeeded) {
        std::cerr << ForTerminal(project->BuildMessages());
        if (!project->BuildMessages().empty() && project->BuildMessages().back() != '\n') std::cerr << "\n";
        return Fail("building " + project->GetFileName() + " failed");
    }
    if (!starter.Asked()) return Fail("there is no program file " + project->TargetFile());
    if (!starter.Started()) return Fail("cannot start " + starter.Program() + ": " + starter.Failure());
    // The status is stored before Signal is read, since the signal is known only once Wait has
    // returned.
    const int status = starter.Wait();
    if (starter.Signal())
        std::cerr << "fernhold run: " << ForTerminal(starter.Program()) << " was ended by signal " << starter.Signal()
                  << " (" << strsignal(starter.Signal()) << ")\n";
    return status;
}

}  // namespace

// Ties the options type to its two functions: DeclareRun binds the command line to a TRunOptions,
// and RunRun receives the filled-in values.
Command RunCommand() {
    return DeclareCommand<TRunOptions>(
        "run", "build a project when it needs it and run its program, as Run Without Debugging",
        "Opens the project in the headless IDE and runs the RunNoDebug Expert's menu command: the IDE's "
        "compiler makes the project (it compiles again what changed, include files too), then the program "
        "(Name.exe in the folder of the option \"OutputDir\", a relative folder taken from the project's "
        "folder; the project's folder when it is empty) is started with the option \"RunParams\" split into "
        "arguments as an Object Pascal program reads its command line (blanks and control characters "
        "separate, double quotes group, a doubled quote is dropped, backslashes are plain; no shell reads "
        "them), in the current folder, with this terminal's input and output. fernhold waits for it and exits "
        "with its exit status (128 + the signal's number, with a message, when a signal ended it).\n"
        "\n"
        "A library or package project (it has no program of its own), a failed build (the compiler's messages "
        "are shown), a missing program file or one that cannot be started (a library is not started) ends with "
        "exit status 2.",
        DeclareRun, RunRun);
}

}  // namespace app
