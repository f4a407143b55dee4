#include "app/Cli.h"

#include "headless/Cp936.h"
#include "headless/SqliteRegistryStore.h"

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
    static const std::vector<Command> commands = {MenuCommand(), ConfigCommand(), OpenCommand(), TokensCommand()};
    return commands;
}

std::unique_ptr<vcl::TRegistryStore> OpenStore(const Args& args) {
    std::string path = args.Value("registry").value_or("");
    if (path.empty()) path = headless::DefaultRegistryPath();
    return std::make_unique<headless::TSqliteRegistryStore>(path);
}

std::string ForTerminal(const std::string& text) { return headless::ToTerminal(text); }

}  // namespace app
