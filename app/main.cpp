// fernhold: runs the Fernhold add-in's experts on Object Pascal projects from the
// command line, through the headless IDE.
#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>

#include "app/Cli.h"
#include "platform/SysUtils.h"

#ifndef FERNHOLD_VERSION
#define FERNHOLD_VERSION "0.0.0"
#endif

namespace {

void PrintUsage(std::ostream& out) {
    out << "Usage: fernhold [-q|-v] COMMAND [ARGS...]\n"
           "\n"
           "Runs the Fernhold add-in in a headless IDE.\n"
           "\n"
           "Commands:\n";
    for (const app::Command& c : app::Commands()) {
        out << "  " << c.Name;
        for (size_t i = c.Name.size(); i < 10; ++i) out << ' ';
        out << c.Summary << "\n";
    }
    out << "\n"
           "Options of every command that starts the headless IDE:\n"
           "  --registry PATH  the settings store to use (default: the user's own)\n"
           "Options of every command:\n"
           "  -q, --quiet      only results and errors: no progress, summaries or names of saved files\n"
           "  -v, --verbose    also the outcome of every file\n"
           "\n"
           "'fernhold help COMMAND' or 'fernhold COMMAND --help' describes a command. Exit status:\n"
           "0 success, 1 findings, 2 bad usage or input.\n";
}

// The deepest command of the line that was given.
const CLI::App* Chosen(const CLI::App& root) {
    const CLI::App* app = &root;
    for (;;) {
        std::vector<const CLI::App*> subs = app->get_subcommands([](const CLI::App* s) { return s->parsed(); });
        if (subs.empty()) return app;
        app = subs.front();
    }
}

// The command's name for messages: "strip", "config list".
std::string Named(const CLI::App& app) {
    std::string name;
    for (const CLI::App* a = &app; a && a->get_parent(); a = a->get_parent())
        name = a->get_name() + (name.empty() ? "" : " " + name);
    return name;
}

// CLI11's words for a parse error, in the ones every fernhold command uses.
std::string Message(const CLI::ParseError& e) {
    const std::string what = e.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e))
        return "option " + what.substr(0, what.find(':')) + " needs a value";
    if (dynamic_cast<const CLI::RequiredError*>(&e)) return "missing arguments";
    return what;
}

// What is left over after the parse: an option nobody declared, or an argument too many.
std::string Leftover(const std::vector<std::string>& rest) {
    for (const std::string& a : rest) {
        if (a == "--") continue;
        if (a.size() > 1 && a[0] == '-') return "unknown option " + a.substr(0, a.find('='));
        return "unexpected argument '" + a + "'";
    }
    return {};
}

// The first option of the line that neither the command nor the ones it belongs to
// declares: a parse that failed for a missing argument was given it in its place.
std::string UnknownOption(const CLI::App& chosen, const std::vector<std::string>& given) {
    for (const std::string& a : given) {
        if (a == "--") break;
        if (a.size() < 2 || a[0] != '-') continue;
        const std::string name = a.substr(0, a.find('='));
        bool known = false;
        for (const CLI::App* app = &chosen; app && !known; app = app->get_parent())
            known = app->get_option_no_throw(name) != nullptr;
        if (!known) return "unknown option " + name;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // Only the character type follows the user's locale (the terminal's character set):
    // numbers in form files, settings and messages keep their one spelling ("1.5"), which
    // a comma-decimal LC_NUMERIC would change in writing and then refuse in reading.
    std::setlocale(LC_CTYPE, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintUsage(std::cerr);
        return app::ExitUsage;
    }
    CLI::App root("fernhold", "fernhold");
    root.set_help_flag();
    root.allow_extras();
    bool quiet = false, verbose = false, help = false, version = false;
    root.add_flag("-q,--quiet", quiet);
    root.add_flag("-v,--verbose", verbose);
    root.add_flag("-h,--help", help);
    root.add_flag("--version", version);
    std::vector<std::pair<CLI::App*, std::function<int()>>> runs;
    for (const app::Command& command : app::Commands()) {
        CLI::App* sub = root.add_subcommand(command.Name, command.Description);
        sub->fallthrough();
        sub->set_help_flag("-h,--help");
        runs.emplace_back(sub, command.Declare(*sub));
    }

    // "--name=" gives the option an empty value (CLI11 would take the next argument).
    std::vector<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            given.insert(given.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (a.size() > 3 && a.compare(0, 2, "--") == 0 && a.back() == '=' && a.find('=') == a.size() - 1) {
            given.push_back(a.substr(0, a.size() - 1));
            given.emplace_back();
        } else {
            given.push_back(a);
        }
    }
    // "fernhold help COMMAND [ACTION]": the words after it name what to describe.
    for (size_t i = 0; i < given.size(); ++i) {
        if (given[i] == "-q" || given[i] == "--quiet" || given[i] == "-v" || given[i] == "--verbose") continue;
        if (given[i] != "help") break;
        const CLI::App* topic = &root;
        for (size_t k = i + 1; k < given.size(); ++k) {
            const CLI::App* sub = nullptr;
            for (const CLI::App* s : topic->get_subcommands([](const CLI::App*) { return true; }))
                if (s->get_name() == given[k]) sub = s;
            if (!sub) {
                std::cerr << "fernhold help: no command '" << given[k] << "'\n";
                PrintUsage(std::cerr);
                return app::ExitUsage;
            }
            topic = sub;
        }
        if (topic == &root)
            PrintUsage(std::cout);
        else
            std::cout << app::CommandHelp(*topic);
        return app::ExitOk;
    }
    std::vector<std::string> reversed(given.rbegin(), given.rend());  // as CLI11 takes them
    const CLI::App* chosen = &root;
    try {
        root.parse(reversed);
        chosen = Chosen(root);
    } catch (const CLI::CallForHelp&) {
        std::cout << app::CommandHelp(*Chosen(root));
        return app::ExitOk;
    } catch (const CLI::ParseError& e) {
        chosen = Chosen(root);
        if (chosen == &root) {
            std::cerr << "fernhold: " << Message(e) << "\n";
            PrintUsage(std::cerr);
            return app::ExitUsage;
        }
        const CLI::App* command = chosen;
        while (command->get_parent() != &root) command = command->get_parent();
        const std::string unknown = UnknownOption(*chosen, given);
        std::cerr << "fernhold " << command->get_name() << ": " << (unknown.empty() ? Message(e) : unknown) << "\n"
                  << "Try 'fernhold " << Named(*chosen) << " --help'.\n";
        return app::ExitUsage;
    }
    app::SetVerbosity(quiet ? app::TVerbosity::vQuiet : verbose ? app::TVerbosity::vVerbose : app::TVerbosity::vNormal);
    if (chosen == &root) {
        if (version) {
            std::cout << "fernhold " << FERNHOLD_VERSION << "\n";
            return app::ExitOk;
        }
        if (help) {
            PrintUsage(std::cout);
            return app::ExitOk;
        }
        const std::string rest = Leftover(root.remaining());
        if (!rest.empty() && rest.rfind("unexpected argument '", 0) == 0) {
            std::cerr << "fernhold: unknown command '" << root.remaining().front() << "'\n";
        } else if (!rest.empty()) {
            std::cerr << "fernhold: " << rest << "\n";
        }
        PrintUsage(std::cerr);
        return app::ExitUsage;
    }
    // The command's run: its own app, or the command an action belongs to.
    const CLI::App* command = chosen;
    while (command->get_parent() != &root) command = command->get_parent();
    const std::string name = command->get_name();
    try {
        std::vector<std::string> rest = root.remaining();
        for (const CLI::App* a = chosen; a != &root; a = a->get_parent())
            for (const std::string& r : a->remaining()) rest.push_back(r);
        std::vector<const CLI::App*> actions = chosen->get_subcommands([](const CLI::App*) { return true; });
        if (!actions.empty() && !rest.empty() && rest.front()[0] != '-') {
            // A word where an action belongs: "dfm print".
            std::string names;
            for (size_t i = 0; i < actions.size(); ++i)
                names += (i == 0 ? "" : i + 1 == actions.size() ? " or " : ", ") + actions[i]->get_name();
            throw app::UsageError{"unknown sub-command '" + rest.front() + "': " + names};
        }
        if (std::string leftover = Leftover(rest); !leftover.empty()) throw app::UsageError{leftover};
        if (help) {
            std::cout << app::CommandHelp(*chosen);
            return app::ExitOk;
        }
        for (const auto& [sub, run] : runs)
            if (sub == command) return run();
        return app::ExitUsage;
    } catch (const app::UsageError& e) {
        std::cerr << "fernhold " << name << ": " << app::ForTerminal(e.Message) << "\n"
                  << "Try 'fernhold " << Named(*chosen) << " --help'.\n";
        return app::ExitUsage;
    } catch (const std::exception& e) {
        std::cerr << "fernhold " << name << ": " << app::ForTerminal(e.what()) << "\n";
        return app::ExitUsage;
    }
}
