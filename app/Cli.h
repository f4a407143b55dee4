// The fernhold command line: its commands, their options, and what they share.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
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

// Parsed arguments: positionals in order, "--name value" / "--name=value" options and
// "--flag" switches. Each command names what it accepts; anything else is a usage error.
class Args {
public:
    Args(std::vector<std::string> argv, const std::set<std::string>& valueOptions, const std::set<std::string>& flags);

    const std::vector<std::string>& Positional() const { return positional_; }
    std::optional<std::string> Value(const std::string& name) const;
    bool Flag(const std::string& name) const { return flags_.count(name) > 0; }
    // Raises UsageError unless there are between min and max positionals.
    void ExpectPositional(size_t min, size_t max) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
};

struct Command {
    std::string Name;
    std::string Summary;
    std::string Help;  // the whole --help text of the command
    std::set<std::string> ValueOptions;
    std::set<std::string> Flags;
    std::function<int(const Args&)> Run;
};

const std::vector<Command>& Commands();

// What a command does with the settings store.
enum class TStoreUse {
    suRead,  // only reads: a store the user may not write serves it
    suSave,  // saves settings: a store that cannot be written stops it before it starts
};

// The settings store a command works on: --registry PATH (an empty PATH is bad usage),
// else the user's own. A store file the user may not write is open for reading only;
// for suSave that is an error naming the file (status 2).
std::unique_ptr<vcl::TRegistryStore> OpenStore(const Args& args, TStoreUse use = TStoreUse::suRead);
// The same for the value of --registry (nothing: the user's own store).
std::unique_ptr<vcl::TRegistryStore> OpenStore(const std::optional<std::string>& path, TStoreUse use);

// --mode NAME: the Free Pascal syntax mode files start in, as the compiler's -M option
// names it (letter case ignored); empty without the option. Another name is a usage error.
std::string ModeOption(const Args& args);

// The closing line of a command over files, on `out`: "fernhold strip: 6 files: 2 changed,
// 3 unchanged, 1 failed" ("would change" when nothing was saved). Failed counts every file
// the command did not fully handle; each was named before.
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
