/*
 * Writes and reads a prefix table as a text file, checking each table line on the way out as well
 * as on the way in. Both functions build their result in a local list and hand it over in the last
 * step, so an error raised by BadLine leaves the target as it was.
 */
#include "experts/forms/FHPrefixFile.h"

#include <string_view>

#include "framework/FHSettings.h"

namespace fh {

EPrefixFileError::~EPrefixFileError() = default;

namespace {

[[noreturn]] void BadLine(const std::string& fileName, int line, const std::string& reason) {
    throw EPrefixFileError(rtl::Format("%s(%d): %s", {fileName, line, reason}));
}

constexpr std::string_view FileHeader = "; Fernhold prefix define file";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

}  // namespace

void SavePrefixFile(const rtl::TStrings& table, const std::string& fileName) {
    rtl::TStringList lines;
    lines.Add(std::string(FileHeader));
    for (int i = 0; i < table.Count(); ++i) {
        const std::string line = table.Strings(i);
        // The number in the error counts table lines; in a written file the header comment comes
        // before them.
        if (line.find('=') == std::string::npos || !rtl::IsValidIdent(table.Names(i)))
            BadLine(fileName, i + 1, "table line without a class name: " + line);
        if (!IsValidPrefix(table.ValueFromIndex(i)))
            BadLine(fileName, i + 1, "invalid prefix '" + table.ValueFromIndex(i) + "' of " + table.Names(i));
        lines.Add(line);
    }
    lines.SaveToFile(fileName);
}

void LoadPrefixFile(rtl::TStrings& table, const std::string& fileName) {
    rtl::TStringList raw;
    raw.LoadFromFile(fileName);
    rtl::TStringList lines;
    // Errors count raw lines, skipped ones included, so the number matches the place in the file.
    for (int i = 0; i < raw.Count(); ++i) {
        std::string line = raw.Strings(i);
        if (i == 0 && line.starts_with(Utf8Bom)) line.erase(0, Utf8Bom.size());
        const std::string content = rtl::Trim(line);
        if (content.empty() || content[0] == ';') continue;
        // The first = splits the line: TEdit=a=b gives the prefix a=b, which is no identifier and
        // is refused.
        size_t eq = line.find('=');
        if (eq == std::string::npos) BadLine(fileName, i + 1, "\"=\" expected");
        const std::string name = rtl::Trim(std::string_view(line).substr(0, eq));
        if (!rtl::IsValidIdent(name)) BadLine(fileName, i + 1, "invalid class name");
        const std::string prefix = rtl::Trim(std::string_view(line).substr(eq + 1));
        if (!IsValidPrefix(prefix))
            BadLine(fileName, i + 1,
                    "invalid prefix '" + prefix + "' of " + name + " (a letter or _, then letters, digits or _)");
        lines.Add(rtl::Format("%s=%s", {name, prefix}));
    }
    table.Assign(lines);
}

}  // namespace fh
