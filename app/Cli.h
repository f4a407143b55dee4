// The fernhold command line: its commands, their options, and what they share.
//
// A command is one declaration (`DeclareCommand`): its name, its line in the command
// list, its description, a function that binds the members of an options struct of its
// own to CLI11 options and arguments (names, value names and help lines in one place),
// and a run function that takes the parsed struct. The help text, `--help`, `fernhold
// help NAME`, the refusal of unknown options and the exit status of bad usage come from
// the declaration.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vcl {
class TRegistryStore;
class TAction;
class TMenuItem;
}  // namespace vcl
namespace headless {
class THeadlessIDE;
}

namespace app {

// Exit statuses of every command.
enum ExitCode { ExitOk = 0, ExitFindings = 1, ExitUsage = 2 };

// Bad usage or input: the message is printed and the command exits with status 2.
struct UsageError {
    std::string Message;
};

// What the commands say on standard error besides their results and their errors:
// -q/--quiet leaves out progress, summaries and the names of saved files; -v/--verbose
// adds the outcome of every file.
enum class TVerbosity { vQuiet, vNormal, vVerbose };
TVerbosity Verbosity();
void SetVerbosity(TVerbosity verbosity);
inline bool Quiet() { return Verbosity() == TVerbosity::vQuiet; }
inline bool Verbose() { return Verbosity() == TVerbosity::vVerbose; }

struct Command {
    std::string Name;
    std::string Summary;      // its line in the command list
    std::string Description;  // the help's text between the usage and the options
    // Declares the command's options and arguments on its app and answers what runs it
    // on the values parsed.
    std::function<std::function<int()>(CLI::App& app)> Declare;
};

// A command whose parsed values are a struct of its own: `declare` binds the struct's
// members to the app's options and arguments, `run` runs on the parsed struct.
template <class TOptions>
Command DeclareCommand(std::string name, std::string summary, std::string description,
                       void (*declare)(CLI::App&, TOptions&), int (*run)(TOptions&)) {
    return {std::move(name), std::move(summary), std::move(description), [declare, run](CLI::App& app) {
                auto options = std::make_shared<TOptions>();
                declare(app, *options);
                return std::function<int()>([options, run] { return run(*options); });
            }};
}

// An action of a command (`config list`, `dfm show`): a sub-app whose choice is stored
// in `chosen` (its name) when it is given.
CLI::App* AddAction(CLI::App& command, const std::string& name, const std::string& description, std::string& chosen);

// A positional argument that takes one or more PATHs (files, folders, "-").
CLI::Option* AddPaths(CLI::App& command, std::vector<std::string>& paths, const std::string& description,
                      const std::string& name = "PATH");

const std::vector<Command>& Commands();

// The help of a command (or of one of its actions), as --help prints it.
std::string CommandHelp(const CLI::App& app);

// Options of the commands that start the headless IDE.
struct TIdeOptions {
    std::optional<std::string> Registry;  // --registry PATH
    std::optional<std::string> AddIn;     // --addin LIBRARY
    // The add-in to load: --addin, else the one installed with fernhold.
    std::string AddInPath() const;
};
// Declares --registry, and --addin unless `addIn` is false.
void AddIdeOptions(CLI::App& command, TIdeOptions& options, bool addIn = true);

// What a command does with the settings store.
enum class TStoreUse {
    suRead,  // only reads: a store the user may not write serves it
    suSave,  // saves settings: a store that cannot be written stops it before it starts
};

// The settings store a command works on: --registry PATH (an empty PATH is bad usage),
// else the user's own. A store file the user may not write is open for reading only;
// for suSave that is an error naming the file (status 2).
std::unique_ptr<vcl::TRegistryStore> OpenStore(const TIdeOptions& options, TStoreUse use = TStoreUse::suRead);
// The same for the value of --registry (nothing: the user's own store).
std::unique_ptr<vcl::TRegistryStore> OpenStore(const std::optional<std::string>& path, TStoreUse use);

// --mode NAME: the Free Pascal syntax mode files start in, as the compiler's -M option
// names it (letter case ignored).
void AddModeOption(CLI::App& command, std::optional<std::string>& mode, const std::string& description);
// The mode checked: empty without the option; another name is a usage error.
std::string ModeOption(const std::optional<std::string>& mode);

// The closing line of a command over files, on `out`: "fernhold strip: 6 files: 2 changed,
// 3 unchanged, 1 failed" ("would change" when nothing was saved). Failed counts every file
// the command did not fully handle; each was named before. Not shown under --quiet.
void PrintSummary(std::ostream& out, const std::string& command, const std::string& noun, int changed, int unchanged,
                  int failed, bool saved);

// Text of the framework's messages made fit for the terminal.
std::string ForTerminal(const std::string& text);

// The action of an expert's menu command, by the action's name, after the IDE's update
// cycle has brought it up to date; nil when the add-in has no such action.
vcl::TAction* UpdatedExpertAction(headless::THeadlessIDE& ide, const std::string& actionName);
// Clicks the main-menu item linked to the action, as a user does; false when no item is.
bool ClickMenuCommand(headless::THeadlessIDE& ide, vcl::TAction* action);
// One line per item, as `fernhold menu` prints the menu: its caption, [item name],
// shortcut, and (disabled) / (hidden) marks; sub-items below it, indented.
void PrintMenuItem(std::ostream& out, vcl::TMenuItem* item, int depth);

Command MenuCommand();
Command ConfigCommand();
Command TokensCommand();
Command OpenCommand();
Command QuoteCommand();
Command RunCommand();
Command StripCommand();
Command PrefixCommand();
Command DfmCommand();
Command IdeCommand();

}  // namespace app
