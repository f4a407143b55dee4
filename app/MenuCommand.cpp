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

void PrintItem(std::ostream& out, vcl::TMenuItem* item, int depth) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << ForTerminal(vcl::StripHotkey(item->Caption())) << "  ["
        << item->Name() << "]";
    if (item->ShortCut()) out << "  " << vcl::ShortCutToText(item->ShortCut());
    if (!item->Enabled()) out << "  (disabled)";
    if (!item->Visible()) out << "  (hidden)";
    out << "\n";
    for (int i = 0; i < item->Count(); ++i) PrintItem(out, item->Items(i), depth + 1);
}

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
    for (int i = 0; i < root->Count(); ++i) PrintItem(std::cout, root->Items(i), 0);
    return ExitOk;
}

}  // namespace

Command MenuCommand() {
    return DeclareCommand<TMenuOptions>(
        "menu", "print the IDE's main menu with the Fernhold menu in place",
        "Starts the headless IDE, loads the add-in and prints the main menu: one line per item with its "
        "caption, [item name], shortcut, and (disabled) / (hidden) marks; sub-items are indented.",
        DeclareMenu, RunMenu);
}

}  // namespace app
