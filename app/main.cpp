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
    out << "Usage: fernhold COMMAND [ARGS...]\n"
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
           "\n"
           "'fernhold COMMAND --help' describes a command. Exit status: 0 success, 1 findings,\n"
           "2 bad usage or input.\n";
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
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(std::cout);
        return app::ExitOk;
    }
    if (name == "--version") {
        std::cout << "fernhold " << FERNHOLD_VERSION << "\n";
        return app::ExitOk;
    }
    for (const app::Command& command : app::Commands()) {
        if (command.Name != name) continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        for (const std::string& a : rest)
            if (a == "--help" || a == "-h") {
                std::cout << command.Help;
                return app::ExitOk;
            }
        try {
            app::Args parsed(rest, command.ValueOptions, command.Flags);
            return command.Run(parsed);
        } catch (const app::UsageError& e) {
            std::cerr << "fernhold " << name << ": " << app::ForTerminal(e.Message) << "\n"
                      << "Try 'fernhold " << name << " --help'.\n";
            return app::ExitUsage;
        } catch (const std::exception& e) {
            std::cerr << "fernhold " << name << ": " << app::ForTerminal(e.what()) << "\n";
            return app::ExitUsage;
        }
    }
    std::cerr << "fernhold: unknown command '" << name << "'\n";
    PrintUsage(std::cerr);
    return app::ExitUsage;
}
