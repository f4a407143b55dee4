#include "experts/forms/FHPrefixTable.h"

#include <functional>

#include "framework/FHExpert.h"
#include "platform/Registry.h"

namespace fh {

namespace {

// The store's batch, so that a save either lands whole or not at all. Without a store
// the accessor itself raises its error.
void InStoreBatch(const std::function<void()>& changes) {
    if (vcl::TRegistryStore* store = vcl::RegistryStore())
        store->Batch(changes);
    else
        changes();
}

}  // namespace

std::string LookupPrefix(const rtl::TStrings& table, std::string_view className) {
    for (int i = 0, n = table.Count(); i < n; ++i) {
        std::string line = table.Strings(i);
        size_t eq = line.find('=');
        if (eq != std::string::npos && rtl::SameText(std::string_view(line).substr(0, eq), className))
            return line.substr(eq + 1);
    }
    return {};
}

void SetPrefix(rtl::TStrings& table, const std::string& className, const std::string& prefix) {
    std::string line = rtl::Format("%s=%s", {className, prefix});
    int at = table.IndexOfName(className);
    if (at >= 0)
        table.Put(at, line);
    else
        table.Add(line);
}

void LoadPrefixTable(rtl::TStrings& table) {
    rtl::TStringList lines;
    for (const auto& [name, prefix] : TSettingsReader(PrefixTableSection).Entries(PrefixEntrySetting))
        lines.Add(rtl::Format("%s=%s", {name, prefix}));
    table.Assign(lines);
}

void SavePrefixTable(const rtl::TStrings& table) {
    InStoreBatch([&] {
        vcl::TRegIniFile ini(SettingsRootKey());
        if (!ini.OpenKey(PrefixTableSection, true))
            throw rtl::ERegistryException(rtl::Format("Failed to create key %s", {PrefixTableSection}));
        // The stored values are rewritten in table order, so that the next load gives the
        // lines back in the same order and a class whose line is gone loses its value.
        rtl::TStringList stored;
        ini.GetValueNames(&stored);
        for (int i = 0; i < stored.Count(); ++i) ini.DeleteValue(stored.Strings(i));
        for (int i = 0; i < table.Count(); ++i) {
            const std::string name = table.Names(i);
            // The first line of a class is the one that counts.
            if (name.empty() || table.IndexOfName(name) != i) continue;
            ini.WriteString(name, table.ValueFromIndex(i));
        }
    });
}

void DefinePrefix(const std::string& className, const std::string& prefix, rtl::TStrings& prefixTable,
                  rtl::TStrings& prefixes) {
    vcl::TRegIniFile ini(SettingsRootKey());
    ini.WriteString(PrefixTableSection, className, prefix);
    SetPrefix(prefixTable, className, prefix);
    if (&prefixes != &prefixTable) SetPrefix(prefixes, className, prefix);
}

}  // namespace fh
