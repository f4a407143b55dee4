// fernhold menu: the IDE's main menu with the add-in loaded.
#include <iostream>

#include "app/Cli.h"
#include "headless/HeadlessIDE.h"
#include "headless/ui/ConsoleUI.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Registry.h"

namespace app {

namespace {

int RunMenu(const Args& args) {
    args.ExpectPositional(0, 0);
    auto store = OpenStore(args);
    headless::TConsoleUIDriver ui;
    headless::THeadlessIDE ide(*store);
    ide.LoadAddIn(args.Value("addin").value_or(headless::THeadlessIDE::DefaultAddInPath()));
    ide.Application().Idle();  // the action-update cycle, as the IDE runs it before showing the menu
    vcl::TMenuItem* root = ide.MainMenu().Items();
    for (int i = 0; i < root->Count(); ++i) PrintMenuItem(std::cout, root->Items(i), 0);
    return ExitOk;
}

}  // namespace

Command MenuCommand() {
    return {"menu",
            "print the IDE's main menu with the Fernhold menu in place",
            "Usage: fernhold menu [--registry PATH] [--addin LIBRARY]\n"
            "\n"
            "Starts the headless IDE, loads the add-in and prints the main menu: one line per\n"
            "item with its caption, [item name], shortcut, and (checked) / (disabled) / (hidden)\n"
            "marks; sub-items are indented.\n"
            "\n"
            "  --registry PATH   settings store to use (default: the user's own)\n"
            "  --addin LIBRARY   add-in library to load (default: the one installed with fernhold)\n",
            {"registry", "addin"},
            {},
            RunMenu};
}

}  // namespace app
