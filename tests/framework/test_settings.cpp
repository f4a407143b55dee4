// The settings table: what a stored value reads as, what a user's text is stored as,
// and that the table is what the add-in's loads read (so that neither can drift).
#include <gtest/gtest.h>

#include <set>

#include "framework/FHExpert.h"
#include "framework/FHSettings.h"
#include "headless/HeadlessIDE.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"

namespace {

using fh::TSettingDef;
using fh::TSettingValue;
using vcl::TRegValue;

// Drives the two conversions of a setting, stored value to usable value and user text to stored
// text, through tables of cases, then loads the real add-in over a store that records its reads
// and compares those with the settings table. Rank and Label stand beside the add-in's own
// settings to cover a bounded integer and a plain string. The conversions meet where text accepted
// from a user is read back and must count as stored. The last test needs the sections and the UI
// driver in place before the add-in loads.
constexpr TSettingDef Rank{.Name = "Rank", .Kind = fh::TSettingKind::skInteger, .Default = 2, .Min = 1, .Max = 5};
constexpr TSettingDef Label{.Name = "Label", .Kind = fh::TSettingKind::skString, .DefaultText = "none"};

// An unusable value still yields something to work with: the default, with the reason in Problem.
// Rank with 6 stored lies above Max 5, so the state is svUnusable and the text is the default 2.
TEST(Settings, StoredValuesReadAsTheAccessorReadsThemOrAreUnusable) {
    // 32833 is 0x8041, Alt (0x8000) plus the key A (0x41). As a signed 16-bit number it is 32833 -
    // 65536 = -32703, so both spellings must give one code. Cut to 16 bits, 65536 would become 0
    // and -98239 would become 32833; the cases pin that such numbers are refused, not truncated.
    struct Case {
        const char* what;
        const TSettingDef& def;
        std::optional<TRegValue> stored;
        TSettingValue::TState state;
        std::string value;  // SettingText of the value used
    } cases[] = {
        {"absent", fh::ActiveSetting, std::nullopt, TSettingValue::svAbsent, "1"},
        {"written by the accessor", fh::ActiveSetting, TRegValue::String("0"), TSettingValue::svStored, "0"},
        {"any other integer is true", fh::ActiveSetting, TRegValue::String("2"), TSettingValue::svStored, "1"},
        {"a dword", fh::ActiveSetting, TRegValue::Integer(0), TSettingValue::svStored, "0"},
        {"no number", fh::ActiveSetting, TRegValue::String("maybe"), TSettingValue::svUnusable, "1"},
        {"a word", fh::ActiveSetting, TRegValue::String("false"), TSettingValue::svUnusable, "1"},
        {"binary", fh::ActiveSetting, TRegValue::Binary("\1"), TSettingValue::svUnusable, "1"},
        {"shortcut code", fh::ShortCutSetting, TRegValue::String("32833"), TSettingValue::svStored, "32833"},
        {"signed 16-bit code", fh::ShortCutSetting, TRegValue::String("-32703"), TSettingValue::svStored, "32833"},
        {"hexadecimal", fh::ShortCutSetting, TRegValue::String("$8041"), TSettingValue::svStored, "32833"},
        {"beyond 16 bits", fh::ShortCutSetting, TRegValue::String("70000"), TSettingValue::svUnusable, "0"},
        {"just beyond 16 bits", fh::ShortCutSetting, TRegValue::String("65536"), TSettingValue::svUnusable, "0"},
        {"below the signed codes", fh::ShortCutSetting, TRegValue::String("-98239"), TSettingValue::svUnusable, "0"},
        {"flags that are no modifier", fh::ShortCutSetting, TRegValue::Integer(0x1041), TSettingValue::svUnusable, "0"},
        {"a key without a name", fh::ShortCutSetting, TRegValue::Integer(0x40FF), TSettingValue::svUnusable, "0"},
        {"binary shortcut", fh::ShortCutSetting, TRegValue::Binary("AB"), TSettingValue::svUnusable, "0"},
        {"in range", Rank, TRegValue::String("5"), TSettingValue::svStored, "5"},
        {"below the range", Rank, TRegValue::String("0"), TSettingValue::svUnusable, "2"},
        {"above the range", Rank, TRegValue::Integer(6), TSettingValue::svUnusable, "2"},
        {"text", Label, TRegValue::ExpandString("%HOME%"), TSettingValue::svStored, "%HOME%"},
        {"a number is no text", Label, TRegValue::Integer(1), TSettingValue::svUnusable, "none"},
        {"a list of strings", Label, TRegValue::MultiString({"a"}), TSettingValue::svUnusable, "none"},
    };
    for (const Case& c : cases) {
        TSettingValue v = fh::ReadSettingValue(c.def, c.stored);
        EXPECT_EQ(v.State, c.state) << c.what;
        EXPECT_EQ(fh::SettingText(c.def, v), c.value) << c.what;
        // An absent value gives the default too, but without a problem text; only an unusable one
        // has something to report.
        EXPECT_EQ(v.Problem.empty(), c.state != TSettingValue::svUnusable) << c.what << ": " << v.Problem;
    }
}

// The entry's name counts as well as its text: the empty name and "T Button" fail even with the
// good prefix btn. A prefix may start with an underscore but not with a digit, and a trailing
// blank is refused, not trimmed.
TEST(Settings, ATableEntryNeedsAClassNameAndAPrefix) {
    struct Case {
        const char* name;
        TRegValue stored;
        bool usable;
    } cases[] = {
        {"TButton", TRegValue::String("btn"), true},   {"TButton", TRegValue::String("_b2"), true},
        {"TButton", TRegValue::String("btn "), false}, {"TButton", TRegValue::String("b-n"), false},
        {"TButton", TRegValue::String(""), false},     {"TButton", TRegValue::String("2b"), false},
        {"TButton", TRegValue::Integer(1), false},     {"", TRegValue::String("btn"), false},
        {"T Button", TRegValue::String("btn"), false},
    };
    for (const Case& c : cases) {
        TSettingValue v = fh::ReadSettingValue(fh::PrefixEntrySetting, c.stored, c.name);
        EXPECT_EQ(v.State == TSettingValue::svStored, c.usable) << c.name << "=" << c.stored.Text << ": " << v.Problem;
    }
}

// User text is judged more strictly than a stored value: 2 is refused for ActiveSetting here,
// while a stored 2 reads as true. Accepted text is normalised, so Ctrl+Alt+Q becomes 0x4000 +
// 0x8000 + 0x51 = 49233 and $4 becomes 4.
TEST(Settings, UserTextIsStoredInTheFormTheAddInWrites) {
    struct Case {
        const TSettingDef& def;
        const char* text;
        std::optional<std::string> stored;
    } cases[] = {
        {fh::ActiveSetting, "1", "1"},
        {fh::ActiveSetting, "false", "0"},
        {fh::ActiveSetting, "TRUE", "1"},
        {fh::ActiveSetting, "maybe", std::nullopt},
        {fh::ActiveSetting, "2", std::nullopt},
        {fh::ActiveSetting, "", std::nullopt},
        {fh::ShortCutSetting, "Alt+A", "32833"},
        {fh::ShortCutSetting, "Ctrl+Alt+Q", "49233"},
        {fh::ShortCutSetting, "None", "0"},
        {fh::ShortCutSetting, "0", "0"},  // a code, not the key 0
        {fh::ShortCutSetting, "-32703", "32833"},
        {fh::ShortCutSetting, "70000", std::nullopt},
        {fh::ShortCutSetting, "Ctrl+Nothing", std::nullopt},
        {Rank, "3", "3"},
        {Rank, "$4", "4"},
        {Rank, "9", std::nullopt},
        {Rank, "three", std::nullopt},
        {Label, "any text at all", "any text at all"},
        {fh::PrefixEntrySetting, "btn", "btn"},
        {fh::PrefixEntrySetting, "btn-", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(fh::SettingFromUserText(c.def, c.text, problem), c.stored) << c.def.Name << " " << c.text;
        if (!c.stored) {
            // The message has to quote the refused text, so that the user can tell which input it
            // is about.
            EXPECT_NE(problem.find(c.text), std::string::npos) << problem;
        } else {  // what is stored reads back as a value of the setting
            // A prefix entry is usable only under a class name, so a valid one is passed along
            // with every case.
            EXPECT_EQ(fh::ReadSettingValue(c.def, TRegValue::String(*c.stored), "TButton").State,
                      TSettingValue::svStored);
        }
    }
}

// ---- the table against the add-in's loads ------------------------------------------------

// A memory store that remembers every key looked for and every value read.
class TRecordingStore : public vcl::TMemoryRegistryStore {
public:
    // The overrides note the request first and then defer to the memory store, so the add-in gets
    // its usual answers and a lookup that finds nothing is recorded too. Upper case keeps the
    // later comparison independent of how a key is spelled.
    bool KeyExists(vcl::HKEY root, const std::string& key) override {
        keys.insert(rtl::UpperCase(key));
        return TMemoryRegistryStore::KeyExists(root, key);
    }
    // Listing is recorded apart from reading, because it marks a section that is read as a table
    // of free entries.
    std::vector<std::string> GetValueNames(vcl::HKEY root, const std::string& key) override {
        listed.insert(rtl::UpperCase(key));
        return TMemoryRegistryStore::GetValueNames(root, key);
    }
    std::optional<TRegValue> ReadValue(vcl::HKEY root, const std::string& key, const std::string& name) override {
        values.insert(rtl::UpperCase(key + "|" + name));
        return TMemoryRegistryStore::ReadValue(root, key, name);
    }
    std::set<std::string> keys, listed, values;
};

TEST(Settings, TheTableIsWhatTheAddInReads) {
    // The trailing backslash ends the prefix at a section border, so cutting it off leaves the
    // bare section name.
    const std::string root = std::string(headless::THeadlessIDE::BaseRegistryKey) + "\\Fernhold\\";
    TRecordingStore store;
    // Every section exists, so that the loads read each value by name.
    for (const fh::TSettingSection& s : fh::SettingSections())
        store.CreateKey(vcl::HKEY_CURRENT_USER, root + std::string(s.Name));
    vcl::TRecordingUIDriver ui;
    vcl::SetUIDriver(&ui);
    {
        // The block destroys the IDE before the driver is taken away, so a message shown while
        // unloading is recorded as well.
        headless::THeadlessIDE ide(store);
        ide.LoadAddIn(std::string(FH_BIN_DIR) + "/libfernhold.so");
    }
    vcl::SetUIDriver(nullptr);

    // What the loads read below the root, as "SECTION|NAME" (a listed table as "SECTION|*"),
    // and the sections they looked for: those of the registered experts, with "ShortCut"
    // for the action experts.
    const std::string upperRoot = rtl::UpperCase(root);
    // Answers the part after the root, or an empty string for a key elsewhere and for the root
    // itself; the loops skip both.
    auto below = [&](const std::string& key) {
        return key.rfind(upperRoot, 0) == 0 ? key.substr(upperRoot.size()) : "";
    };
    std::set<std::string> read, sectionsRead, expected, expectedSections;
    for (const std::string& v : store.values)
        if (std::string rest = below(v); !rest.empty()) read.insert(rest);
    for (const std::string& k : store.listed)
        if (std::string rest = below(k); !rest.empty()) read.insert(rest + "|*");
    for (const std::string& k : store.keys)
        if (std::string rest = below(k); !rest.empty()) sectionsRead.insert(rest);
    for (const fh::TSettingSection& s : fh::SettingSections()) {
        const std::string name = rtl::UpperCase(std::string(s.Name));
        expectedSections.insert(name);
        // A table section expects its listing besides its fixed settings. No entries are expected
        // by name, since the sections were created empty.
        if (s.Kind == fh::TSectionKind::seTable) expected.insert(name + "|*");
        for (const TSettingDef* def : fh::SectionSettings(s))
            expected.insert(name + "|" + rtl::UpperCase(std::string(def->Name)));
    }
    // Set equality works both ways: a table setting that no load reads fails, and so does a read
    // that the table does not know.
    EXPECT_EQ(read, expected);
    EXPECT_EQ(sectionsRead, expectedSections);
    // The streamed text is evaluated only when the check fails, so Records()[0] exists whenever it
    // is read.
    EXPECT_TRUE(ui.Records().empty()) << ui.Records()[0].Text;  // nothing stored, nothing to report
}

}  // namespace
