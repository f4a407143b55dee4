// fernhold config: the add-in's settings in the settings store, checked and shown with
// the rules of the add-in's own loads (framework/FHSettings).
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/Cli.h"
#include "framework/FHSettings.h"
#include "headless/HeadlessIDE.h"
#include "headless/settings/RegFile.h"
#include "platform/Menus.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

namespace app {

namespace {

using fh::TSettingDef;
using fh::TSettingSection;
using fh::TSettingValue;

// Every section's key is this path, a backslash and the section's name, below HKEY_CURRENT_USER.
std::string RootKey() { return std::string(headless::THeadlessIDE::BaseRegistryKey) + "\\Fernhold"; }

// Turns a stored value of any type into text for display. Numbers come out in decimal,
// multi-strings with a line break between the strings, and all other types as lower-case hex
// bytes: 0x0A and 0xFF give "0a,ff".
std::string ValueText(const vcl::TRegValue& v) {
    switch (v.Type) {
        case vcl::rdString:
        case vcl::rdExpandString: return v.Text;
        case vcl::rdInteger: return std::to_string(v.Dword);
        case vcl::rdMultiString: {
            std::string s;
            for (size_t i = 0; i < v.Strings.size(); ++i) s += (i ? "\n" : "") + v.Strings[i];
            return s;
        }
        default: {
            std::string s;
            static const char* hex = "0123456789abcdef";
            for (unsigned char c : v.Bytes) {
                if (!s.empty()) s += ',';
                s += hex[c >> 4];
                s += hex[c & 15];
            }
            return s;
        }
    }
}

// The settings of one section as the add-in reads them.
class TSectionView {
public:
    // `key_` is built from the parameter before `section_` takes its contents by move, and
    // `known_` is looked up from the finished `section_`. The view keeps a reference to the store,
    // which must outlive it.
    TSectionView(vcl::TRegistryStore& store, std::string section)
        : store_(store), key_(RootKey() + "\\" + section), section_(std::move(section)),
          known_(fh::FindSettingSection(section_)) {}

    const TSettingSection* Known() const { return known_; }
    const std::string& Key() const { return key_; }

    // Reads the store anew at each call and keeps no copy, so Set can use the same view to check
    // what it has just written. Nothing is returned when the value is not stored.
    std::optional<vcl::TRegValue> Stored(const std::string& name) const {
        return store_.ReadValue(vcl::HKEY_CURRENT_USER, key_, name);
    }
    // The setting the add-in reads under that name: one of the section's, or one of the
    // values every expert has ("Active", "ShortCut") in a section of another build.
    const TSettingDef* Setting(const std::string& name) const {
        if (known_) return fh::FindSetting(*known_, name);
        // Letter case is ignored here, so "shortcut" finds ShortCut.
        for (const TSettingDef* def : {&fh::ActiveSetting, &fh::ShortCutSetting})
            if (rtl::SameText(def->Name, name)) return def;
        return nullptr;
    }

private:
    vcl::TRegistryStore& store_;
    // Members are initialised in the order they are declared, so `key_` must stay in front of
    // `section_`, and both in front of `known_`. With `section_` first, the key would be built
    // from a string already moved away.
    std::string key_, section_;
    // Null when the settings table does not name the section; callers must test it before use.
    const TSettingSection* known_;
};

// "Name=value" of a setting the add-in reads, with what the user should know of it:
// a default, a stored value it cannot use, a shortcut's text.
std::string SettingLine(const std::string& name, const TSettingDef& def, const TSettingValue& value) {
    std::vector<std::string> notes;
    if (value.State == TSettingValue::svAbsent) notes.push_back("default");
    // An unusable prefix entry is dropped, while any other unusable setting falls back to its
    // default, hence the two wordings.
    if (value.State == TSettingValue::svUnusable)
        notes.push_back(def.Kind == fh::TSettingKind::skPrefix
                            ? "left out: " + value.Problem
                            : "default: the stored value cannot be used: " + value.Problem);
    // The shortcut's readable text goes in front of the notes already gathered, so it directly
    // follows the value. Code 0 means no shortcut and shows as "none".
    if (def.Kind == fh::TSettingKind::skShortCut)
        notes.insert(notes.begin(),
                     value.Number ? vcl::ShortCutToText(static_cast<vcl::TShortCut>(value.Number)) : "none");
    std::string line = name + "=" + fh::SettingText(def, value);
    // The first note opens the bracket and later ones follow a semicolon: "none" and "default"
    // become "  (none; default)". The closing bracket is added below only when there was a note.
    for (size_t i = 0; i < notes.size(); ++i) line += (i ? "; " : "  (") + notes[i];
    return notes.empty() ? line : line + ")";
}

// The lines of a section: every value the add-in reads (default or stored), then the
// stored values it does not read.
std::vector<std::string> SectionLines(vcl::TRegistryStore& store, const TSectionView& view) {
    std::vector<std::string> lines;
    std::vector<std::string> stored = store.GetValueNames(vcl::HKEY_CURRENT_USER, view.Key());
    if (const TSettingSection* known = view.Known()) {
        // Goes by the settings table rather than the store, so settings that are not stored appear
        // too, with their defaults.
        for (const TSettingDef* def : fh::SectionSettings(*known))
            lines.push_back(SettingLine(std::string(def->Name), *def,
                                        fh::ReadSettingValue(*def, view.Stored(std::string(def->Name)))));
        // This pass adds what the table alone cannot tell: the entries of a table section, whose
        // names are known only from the store, and values the add-in does not read. A stored value
        // of a fixed setting matches neither branch, as its line is already there.
        for (const std::string& name : stored) {
            const TSettingDef* def = fh::FindSetting(*known, name);
            if (def && known->Kind == fh::TSectionKind::seTable) {
                const auto v = view.Stored(name);
                TSettingValue value = fh::ReadSettingValue(*def, v, name);
                // An unusable entry has no value in effect, so the user is shown what is stored,
                // next to the reason it is left out.
                if (value.State == TSettingValue::svUnusable && v) value.Text = ValueText(*v);  // shown as stored
                lines.push_back(SettingLine(name, *def, value));
            } else if (!def)
                if (auto v = view.Stored(name))
                    lines.push_back((name.empty() ? "@" : name) + "=" + ValueText(*v) + "  (not read by the add-in)");
        }
        return lines;
    }
    // Without a known section there are no rules to check against, so values are shown as stored.
    // The name "@" stands for a key's unnamed value, as in .reg files.
    for (const std::string& name : stored)
        if (auto v = view.Stored(name)) lines.push_back((name.empty() ? "@" : name) + "=" + ValueText(*v));
    return lines;
}

// The heading is written only when there are lines below it, so a key that is not known and holds
// no values prints nothing.
void ListSection(vcl::TRegistryStore& store, const std::string& section, std::ostream& out) {
    TSectionView view(store, section);
    std::vector<std::string> lines = SectionLines(store, view);
    if (!lines.empty())
        out << "[" << section << "]" << (view.Known() ? "" : "  (no expert of the add-in reads it)") << "\n";
    for (const std::string& line : lines) out << ForTerminal(line) << "\n";
}

// Every section below `key` that the table does not name, as stored.
void ListUnknown(vcl::TRegistryStore& store, const std::string& key, const std::string& label, std::ostream& out) {
    // Descends into known sections as well, since a key the table does not name can lie below one
    // it does. `key` is the full path and `section` the path below the root: "Prefixes" under the
    // label "PrefixExpert" becomes "PrefixExpert\Prefixes".
    for (const std::string& sub : store.GetKeyNames(vcl::HKEY_CURRENT_USER, key)) {
        const std::string section = label.empty() ? sub : label + "\\" + sub;
        if (!fh::FindSettingSection(section)) ListSection(store, section, out);
        ListUnknown(store, key + "\\" + sub, section, out);
    }
}

// "-" means standard input. A file is opened in binary mode so that its bytes, line ends included,
// reach the importer unchanged.
std::string ReadInput(const std::string& file) {
    if (file == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UsageError{"cannot read " + file};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The section as the user names it, checked: its names joined by "\" (a known section
// in the add-in's spelling).
std::string SectionName(const std::string& given) {
    std::vector<std::string> names;
    try {
        names = vcl::SplitKeyPath(given);
    } catch (const rtl::ERegistryException&) {
        throw UsageError{"'" + given + "' is not a section: an empty name between backslashes"};
    }
    // Guards the root key: without a name, the section would be the add-in's whole settings key.
    if (names.empty()) throw UsageError{"a section is needed (for example QuotedStrExpert)"};
    std::string section;
    for (const std::string& name : names) section += (section.empty() ? "" : "\\") + name;
    // Taking the table's spelling here means that keys, messages and headings all show one form of
    // the name, however the user typed it.
    if (const TSettingSection* known = fh::FindSettingSection(section)) return std::string(known->Name);
    return section;
}

// Warnings go to standard error, so they never mix with results a script reads from standard
// output, and they leave the exit status as it is.
void Warn(const std::string& text) { std::cerr << "fernhold config: warning: " << ForTerminal(text) << "\n"; }

// All checks come before the write, so a refused value leaves the store as it was. A section or
// name the add-in does not read only draws a warning and is stored as given.
int Set(vcl::TRegistryStore& store, const std::string& given, std::string name, const std::string& text) {
    const std::string section = SectionName(given);
    if (name.empty()) throw UsageError{"a value name is needed"};
    TSectionView view(store, section);
    const TSettingDef* def = view.Setting(name);
    std::string stored = text;
    // In a table section the value's name is itself data, a class name, so it is checked as an
    // identifier and kept as typed. For a fixed setting the name is replaced by the table's
    // spelling; `name` is passed by value for this.
    if (def && view.Known() && view.Known()->Kind == fh::TSectionKind::seTable) {
        if (!rtl::IsValidIdent(name)) throw UsageError{"'" + name + "' is not a class name"};
    } else if (def) {
        name = std::string(def->Name);
    }
    if (def) {
        std::string problem;
        // What the user typed may differ from what is stored, for example a shortcut's text or
        // "true" for a switch. No result means the text was refused, with the reason in `problem`.
        auto form = fh::SettingFromUserText(*def, text, problem);
        if (!form) throw UsageError{section + "\\" + name + ": " + problem};
        stored = *form;
    }
    if (!view.Known())
        Warn("no expert of the add-in reads the section " + section + "; " + name + " is stored all the same");
    else if (!def)
        Warn("the add-in reads no value " + name + " in " + section + "; it is stored all the same");
    // Written as the add-in's own accessor writes its values: as text.
    const vcl::TRegValue value = vcl::TRegValue::String(stored);
    // The key is created first because a section that was never saved has none; the batch keeps
    // both steps together.
    store.Batch([&] {
        store.CreateKey(vcl::HKEY_CURRENT_USER, view.Key());
        store.WriteValue(vcl::HKEY_CURRENT_USER, view.Key(), name, value);
    });
    // Reads the value back and compares it, so that success is reported only for a value that
    // really is in the store.
    if (view.Stored(name) != value) throw rtl::ERegistryException(section + "\\" + name + " was not stored");
    return ExitOk;
}

// The value alone goes to standard output and remarks go to standard error, so a script can take
// the output as it is. The exit status tells whether the stored value could be used.
int Get(vcl::TRegistryStore& store, const std::string& given, const std::string& name) {
    const std::string section = SectionName(given);
    TSectionView view(store, section);
    const auto stored = view.Stored(name);
    const TSettingDef* def = view.Setting(name);
    const bool table = view.Known() && view.Known()->Kind == fh::TSectionKind::seTable;
    // A name the add-in does not read, or a table entry that is not stored, has no default to fall
    // back on. What is stored is printed as it is, and if nothing is stored the status is 1.
    if (!def || (table && !stored)) {
        if (!stored) {
            std::cerr << "fernhold config: " << section << "\\" << name << " is not set\n";
            return ExitFindings;
        }
        std::cout << ForTerminal(ValueText(*stored)) << "\n";
        return ExitOk;
    }
    const TSettingValue value = fh::ReadSettingValue(*def, stored, name);
    // An unusable table entry prints nothing on standard output, since the add-in works without it
    // and no value takes its place.
    if (value.State == TSettingValue::svUnusable && table) {
        std::cerr << "fernhold config: " << section << "\\" << name << " cannot be used: " << value.Problem
                  << " (the entry is left out)\n";
        return ExitFindings;
    }
    std::cout << ForTerminal(fh::SettingText(*def, value)) << "\n";
    // A missing setting is no failure: its default has been printed above and the status stays 0.
    if (value.State == TSettingValue::svAbsent)
        std::cerr << "fernhold config: " << section << "\\" << name << " is not stored: the add-in uses its default\n";
    // Here the output is the default and not the stored text; status 1 lets a script notice the
    // difference.
    if (value.State == TSettingValue::svUnusable) {
        std::cerr << "fernhold config: " << section << "\\" << name << " cannot be used: " << ForTerminal(value.Problem)
                  << "; the add-in uses its default\n";
        return ExitFindings;
    }
    return ExitOk;
}

// After an import: the imported values the add-in cannot use.
void WarnUnusable(vcl::TRegistryStore& store) {
    // Goes through every section of the settings table and reads the store as it stands after the
    // import, so a value that was already unusable before is named as well.
    for (const TSettingSection& section : fh::SettingSections()) {
        TSectionView view(store, std::string(section.Name));
        std::vector<std::string> names;
        // A table's entries are known only from the store, while the other sections have a fixed
        // list of names. Names from that list that are not stored count as absent and draw no
        // warning.
        if (section.Kind == fh::TSectionKind::seTable)
            names = store.GetValueNames(vcl::HKEY_CURRENT_USER, view.Key());
        else
            for (const TSettingDef* def : fh::SectionSettings(section)) names.emplace_back(def->Name);
        for (const std::string& name : names) {
            const TSettingDef* def = fh::FindSetting(section, name);
            TSettingValue value = fh::ReadSettingValue(*def, view.Stored(name), name);
            if (value.State == TSettingValue::svUnusable)
                Warn(std::string(section.Name) + "\\" + name + " cannot be used: " + value.Problem);
        }
    }
}

// One struct serves all five actions. DeclareConfig binds its members by reference, and RunConfig
// reads them once the command line is parsed.
struct TConfigOptions {
    std::string Action;
    // The actions share these slots: the first is SECTION for list, get and set, but FILE for
    // export and import. An empty optional means the argument was not given.
    std::optional<std::string> Args[3];  // the action's arguments, in order
    TIdeOptions Ide;
};

void DeclareConfig(CLI::App& app, TConfigOptions& o) {
    // No --addin here: the command works on the settings store directly and loads no add-in.
    AddIdeOptions(app, o.Ide, false);
    // Binds one positional argument to its slot. CLI11 fills positionals in the order they were
    // added, so the calls below must follow the order on the command line, with `index` counting
    // along.
    auto args = [&](CLI::App* action, int index, const char* name, const char* description, bool required) {
        CLI::Option* option = action->add_option(name, o.Args[index], description);
        if (required) option->required();
    };
    CLI::App* list = AddAction(app, "list",
                               "every setting the add-in reads, section by section (or one section), with the value "
                               "it will use: (default) when nothing usable is stored; then the stored values it does "
                               "not read",
                               o.Action);
    args(list, 0, "SECTION", "the section to list", false);
    CLI::App* get = AddAction(app, "get",
                              "the value the add-in will use (standard error says when it is the default); exit "
                              "status 1 when the stored value cannot be used, or when a value the add-in does not "
                              "read is not set",
                              o.Action);
    args(get, 0, "SECTION", "the section (QuotedStrExpert, PrefixExpert\\Prefixes, ...)", true);
    args(get, 1, "NAME", "the value's name", true);
    CLI::App* set = AddAction(app, "set",
                              "one value, checked as the add-in reads it and stored as it writes it: Active and the "
                              "other switches take 1 or 0 (true or false); ShortCut takes its text (Ctrl+Alt+Q, F9, "
                              "None) or its code; CommentStriper Where takes 0 to 3; a PrefixExpert\\Prefixes entry "
                              "(the value name is the class) takes a prefix (a letter or _, then letters, digits or "
                              "_). A section or name the add-in does not read is stored with a warning",
                              o.Action);
    args(set, 0, "SECTION", "the section", true);
    args(set, 1, "NAME", "the value's name", true);
    args(set, 2, "VALUE", "the value", true);
    CLI::App* exp =
        AddAction(app, "export", "the settings as .reg text (REGEDIT4), to FILE or standard output", o.Action);
    args(exp, 0, "FILE", "the .reg file to write (- or none: standard output)", false);
    CLI::App* imp = AddAction(app, "import",
                              ".reg text from FILE or standard input; text with an error changes nothing; imported "
                              "values the add-in cannot use are named",
                              o.Action);
    args(imp, 0, "FILE", "the .reg file to read (-: standard input)", true);
}

int RunConfig(TConfigOptions& o) {
    const std::string& action = o.Action;
    // CLI11 accepts the command without an action, so the missing one is reported here, before any
    // store is opened.
    if (action.empty()) throw UsageError{"missing action: list, get, set, import or export"};
    std::string p[3];
    // The plain strings spare the branches a test; `list` still looks at `o.Args`, as it must tell
    // a missing section from an empty one.
    for (int i = 0; i < 3; ++i) p[i] = o.Args[i].value_or("");
    // Only set and import ask for a writable store, so the other actions also work on a store the
    // user may not write.
    auto store = OpenStore(o.Ide, action == "set" || action == "import" ? TStoreUse::suSave : TStoreUse::suRead);
    const std::string root = RootKey();

    if (action == "list") {
        if (o.Args[0]) {
            const std::string section = SectionName(p[0]);
            // A known section can be listed even when nothing is stored for it, because its
            // defaults still apply. Any other section must exist as a key, or the status is 1.
            if (!fh::FindSettingSection(section) && !store->KeyExists(vcl::HKEY_CURRENT_USER, root + "\\" + section)) {
                std::cerr << "fernhold config: no section " << section << "\n";
                return ExitFindings;
            }
            ListSection(*store, section, std::cout);
            return ExitOk;
        }
        // Known sections come first, in the order of the settings table, then whatever else lies
        // below the root key.
        for (const TSettingSection& section : fh::SettingSections())
            ListSection(*store, std::string(section.Name), std::cout);
        ListUnknown(*store, root, "", std::cout);
        return ExitOk;
    }
    if (action == "get") return Get(*store, p[0], p[1]);
    if (action == "set") return Set(*store, p[0], p[1], p[2]);
    if (action == "export") {
        // Before any setting has been saved the root key may not exist; the export is then just
        // the REGEDIT4 header and an empty line.
        std::string text = store->KeyExists(vcl::HKEY_CURRENT_USER, root)
                               ? headless::ExportRegFile(*store, vcl::HKEY_CURRENT_USER, root)
                               : std::string("REGEDIT4\r\n\r\n");
        if (p[0].empty() || p[0] == "-") {
            std::cout << text;
        } else {
            rtl::WriteFileAtomic(p[0], text);
        }
        return ExitOk;
    }
    // Only import is left at this point. A new action needs its own branch above, or it would be
    // treated as an import.
    std::string text = ReadInput(p[0]);
    try {
        headless::ImportRegFile(*store, text);
    } catch (const rtl::Exception& e) {
        // Puts the input's name in front of the importer's message and turns it into a usage
        // error; for standard input the name shown is "-".
        throw UsageError{p[0] + ": " + e.Message()};
    }
    // Values the add-in cannot use stay imported and are only named; the status is still 0.
    WarnUnusable(*store);
    return ExitOk;
}

}  // namespace

Command ConfigCommand() {
    return DeclareCommand<TConfigOptions>(
        "config", "read and write the add-in's settings",
        "The settings live below HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\5.0\\Fernhold, one section per "
        "expert (for example QuotedStrExpert with Active and ShortCut). A store file you may not write serves "
        "list, get and export; set and import then name it and exit with status 2.",
        DeclareConfig, RunConfig);
}

}  // namespace app
