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

struct TMenuOptions {
    TIdeOptions Ide;
};

void DeclareMenu(CLI::App& app, TMenuOptions& o) { AddIdeOptions(app, o.Ide); }

int RunMenu(TMenuOptions& o) {
    auto store = OpenStore(o.Ide);
    headless::TConsoleUIDriver ui;
    headless::THeadlessIDE ide(*store);
    ide.LoadAddIn(o.Ide.AddInPath());
    ide.Application().Idle();  // the action-update cycle, as the IDE runs it before showing the menu
    vcl::TMenuItem* root = ide.MainMenu().Items();
    for (int i = 0; i < root->Count(); ++i) PrintMenuItem(std::cout, root->Items(i), 0);
    return ExitOk;
}

}  // namespace

Command MenuCommand() {
    return DeclareCommand<TMenuOptions>(
        "menu", "print the IDE's main menu with the Fernhold menu in place",
        "Starts the headless IDE, loads the add-in and prints the main menu: one line per item with its "
        "caption, [item name], shortcut, and (checked) / (disabled) / (hidden) marks; sub-items are indented.",
        DeclareMenu, RunMenu);
}

}  // namespace app
