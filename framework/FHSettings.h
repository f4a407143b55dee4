// FHSettings: the table of the settings the add-in reads, and how a stored value is
// read and written. A pure unit (strings and registry values only), so that the command
// line checks and shows settings with the same rules that the experts' loads use.
//
// Every setting is a named value in a section below the settings root (IDE base key +
// "\Fernhold\"). The experts write them through the INI-style accessor: booleans as "1"
// and "0", integers (shortcut codes among them) as decimal text, strings as they are.
// They read what that accessor reads: an integer from a string holding a number (blanks,
// sign, decimal, "$" or "0x" hexadecimal) or from a 32-bit integer value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace fh {

enum class TSettingKind {
    skBoolean,   // 0 is false, any other integer true; written "1" / "0"
    skInteger,   // an integer from Min to Max
    skShortCut,  // a shortcut code (0 for none); a negative 16-bit number is the same code
    skString,    // any text
    skPrefix,    // a component-name prefix: an identifier
};

struct TSettingDef {
    std::string_view Name;
    TSettingKind Kind;
    int32_t Default = 0;  // skBoolean (1 / 0), skInteger, skShortCut
    int32_t Min = 0;      // skInteger
    int32_t Max = 0;
    std::string_view DefaultText = {};  // skString
};

// The values every expert reads: "Active" (every expert) and "ShortCut" (action experts).
inline constexpr TSettingDef ActiveSetting{.Name = "Active", .Kind = TSettingKind::skBoolean, .Default = 1};
inline constexpr TSettingDef ShortCutSetting{.Name = "ShortCut", .Kind = TSettingKind::skShortCut};

// The prefix expert's own values (section "PrefixExpert") and its table, one value per
// class named by the class with the prefix as data ("PrefixExpert\Prefixes").
inline constexpr TSettingDef AutoPrefixSetting{.Name = "AutoPrefix", .Kind = TSettingKind::skBoolean, .Default = 1};
inline constexpr TSettingDef AutoPopSuggestDlgSetting{
    .Name = "AutoPopSuggestDlg", .Kind = TSettingKind::skBoolean, .Default = 1};
inline constexpr TSettingDef PopPrefixDefineSetting{
    .Name = "PopPrefixDefine", .Kind = TSettingKind::skBoolean, .Default = 1};
inline constexpr TSettingDef PrefixEntrySetting{.Name = "", .Kind = TSettingKind::skPrefix};

// The comment striper's own values (section "CommentStriper").
inline constexpr TSettingDef PromptOnStripeSetting{
    .Name = "PromptOnStripe", .Kind = TSettingKind::skBoolean, .Default = 1};
inline constexpr TSettingDef RemoveTodoSetting{.Name = "RemoveTodo", .Kind = TSettingKind::skBoolean, .Default = 1};
// 0 the current file, 1 the project, 2 the project group, 3 a folder (not offered).
inline constexpr TSettingDef WhereSetting{.Name = "Where", .Kind = TSettingKind::skInteger, .Min = 0, .Max = 3};
inline constexpr TSettingDef DirectorySetting{.Name = "Directory", .Kind = TSettingKind::skString};
inline constexpr TSettingDef FileMaskSetting{.Name = "FileMask", .Kind = TSettingKind::skString};

enum class TSectionKind {
    seActionExpert,  // "Active" and "ShortCut", then the expert's own values
    seEnhancement,   // "Active", then the expert's own values
    seTable,         // any number of values, each an entry of `Entry`, named by a class
};

struct TSettingSection {
    std::string_view Name;  // below the settings root, e.g. "PrefixExpert\Prefixes"
    TSectionKind Kind;
    std::span<const TSettingDef> Own = {};
    const TSettingDef* Entry = nullptr;  // seTable
};

// Every section the add-in reads, in the order of the experts' loads.
std::span<const TSettingSection> SettingSections();
// The section of that name (letter case ignored, as the store compares), or nullptr.
const TSettingSection* FindSettingSection(std::string_view name);
// The values of an expert's section in the order its load reads them ("Active",
// "ShortCut" for an action expert, then its own); none for a table.
std::vector<const TSettingDef*> SectionSettings(const TSettingSection& section);
// The setting of that name in the section (letter case ignored): one of its values, or
// the entry of a table; nullptr when the add-in reads no such value there.
const TSettingDef* FindSetting(const TSettingSection& section, std::string_view name);

// A component-name prefix is an identifier: a letter or "_", then letters, digits or "_".
bool IsValidPrefix(std::string_view prefix);
// The shortcut code of a stored number: 0, or a key with a name plus the Shift, Ctrl and
// Alt flags; numbers from -32768 to -1 are the same codes written as signed 16-bit ones.
std::optional<uint16_t> ShortCutOfNumber(int64_t number);

// A stored value read as the add-in reads it.
struct TSettingValue {
    enum TState {
        svAbsent,    // not stored: the default
        svStored,    // stored and usable
        svUnusable,  // stored, but not a value of the setting's kind: the default
    };
    TState State = svAbsent;
    int32_t Number = 0;   // booleans (1 / 0), integers, shortcut codes
    std::string Text;     // strings, prefixes
    std::string Problem;  // svUnusable: what is wrong with the stored value
};

// The value the add-in uses for `stored` (nothing when absent). An entry of a table also
// needs its value name (`name`) to be a class name.
TSettingValue ReadSettingValue(const TSettingDef& def, const std::optional<vcl::TRegValue>& stored,
                               std::string_view name = {});

// The text the add-in would write for the value: "1" / "0", decimal numbers, strings as
// they are.
std::string SettingText(const TSettingDef& def, const TSettingValue& value);
// What the setting takes, for messages: "1 or 0", "a whole number from 0 to 3", ...
std::string SettingForms(const TSettingDef& def);

// The stored form of what a user gives for the setting, as the add-in writes it: a
// boolean from 1, 0, true or false; a shortcut from its text ("Ctrl+Alt+Q", "F9", "None")
// or its code. Nothing when the text is no value of the setting (`problem` says why).
std::optional<std::string> SettingFromUserText(const TSettingDef& def, const std::string& text, std::string& problem);

}  // namespace fh
