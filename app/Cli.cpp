/*
 * Holds what the commands share: help text, option helpers, opening of the settings store, menu
 * access and the closing summary line. CommandHelp builds its text from the CLI11 declarations
 * through UsageLine and ListOptions, so a newly declared option appears there without further
 * work. The option helpers bind references to the caller's variables, which CLI11 fills while it
 * parses; those variables must outlive the parse. For the menu, UpdatedExpertAction finds an
 * action and ClickMenuCommand then looks for the item linked to it.
 */
#include "app/Cli.h"

#include <ostream>
#include <sstream>

#include "headless/HeadlessIDE.h"
#include "headless/settings/SqliteRegistryStore.h"
#include "headless/ui/Cp936.h"
#include "ide/FHPasParser.h"
#include "platform/ActnList.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

namespace app {

namespace {

TVerbosity verbosity = TVerbosity::vNormal;

// The words of `text` in lines of at most `width` characters, each line after the
// first indented by `indent` blanks; the text's own line breaks stay.
std::string Wrapped(const std::string& text, size_t width, size_t indent) {
    std::string out, line;
    // The indent goes in front of every line but the first, because callers have already written
    // the text that stands left of the first one.
    auto flush = [&] {
        if (!out.empty()) out += "\n" + std::string(indent, ' ');
        out += line;
        line.clear();
    };
    std::istringstream paragraphs(text);
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        std::istringstream words(paragraph);
        bool any = false;
        for (std::string word; words >> word; any = true) {
            // The width leaves out the indent. With width 10, "settings" (8) and "to" (2) need 11
            // with the blank between them, so "to" starts a new line. A word longer than the width
            // gets a line of its own, unbroken.
            if (!line.empty() && line.size() + 1 + word.size() > width) flush();
            line += (line.empty() ? "" : " ") + word;
        }
        // Each paragraph ends its last line here, so `line` is empty when the next one starts. A
        // paragraph without words flushes an empty line, which keeps blank lines between
        // paragraphs.
        if (any || line.empty()) flush();
    }
    return out;
}

// The command's name as typed: "fernhold config list".
std::string CommandPath(const CLI::App& app) {
    std::string path;
    // Climbs from the action to the root and puts each name in front; the root counts as
    // "fernhold" whatever name its app carries.
    for (const CLI::App* a = &app; a; a = a->get_parent())
        path = (a->get_parent() ? a->get_name() : std::string("fernhold")) + (path.empty() ? "" : " " + path);
    return path;
}

// For the `list` action of config this gives "fernhold config list [OPTIONS] [SECTION]": brackets
// mark an argument that may be left out, and "..." one that takes several values.
std::string UsageLine(const CLI::App& app) {
    std::string line = CommandPath(app);
    if (!app.get_options([](const CLI::Option* o) { return o->nonpositional(); }).empty()) line += " [OPTIONS]";
    for (const CLI::Option* o : app.get_options([](const CLI::Option* o) { return o->get_positional(); })) {
        std::string name = o->get_name(true) + (o->get_items_expected_max() > 1 ? "..." : "");
        line += " " + (o->get_required() ? name : "[" + name + "]");
    }
    return line;
}

// An option without a description is skipped, and the title is written only when some line is left
// to stand below it.
void ListOptions(const CLI::App& app, const std::string& title, bool positional, std::string& out) {
    std::string lines;
    for (const CLI::Option* o :
         app.get_options([&](const CLI::Option* o) { return o->get_positional() == positional; })) {
        if (o->get_description().empty()) continue;
        std::string names = positional ? o->get_name(true) : o->get_name(false, true);
        for (size_t at; (at = names.find(',')) != std::string::npos;) names.replace(at, 1, ", ");
        std::string left = "  " + names;
        if (!positional && !o->get_type_name().empty()) left += " " + o->get_type_name();
        constexpr size_t column = 24;
        // Descriptions start at column 24. "  --registry PATH" has 17 characters and gets 7
        // blanks; from 23 characters on, the description moves to the next line, indented to the
        // same column.
        left += left.size() + 1 < column ? std::string(column - left.size(), ' ') : "\n" + std::string(column, ' ');
        lines += left + Wrapped(o->get_description(), 88 - column, column) + "\n";
    }
    if (!lines.empty()) out += "\n" + title + ":\n" + lines;
}

}  // namespace

TVerbosity Verbosity() { return verbosity; }
void SetVerbosity(TVerbosity v) { verbosity = v; }

// With fallthrough, an option the action does not know goes to its command, so `config list
// --registry PATH` works. `chosen` is written by the callback during the parse and stays empty
// when no action is given.
CLI::App* AddAction(CLI::App& command, const std::string& name, const std::string& description, std::string& chosen) {
    CLI::App* action = command.add_subcommand(name, description);
    action->fallthrough();
    action->set_help_flag("-h,--help");
    action->parse_complete_callback([&chosen, name] { chosen = name; });
    return action;
}

CLI::Option* AddPaths(CLI::App& command, std::vector<std::string>& paths, const std::string& description,
                      const std::string& name) {
    return command.add_option(name, paths, description)->required();
}

std::string CommandHelp(const CLI::App& app) {
    std::string out;
    std::vector<const CLI::App*> actions = app.get_subcommands([](const CLI::App*) { return true; });
    // A command without actions stands in as its own only entry; the tests of `actions.front()`
    // against `&app` below rely on this.
    if (actions.empty()) actions.push_back(&app);
    for (size_t i = 0; i < actions.size(); ++i) out += (i ? "       " : "Usage: ") + UsageLine(*actions[i]) + "\n";
    if (!app.get_description().empty()) out += "\n" + Wrapped(app.get_description(), 88, 0) + "\n";
    if (actions.front() != &app) out += "\n";
    // Names are padded so that descriptions start at column 11: "list" gets 5 blanks after the 2
    // in front. The width of 77 and the indent of 11 make up the 88 used above, so the three
    // numbers change together.
    if (actions.front() != &app)
        for (const CLI::App* action : actions)
            out += "  " + action->get_name() +
                   std::string(action->get_name().size() < 8 ? 9 - action->get_name().size() : 1, ' ') +
                   Wrapped(action->get_description(), 77, 11) + "\n";
    for (const CLI::App* action : actions) {
        const bool own = action == &app;
        ListOptions(*action, own ? "Arguments" : "Arguments of " + action->get_name(), true, out);
        ListOptions(*action, own ? "Options" : "Options of " + action->get_name(), false, out);
    }
    // The loop covered only the actions, so the options they share through their command are added
    // here.
    if (actions.front() != &app) ListOptions(app, "Options", false, out);
    out +=
        "\nOptions of every command: -q, --quiet (only results and errors), -v, --verbose (every\n"
        "file's outcome), -h, --help. Exit status: 0 success, 1 findings, 2 bad usage or input.\n";
    return out;
}

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {MenuCommand(),  ConfigCommand(), OpenCommand(),  TokensCommand(),
                                                  StripCommand(), PrefixCommand(), QuoteCommand(), RunCommand(),
                                                  DfmCommand(),   IdeCommand()};
    return commands;
}

std::string TIdeOptions::AddInPath() const { return AddIn.value_or(headless::THeadlessIDE::DefaultAddInPath()); }

void AddIdeOptions(CLI::App& command, TIdeOptions& options, bool addIn) {
    command.add_option("--registry", options.Registry, "settings store to use (default: the user's own)")
        ->type_name("PATH");
    if (addIn)
        command
            .add_option("--addin", options.AddIn, "add-in library to load (default: the one installed with fernhold)")
            ->type_name("LIBRARY");
}

std::unique_ptr<vcl::TRegistryStore> OpenStore(const TIdeOptions& options, TStoreUse use) {
    return OpenStore(options.Registry, use);
}

// A given but empty path is refused rather than taken as the user's own store. For suSave the
// write check comes before the store is handed out, so no command does half its work first.
std::unique_ptr<vcl::TRegistryStore> OpenStore(const std::optional<std::string>& path, TStoreUse use) {
    if (path && path->empty()) throw UsageError{"--registry needs the settings store's file name"};
    auto store = std::make_unique<headless::TSqliteRegistryStore>(path ? *path : headless::DefaultRegistryPath());
    if (use == TStoreUse::suSave && store->ReadOnly()) throw rtl::ERegistryException(store->WriteRefusal());
    return store;
}

std::string ForTerminal(const std::string& text) { return headless::ToTerminal(text); }

vcl::TAction* UpdatedExpertAction(headless::THeadlessIDE& ide, const std::string& actionName) {
    ide.Application().Idle();  // the action-update cycle, as before the user opens the menu
    // The cast gives null both when no component has the name and when the component is no action.
    return dynamic_cast<vcl::TAction*>(ide.MainForm().FindComponent(actionName));
}

namespace {

// Searches depth first, the item before its sub-items, and the first match wins. `action` must not
// be null, or an item without an action would match; ClickMenuCommand sees to that.
vcl::TMenuItem* ItemOf(vcl::TMenuItem* item, vcl::TAction* action) {
    if (item->Action() == action) return item;
    for (int i = 0; i < item->Count(); ++i)
        if (vcl::TMenuItem* found = ItemOf(item->Items(i), action)) return found;
    return nullptr;
}

}  // namespace

void PrintMenuItem(std::ostream& out, vcl::TMenuItem* item, int depth) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << ForTerminal(vcl::StripHotkey(item->Caption())) << "  ["
        << item->Name() << "]";
    if (item->ShortCut()) out << "  " << vcl::ShortCutToText(item->ShortCut());
    if (item->Checked()) out << "  (checked)";
    if (!item->Enabled()) out << "  (disabled)";
    if (!item->Visible()) out << "  (hidden)";
    out << "\n";
    for (int i = 0; i < item->Count(); ++i) PrintMenuItem(out, item->Items(i), depth + 1);
}

bool ClickMenuCommand(headless::THeadlessIDE& ide, vcl::TAction* action) {
    vcl::TMenuItem* item = action ? ItemOf(ide.MainMenu().Items(), action) : nullptr;
    if (!item) return false;
    item->Click();
    return true;
}

void AddModeOption(CLI::App& command, std::optional<std::string>& mode, const std::string& description) {
    command.add_option("--mode", mode, description)->type_name("MODE");
}

std::string ModeOption(const std::optional<std::string>& given) {
    const std::string mode = given.value_or("");
    fh::TCommentNesting nesting;
    // Only a given mode is checked. `nesting` is there because the check needs somewhere to put
    // its answer; the mode is returned as typed.
    if (given && !fh::ModeCommentNesting(mode, nesting))
        throw UsageError{
            "--mode must be a Free Pascal syntax mode (delphi, delphiunicode, tp, fpc, objfpc, macpas, "
            "iso, extendedpascal, default), not '" +
            mode + "'"};
    return mode;
}

void PrintSummary(std::ostream& out, const std::string& command, const std::string& noun, int changed, int unchanged,
                  int failed, bool saved) {
    if (Quiet()) return;
    const int total = changed + unchanged + failed;
    out << "fernhold " << command << ": " << total << " " << noun << (total == 1 ? "" : "s") << ": " << changed
        << (saved ? " changed, " : " would change, ") << unchanged << " unchanged, " << failed << " failed\n";
}

}  // namespace app
