#include "app/Cli.h"

#include <ostream>

#include "headless/HeadlessIDE.h"
#include "headless/settings/SqliteRegistryStore.h"
#include "headless/ui/Cp936.h"
#include "ide/FHPasParser.h"
#include "platform/ActnList.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

namespace app {

Args::Args(std::vector<std::string> argv, const std::set<std::string>& valueOptions,
           const std::set<std::string>& flags) {
    bool onlyPositional = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (onlyPositional || a.size() < 2 || a.compare(0, 2, "--") != 0) {
            positional_.push_back(a);
            continue;
        }
        if (a == "--") {
            onlyPositional = true;
            continue;
        }
        std::string name = a.substr(2);
        std::optional<std::string> inlineValue;
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        if (valueOptions.count(name)) {
            if (inlineValue) {
                values_[name] = *inlineValue;
            } else {
                if (i + 1 >= argv.size()) throw UsageError{"option --" + name + " needs a value"};
                values_[name] = argv[++i];
            }
        } else if (flags.count(name) && !inlineValue) {
            flags_.insert(name);
        } else {
            throw UsageError{"unknown option --" + name};
        }
    }
}

std::optional<std::string> Args::Value(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void Args::ExpectPositional(size_t min, size_t max) const {
    if (positional_.size() < min) throw UsageError{"missing arguments"};
    if (positional_.size() > max) throw UsageError{"unexpected argument '" + positional_[max] + "'"};
}

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {MenuCommand(),  ConfigCommand(), OpenCommand(),  TokensCommand(),
                                                  StripCommand(), PrefixCommand(), QuoteCommand(), RunCommand(),
                                                  DfmCommand(),   IdeCommand()};
    return commands;
}

std::unique_ptr<vcl::TRegistryStore> OpenStore(const Args& args, TStoreUse use) {
    return OpenStore(args.Value("registry"), use);
}

std::unique_ptr<vcl::TRegistryStore> OpenStore(const std::optional<std::string>& path, TStoreUse use) {
    if (path && path->empty()) throw UsageError{"--registry needs the settings store's file name"};
    auto store = std::make_unique<headless::TSqliteRegistryStore>(path ? *path : headless::DefaultRegistryPath());
    if (use == TStoreUse::suSave && store->ReadOnly()) throw rtl::ERegistryException(store->WriteRefusal());
    return store;
}

std::string ForTerminal(const std::string& text) { return headless::ToTerminal(text); }

vcl::TAction* UpdatedExpertAction(headless::THeadlessIDE& ide, const std::string& actionName) {
    ide.Application().Idle();  // the action-update cycle, as before the user opens the menu
    return dynamic_cast<vcl::TAction*>(ide.MainForm().FindComponent(actionName));
}

namespace {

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

std::string ModeOption(const Args& args) {
    const std::string mode = args.Value("mode").value_or("");
    fh::TCommentNesting nesting;
    if (args.Value("mode") && !fh::ModeCommentNesting(mode, nesting))
        throw UsageError{
            "--mode must be a Free Pascal syntax mode (delphi, delphiunicode, tp, fpc, objfpc, macpas, "
            "iso, extendedpascal, default), not '" +
            mode + "'"};
    return mode;
}

void PrintSummary(std::ostream& out, const std::string& command, const std::string& noun, int changed, int unchanged,
                  int failed, bool saved) {
    const int total = changed + unchanged + failed;
    out << "fernhold " << command << ": " << total << " " << noun << (total == 1 ? "" : "s") << ": " << changed
        << (saved ? " changed, " : " would change, ") << unchanged << " unchanged, " << failed << " failed\n";
}

}  // namespace app
