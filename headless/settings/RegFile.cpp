/*
 * Turns a registry subtree into REGEDIT4 text and applies such text to a store. Export walks down
 * from the asked key: ExportKey writes a section and its values, then calls itself for the
 * subkeys. Import works in two phases: Parser cuts the text into lines and builds a list of Change
 * records, raising at the first error, and ImportRegFile then replays the list in text order
 * inside one batch. While parsing, at_ is both the current line and the source of the number in
 * error messages, and section_ says which key the next values belong to.
 */
#include "headless/settings/RegFile.h"

#include <cstdio>
#include <vector>

namespace headless {

using vcl::HKEY;
using vcl::TRegValue;

namespace {

// ---- writing ----------------------------------------------------------------------------

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Puts a backslash before each backslash and quote, so C:\a becomes "C:\\a". Line breaks pass
// through unchanged, so ValueLines has to refuse or divert text that holds one before it comes
// here.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + '"';
}

// Hex data as the registry editor writes it: "xx," per byte, the line broken after the
// comma that takes it past 76 characters, continuation lines indented by two blanks.
std::string HexData(std::string line, std::string_view bytes) {
    // The text before the data arrives in `line`, so a long value name counts towards the width of
    // the first line. Empty data skips the loop and leaves just that text, such as "Data"=hex: and
    // the line end.
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[3];
        // Where char is signed, byte 80 would widen to ffffff80 without the cast, and the
        // three-character buffer would keep only "ff".
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[i]));
        line += hex;
        if (i + 1 == bytes.size()) break;
        line += ',';
        // A continuation line starts with 2 blanks and grows by 3 characters a byte, so it breaks
        // after 25 bytes, at 2 + 75 = 77.
        if (line.size() > 76) {
            out += line + "\\\r\n";
            line = "  ";
        }
    }
    return out + line + "\r\n";
}

std::string ValueLines(const std::string& name, const TRegValue& v) {
    if (HasLineBreak(name))
        throw rtl::Exception("The value name '" + name + "' holds a line break and cannot be exported");
    // The key's default value has an empty name, which the layout writes as a bare @.
    std::string head = name.empty() ? "@=" : Quote(name) + "=";
    switch (v.Type) {
        case vcl::rdString:
            if (HasLineBreak(v.Text) || v.Text.find('\0') != std::string::npos)
                return HexData(head + "hex(1):", v.RawData());
            return head + Quote(v.Text) + "\r\n";
        case vcl::rdExpandString: return HexData(head + "hex(2):", v.RawData());
        case vcl::rdInteger: {
            // "dword:" and eight digits take 14 characters and the closing NUL one more, so 16 are
            // enough. The number 32833 gives dword:00008041.
            char buf[16];
            std::snprintf(buf, sizeof buf, "dword:%08x", v.Dword);
            return head + buf + "\r\n";
        }
        case vcl::rdBinary: return HexData(head + "hex:", v.Bytes);
        case vcl::rdMultiString: return HexData(head + "hex(7):", v.RawData());
        case vcl::rdUnknown: break;
    }
    throw rtl::Exception("The value '" + name + "' has no type that can be exported");
}

// Expects a path without a leading backslash, empty for the hive itself. A line break in it would
// cut the section line in two, so it is refused.
void ExportKey(vcl::TRegistryStore& store, HKEY root, const std::string& path, std::string& out) {
    if (HasLineBreak(path))
        throw rtl::Exception("The key name '" + path + "' holds a line break and cannot be exported");
    out += '[';
    out += vcl::HiveName(root);
    if (!path.empty()) out.append("\\").append(path);
    out += "]\r\n";
    // The names are listed first and each value is read by a call of its own; a value that is gone
    // by then is left out.
    for (const auto& name : store.GetValueNames(root, path))
        if (auto v = store.ReadValue(root, path, name)) out += ValueLines(name, *v);
    out += "\r\n";
    // Values belong to the section last opened, so this key's values must all be written before
    // the first subkey opens its own section.
    for (const auto& sub : store.GetKeyNames(root, path))
        ExportKey(store, root, path.empty() ? sub : path + "\\" + sub, out);
}

// ---- reading ----------------------------------------------------------------------------

struct Change {
    // Kind decides which fields count: the two key kinds leave Name and Value empty, DeleteValue
    // fills Name, and WriteValue fills both.
    enum Kind { CreateKey, DeleteKey, WriteValue, DeleteValue } What;
    HKEY Root;
    std::string Key;
    std::string Name;
    TRegValue Value;
};

// Holds views into the caller's text, which must outlive the parser. The changes own their strings
// and can be used after it is gone.
class Parser {
public:
    explicit Parser(std::string_view text) {
        // A line end closes its line without starting another, so "a\r\nb\r\n" gives the two lines
        // "a" and "b", and empty text gives none.
        while (!text.empty()) {
            size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            if (line.ends_with('\r')) line.remove_suffix(1);
            lines_.push_back(line);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        }
    }

    std::vector<Change> Parse() {
        if (lines_.empty() || Trim(lines_[0]) != "REGEDIT4") {
            at_ = 0;
            Fail("the first line must be REGEDIT4");
        }
        // The index is a member because Hex moves it over continuation lines; the loop then goes
        // on after the last line Hex used.
        for (at_ = 1; at_ < lines_.size(); ++at_) {
            std::string_view line = Trim(lines_[at_]);
            if (line.empty() || line.front() == ';') continue;
            if (line.front() == '[')
                Section(line);
            else if (line.front() == '"' || line.front() == '@')
                Value(line);
            else
                Fail("a line must be a [key] section or a \"name\"=value line");
        }
        // The list is moved out, so a parser serves for one Parse.
        return std::move(changes_);
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw rtl::Exception("Line " + std::to_string(at_ + 1) + ": " + what);
    }

    static std::string_view Trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    }

    void Section(std::string_view line) {
        if (!line.ends_with(']')) Fail("a key section must end with ]");
        std::string_view inner = line.substr(1, line.size() - 2);
        bool erase = inner.starts_with('-');
        if (erase) inner.remove_prefix(1);
        // For [-HKEY_CURRENT_USER\Software\X] the minus is already gone, the hive is
        // HKEY_CURRENT_USER and the rest becomes the key Software\X. Without a backslash the whole
        // text is the hive and the key stays empty.
        std::string_view hive = inner.substr(0, inner.find('\\'));
        auto root = vcl::HiveFromName(hive);
        if (!root) Fail("unknown root key '" + std::string(hive) + "'");
        std::string key;
        try {
            std::vector<std::string> names = vcl::SplitKeyPath(inner.substr(hive.size()));
            for (const auto& n : names) key += (key.empty() ? "" : "\\") + n;
        } catch (const rtl::ERegistryException&) {
            // The store's own exception carries no line number, so it is replaced by one that
            // does.
            Fail("invalid key path '" + std::string(inner) + "'");
        }
        if (erase && key.empty()) Fail("a root key cannot be deleted");
        changes_.push_back({erase ? Change::DeleteKey : Change::CreateKey, *root, key, {}, {}});
        // A copy, since a reference into changes_ would dangle when the vector grows. Deleted
        // sections are kept too, so that Value can refuse data below them.
        section_ = changes_.back();
    }

    // A quoted text with \\ and \" escapes; `s` starts at the opening quote and is left after the closing one.
    std::string Quoted(std::string_view& s) {
        std::string out;
        for (size_t i = 1; i < s.size(); ++i) {
            char c = s[i];
            if (c == '"') {
                s.remove_prefix(i + 1);
                return out;
            }
            if (c == '\\') {
                if (i + 1 == s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                    Fail("a \\ in a quoted text must be followed by \\ or \"");
                // Stepping onto the escaped character here keeps an escaped quote from being taken
                // for the closing one: "a\"b" reads as a"b.
                c = s[++i];
            }
            out += c;
        }
        Fail("the quoted text has no closing \"");
    }

    void Value(std::string_view line) {
        if (!section_) Fail("a value must follow a [key] section");
        if (section_->What == Change::DeleteKey) Fail("a value cannot follow a [-key] section");
        std::string name;
        if (line.front() == '@')
            line.remove_prefix(1);
        else
            name = Quoted(line);
        line = Trim(line);
        if (!line.starts_with('=')) Fail("the value name must be followed by =");
        line = Trim(line.substr(1));
        // Starts as a write to the current section's key; a lone - as data turns it into a
        // deletion.
        Change c{Change::WriteValue, section_->Root, section_->Key, name, {}};
        if (line == "-") {
            c.What = Change::DeleteValue;
        } else if (line.starts_with('"')) {
            c.Value = TRegValue::String(Quoted(line));
            if (!Trim(line).empty()) Fail("unexpected text after the quoted value");
        } else if (line.starts_with("dword:")) {
            c.Value = TRegValue::Integer(
                static_cast<uint32_t>(HexNumber(line.substr(6), 8, "a dword needs 1 to 8 hex digits")));
        } else if (line.starts_with("hex")) {
            c.Value = Hex(line);
        } else {
            Fail("the value data must be \"text\", dword:, hex: or hex(n):, or - to delete");
        }
        changes_.push_back(std::move(c));
    }

    // The digit limit also prevents overflow: callers pass at most 8 digits, which fit the 32 bits
    // they cast to. For "1f" the value goes from 1 to 1 * 16 + 15 = 31.
    uint64_t HexNumber(std::string_view s, size_t maxDigits, const char* what) const {
        if (s.empty() || s.size() > maxDigits) Fail(what);
        uint64_t v = 0;
        for (char c : s) {
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
            if (d < 0) Fail(what);
            v = v * 16 + static_cast<uint64_t>(d);
        }
        return v;
    }

    TRegValue Hex(std::string_view line) {
        uint32_t code = 3;  // hex: is binary
        line.remove_prefix(3);
        if (line.starts_with('(')) {
            size_t close = line.find(')');
            if (close == std::string_view::npos) Fail("hex( must be closed by )");
            // The number in the brackets is hexadecimal too, so hex(10) would mean type code 16.
            code = static_cast<uint32_t>(HexNumber(line.substr(1, close - 1), 8, "hex(n) needs a hex type number"));
            line.remove_prefix(close + 1);
        }
        if (!line.starts_with(':')) Fail("hex data must begin with hex: or hex(n):");
        line.remove_prefix(1);
        vcl::TRegDataType type = vcl::RegDataTypeOf(code);
        if (type == vcl::rdUnknown) Fail("the value type hex(" + std::to_string(code) + ") is not supported");

        // Bytes follow one another across continuation lines: every line but the last ends with "\".
        std::string bytes;
        std::string_view seg = line;
        for (;;) {
            seg = Trim(seg);
            bool more = seg.ends_with('\\');
            if (more) seg.remove_suffix(1);
            // Takes one byte per turn, with one or two digits and blanks allowed around it. A
            // comma at the end of a line is fine, as nothing is left after it, but two commas in a
            // row give an empty token and fail.
            while (!(seg = Trim(seg)).empty()) {
                size_t comma = seg.find(',');
                std::string_view token = Trim(seg.substr(0, comma));
                if (token.empty() || token.size() > 2 || !HexDigitsOnly(token))
                    Fail("invalid hex byte '" + std::string(token) + "'");
                bytes += static_cast<char>(HexNumber(token, 2, "invalid hex byte"));
                seg = comma == std::string_view::npos ? std::string_view() : seg.substr(comma + 1);
            }
            if (!more) break;
            if (at_ + 1 == lines_.size()) Fail("the hex data continues past the end of the text");
            // Moving at_ along makes an error in a continuation line report that line's number,
            // and keeps Parse from reading the line again as an entry.
            seg = lines_[++at_];
        }
        if (type == vcl::rdInteger && bytes.size() != 4) Fail("hex(4) data must be 4 bytes");
        return TRegValue::FromRaw(type, bytes);
    }

    static bool HexDigitsOnly(std::string_view s) {
        for (char c : s)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
        return true;
    }

    std::vector<std::string_view> lines_;
    size_t at_ = 0;
    std::vector<Change> changes_;
    // Empty until the first section line, which is how a value placed before any section is
    // noticed.
    std::optional<Change> section_;
};

}  // namespace

std::string ExportRegFile(vcl::TRegistryStore& store, HKEY root, const std::string& key) {
    std::string path;
    // Joins the names with single backslashes and none in front, the form to which ExportKey
    // appends subkey names.
    for (const auto& n : vcl::SplitKeyPath(key)) path += (path.empty() ? "" : "\\") + n;
    if (!store.KeyExists(root, path))
        throw rtl::ERegistryException("Registry key '" + vcl::HiveName(root) + (path.empty() ? "" : "\\" + path) +
                                      "' does not exist");
    std::string out = "REGEDIT4\r\n\r\n";
    ExportKey(store, root, path, out);
    return out;
}

void ImportRegFile(vcl::TRegistryStore& store, std::string_view text) {
    // Parsing ends before the batch begins, so malformed text never takes the store's write lock.
    std::vector<Change> changes = Parser(text).Parse();
    store.Batch([&] {
        for (const auto& c : changes) {
            switch (c.What) {
                case Change::CreateKey: store.CreateKey(c.Root, c.Key); break;
                case Change::DeleteKey: store.DeleteKey(c.Root, c.Key); break;
                // The CreateKey change of the value's section stands earlier in the list, so the
                // key exists by now even if the text is the first to name it.
                case Change::WriteValue: store.WriteValue(c.Root, c.Key, c.Name, c.Value); break;
                case Change::DeleteValue: store.DeleteValue(c.Root, c.Key, c.Name); break;
            }
        }
    });
}

}  // namespace headless
