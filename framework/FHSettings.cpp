/*
 * Keeps the constant table of sections and turns stored registry values or typed text into values
 * a setting accepts. A stored value enters at ReadSettingValue, is first reduced to a number or a
 * text by its registry type, and is then tested against the setting's kind. Typed text enters at
 * SettingFromUserText and passes the same kind tests, so both routes agree on ranges and shortcut
 * codes. Refusals come back as a message in `problem`, not as an exception raised here. Callers
 * fetch the registry values themselves, and no state changes between calls.
 */
#include "framework/FHSettings.h"

#include "platform/Classes.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"

namespace fh {

namespace {

// The order here is the order in which SectionSettings lists the values. The elements are copies
// of the header's constants, so compare a found setting by name, not by address.
constexpr TSettingDef PrefixExpertOwn[] = {AutoPrefixSetting, AutoPopSuggestDlgSetting, PopPrefixDefineSetting};
constexpr TSettingDef CommentStriperOwn[] = {PromptOnStripeSetting, RemoveTodoSetting, WhereSetting, DirectorySetting,
                                             FileMaskSetting};

// The spans and `Entry` pointers refer to objects with static storage, which lets callers keep
// pointers to sections and settings.
constexpr TSettingSection Sections[] = {
    {"QuotedStrExpert", TSectionKind::seActionExpert},
    {"PrefixExpert", TSectionKind::seActionExpert, PrefixExpertOwn},
    {"PrefixExpert\\Prefixes", TSectionKind::seTable, {}, &PrefixEntrySetting},
    {"RunNoDebugExpert", TSectionKind::seActionExpert},
    {"CommentStriper", TSectionKind::seActionExpert, CommentStriperOwn},
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// What a stored value of another type is, for the message.
std::string TypeDescription(vcl::TRegDataType type) {
    switch (type) {
        case vcl::rdInteger: return "a number";
        case vcl::rdBinary: return "binary data";
        case vcl::rdMultiString: return "a list of strings";
        default: return "text";
    }
}

// The integer of a stored value, as the accessor reads it; nothing with `problem` set
// for anything else.
std::optional<int64_t> StoredNumber(const vcl::TRegValue& v, std::string& problem) {
    // The 32 bits are read as signed, so a stored 0xFFFFFFFF gives -1.
    if (v.Type == vcl::rdInteger) return static_cast<int32_t>(v.Dword);
    if (v.Type == vcl::rdString || v.Type == vcl::rdExpandString) {
        int number = 0;
        if (rtl::TryStrToInt(v.Text, number)) return number;
        problem = Quoted(v.Text) + " is not a number";
        return std::nullopt;
    }
    problem = TypeDescription(v.Type) + " is not a number";
    return std::nullopt;
}

std::optional<std::string> StoredText(const vcl::TRegValue& v, std::string& problem) {
    if (v.Type == vcl::rdString || v.Type == vcl::rdExpandString) return v.Text;
    problem = TypeDescription(v.Type) + " is not text";
    return std::nullopt;
}

// The number a setting of a numeric kind takes from `number`, or a problem.
std::optional<int32_t> NumberOfKind(const TSettingDef& def, int64_t number, std::string& problem) {
    switch (def.Kind) {
        // Any non-zero number collapses to 1, so a stored 5 is later shown as "1".
        case TSettingKind::skBoolean: return number != 0 ? 1 : 0;
        case TSettingKind::skInteger:
            // The range is tested on the 64-bit number, before it is narrowed.
            if (number >= def.Min && number <= def.Max) return static_cast<int32_t>(number);
            problem = std::to_string(number) + " is not " + SettingForms(def);
            return std::nullopt;
        case TSettingKind::skShortCut:
            if (auto code = ShortCutOfNumber(number)) return *code;
            problem = std::to_string(number) + " is not a shortcut code";
            return std::nullopt;
        // Text kinds get nothing and leave `problem` untouched, so callers must pick out the
        // numeric kinds first.
        default: return std::nullopt;
    }
}

bool IsNumeric(TSettingKind kind) {
    return kind == TSettingKind::skBoolean || kind == TSettingKind::skInteger || kind == TSettingKind::skShortCut;
}

}  // namespace

std::span<const TSettingSection> SettingSections() { return Sections; }

const TSettingSection* FindSettingSection(std::string_view name) {
    for (const TSettingSection& s : Sections)
        if (rtl::SameText(s.Name, name)) return &s;
    return nullptr;
}

// "Active" and "ShortCut" are put in front here because the `Own` arrays don't contain them.
std::vector<const TSettingDef*> SectionSettings(const TSettingSection& section) {
    std::vector<const TSettingDef*> all;
    if (section.Kind == TSectionKind::seTable) return all;
    all.push_back(&ActiveSetting);
    if (section.Kind == TSectionKind::seActionExpert) all.push_back(&ShortCutSetting);
    for (const TSettingDef& def : section.Own) all.push_back(&def);
    return all;
}

const TSettingDef* FindSetting(const TSettingSection& section, std::string_view name) {
    // A table accepts any name at this point; whether it is a proper class name is decided in
    // ReadSettingValue.
    if (section.Kind == TSectionKind::seTable) return section.Entry;
    for (const TSettingDef* def : SectionSettings(section))
        if (rtl::SameText(def->Name, name)) return def;
    return nullptr;
}

bool IsValidPrefix(std::string_view prefix) { return rtl::IsValidIdent(std::string(prefix)); }

std::optional<uint16_t> ShortCutOfNumber(int64_t number) {
    // This must come before the masking, which would otherwise turn 65537 into the valid-looking
    // code 1.
    if (number < -32768 || number > 0xFFFF) return std::nullopt;
    // Masking maps the signed form onto the unsigned one: -16303 becomes 49233 (0xC051), which is
    // Ctrl+Alt+Q.
    const auto code = static_cast<uint16_t>(number & 0xFFFF);
    // No shortcut is a valid value but names no key, so it has to leave before the key test.
    if (code == 0) return code;
    // Only the three modifier flags may be set above the key, and the key must be one.
    constexpr uint16_t modifiers = vcl::scShift | vcl::scCtrl | vcl::scAlt;
    // For example, 0x1051 is refused because 0x1000 is none of the three flags, although its low
    // byte is the key Q.
    if ((code & 0xFF00 & ~modifiers) != 0 || vcl::ShortCutToText(code).empty()) return std::nullopt;
    return code;
}

TSettingValue ReadSettingValue(const TSettingDef& def, const std::optional<vcl::TRegValue>& stored,
                               std::string_view name) {
    TSettingValue value;
    // The defaults go in first and are overwritten only on success, so absent and unusable values
    // both carry them.
    value.Number = def.Default;
    value.Text = std::string(def.DefaultText);
    if (!stored) return value;
    std::string problem;
    if (IsNumeric(def.Kind)) {
        // Either step may refuse the value, and the one that does fills `problem`; control then
        // falls through to the unusable result below.
        if (auto number = StoredNumber(*stored, problem))
            if (auto taken = NumberOfKind(def, *number, problem)) {
                value.State = TSettingValue::svStored;
                value.Number = *taken;
                return value;
            }
    } else if (auto text = StoredText(*stored, problem)) {
        if (def.Kind == TSettingKind::skString) {
            value.State = TSettingValue::svStored;
            value.Text = *text;
            return value;
        }
        // The value's name is checked before its data, so when both are bad the message is about
        // the name.
        if (!rtl::IsValidIdent(std::string(name)))
            problem = Quoted(std::string(name)) + " is not a class name";
        else if (!IsValidPrefix(*text))
            problem = Quoted(*text) + " is not " + SettingForms(def);
        else {
            value.State = TSettingValue::svStored;
            value.Text = *text;
            return value;
        }
    }
    // Only refused values get here; Number and Text still hold the defaults.
    value.State = TSettingValue::svUnusable;
    value.Problem = problem;
    return value;
}

std::string SettingText(const TSettingDef& def, const TSettingValue& value) {
    // An unusable value yields the text of its default, not the text that was stored.
    return IsNumeric(def.Kind) ? std::to_string(value.Number) : value.Text;
}

std::string SettingForms(const TSettingDef& def) {
    switch (def.Kind) {
        case TSettingKind::skBoolean: return "1 or 0 (true or false)";
        case TSettingKind::skInteger:
            return "a whole number from " + std::to_string(def.Min) + " to " + std::to_string(def.Max);
        case TSettingKind::skShortCut: return "a shortcut (Ctrl+Alt+Q, F9, ... or None) or its code";
        case TSettingKind::skString: return "text";
        case TSettingKind::skPrefix: return "a prefix (a letter or _, then letters, digits or _)";
    }
    // Reached only by a kind outside the enumeration.
    return {};
}

// The result is normalised rather than echoed: "TRUE" becomes "1", and "$3" for a setting from 0
// to 3 becomes "3". `problem` is written only on refusal.
std::optional<std::string> SettingFromUserText(const TSettingDef& def, const std::string& text, std::string& problem) {
    switch (def.Kind) {
        case TSettingKind::skString: return text;
        case TSettingKind::skPrefix:
            if (IsValidPrefix(text)) return text;
            break;
        case TSettingKind::skBoolean:
            if (text == "1" || rtl::SameText(text, "true")) return "1";
            if (text == "0" || rtl::SameText(text, "false")) return "0";
            break;
        case TSettingKind::skShortCut:
        case TSettingKind::skInteger: {
            // A number is a code ("0" is no shortcut, not the key 0), anything else a
            // shortcut's text.
            int parsed = 0;
            std::string ignored;
            // Text that parses as a number is never retried as a key name. "9" therefore means
            // code 9 (Tab), and the digit key 9 has to be given as its code, 57.
            if (rtl::TryStrToInt(text, parsed)) {
                if (auto taken = NumberOfKind(def, parsed, ignored)) return std::to_string(*taken);
            } else if (def.Kind == TSettingKind::skShortCut) {
                // "None" needs its own test because TextToShortCut answers 0 for text it can't
                // read, which the next line takes as a failure.
                if (rtl::SameText(text, "None")) return "0";
                if (vcl::TShortCut code = vcl::TextToShortCut(text)) return std::to_string(code);
            }
            break;
        }
    }
    problem = Quoted(text) + " is not " + SettingForms(def);
    return std::nullopt;
}

}  // namespace fh
