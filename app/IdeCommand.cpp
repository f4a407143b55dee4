// fernhold ide: the command's options; the session is app/IdeSession.
#include "app/Cli.h"
#include "app/IdeSession.h"
#include "headless/HeadlessIDE.h"

namespace app {

namespace {

// Two options of this command's own, and in Ide the set that AddIdeOptions declares. Project and
// Script stay unset when not given, which RunIde tells apart from a value.
struct TIdeCommandOptions {
    std::optional<std::string> Project, Script;
    TIdeOptions Ide;
};

void DeclareIde(CLI::App& app, TIdeCommandOptions& o) {
    app.add_option("PROJECT_OR_GROUP", o.Project, "a project group, project or file to open first");
    app.add_option("--script", o.Script, "commands from FILE")->type_name("FILE");
    AddIdeOptions(app, o.Ide);
}

// Copies the parsed options into the session's own structure, so the session does not depend on
// how the command line is declared.
int RunIdeCommand(TIdeCommandOptions& o) {
    TIdeSessionOptions options;
    options.Project = o.Project;
    options.Registry = o.Ide.Registry;
    options.Script = o.Script;
    // An empty name is refused here; an unset Script is fine and makes the session read standard
    // input.
    if (options.Script && options.Script->empty()) throw UsageError{"--script needs the script's file name"};
    // The path is worked out only now, after parsing, and after the script check has had its
    // chance to end the command.
    options.AddIn = o.Ide.AddInPath();
    return RunIde(options);
}

}  // namespace

// Ties the option structure to the two functions above: DeclareIde fills it, RunIdeCommand gets it
// filled.
Command IdeCommand() {
    return DeclareCommand<TIdeCommandOptions>(
        "ide", "an interactive session of the headless IDE with the add-in loaded",
        "Starts the headless IDE with the add-in, opens PROJECT_OR_GROUP when given, and reads commands, one a "
        "line: on a terminal with line editing and history, else from FILE or standard input, each line shown "
        "after the prompt as if typed. 'help' lists the commands (open, close, files, show, goto, mark, type, "
        "bookmark, bookmarks, breakpoint, menu, popup, do, action, components, select, drop, rename, delete, "
        "clipboard, save, quit). A dialog or message box is shown with its controls and values and takes its "
        "answers from the next lines: a button's caption, a control's name to click it, NAME = VALUE to set "
        "it. Lines starting with # are comments. Nothing is saved unless a command saves it; quit offers each "
        "changed file for saving. Exit status: 0, or 2 when the project cannot be opened or, with commands not "
        "typed on a terminal, a command failed.",
        DeclareIde, RunIdeCommand);
}

}  // namespace app
