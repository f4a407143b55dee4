// fernhold ide: the command's options; the session is app/IdeSession.
#include "app/Cli.h"
#include "app/IdeSession.h"
#include "headless/HeadlessIDE.h"

namespace app {

namespace {

int RunIdeCommand(const Args& args) {
    args.ExpectPositional(0, 1);
    TIdeOptions options;
    if (!args.Positional().empty()) options.Project = args.Positional()[0];
    options.Registry = args.Value("registry");
    options.Script = args.Value("script");
    if (options.Script && options.Script->empty()) throw UsageError{"--script needs the script's file name"};
    options.AddIn = args.Value("addin").value_or(headless::THeadlessIDE::DefaultAddInPath());
    return RunIde(options);
}

}  // namespace

Command IdeCommand() {
    return {"ide",
            "an interactive session of the headless IDE with the add-in loaded",
            "Usage: fernhold ide [PROJECT_OR_GROUP] [--registry PATH] [--script FILE] [--addin LIBRARY]\n"
            "\n"
            "Starts the headless IDE with the add-in, opens PROJECT_OR_GROUP when given, and reads\n"
            "commands, one a line: on a terminal with line editing and history, else from FILE or\n"
            "standard input, each line shown after the prompt as if typed. 'help' lists the commands\n"
            "(open, close, files, show, goto, mark, type, bookmark, bookmarks, breakpoint, menu,\n"
            "popup, do, action, components, select, drop, rename, delete, clipboard, save, quit).\n"
            "A dialog or message box is shown with its controls and values and takes its answers\n"
            "from the next lines: a button's caption, a control's name to click it, NAME = VALUE to\n"
            "set it. Lines starting with # are comments. Nothing is saved unless a command saves it;\n"
            "quit offers each changed file for saving. Exit status: 0, or 2 when the project cannot\n"
            "be opened or, with commands not typed on a terminal, a command failed.\n"
            "\n"
            "  --registry PATH   settings store to use (default: the user's own)\n"
            "  --script FILE     commands from FILE\n"
            "  --addin LIBRARY   add-in library to load (default: the one installed with fernhold)\n",
            {"registry", "script", "addin"},
            {},
            RunIdeCommand};
}

}  // namespace app
