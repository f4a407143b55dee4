// FHPrefixTable: the prefix table of the prefix expert and its persistence.
//
// A table is an unsorted string list of lines "ClassName=prefix" in insertion order; the
// name part is the text before the first "=", the prefix everything after it. The same
// class may in principle appear twice: the first line counts. An empty prefix means
// that the class has none. Class names are compared without regard to letter case.
//
// In the settings store the table lives in the key "PrefixExpert\Prefixes" below
// SettingsRootKey(): one string value per line, named by the class, the prefix as data.
//
// Prefix define file (*.pre): plain 8-bit text, one table line "ClassName=prefix" per
// line, in table order, lines ended by CR LF. SavePrefixFile writes the comment line
// "; Fernhold prefix define file" first. When reading, blank lines and lines whose first
// non-blank character is ";" are skipped, a leading UTF-8 byte order mark is ignored,
// blanks around the class name are dropped and the prefix is taken as it stands. Every
// other line must be a class name (a letter or "_", then letters, digits or "_"), "="
// and the prefix. Loading replaces the whole table with the file's lines.
#pragma once

#include <string>
#include <string_view>

#include "platform/Classes.h"
#include "platform/SysUtils.h"

namespace fh {

// The store key of the table, below SettingsRootKey().
inline constexpr const char* PrefixTableSection = "PrefixExpert\\Prefixes";

// A prefix define file that cannot be read as a table: "<file>(<line>): <reason>".
class EPrefixFileError : public rtl::Exception {
public:
    ~EPrefixFileError() override;
    using rtl::Exception::Exception;
};

// The prefix of the first line whose class name equals `className`, letter case
// ignored; "" when there is none. No walk up the class hierarchy.
std::string LookupPrefix(const rtl::TStrings& table, std::string_view className);

// Gives the first line of that class the prefix, or appends "ClassName=prefix".
void SetPrefix(rtl::TStrings& table, const std::string& className, const std::string& prefix);

// Replaces `table` with the stored lines, in the store's order. A missing key gives an
// empty table. Values that are not strings, and value names that are empty or hold "="
// (no class name is like that), are skipped.
void LoadPrefixTable(rtl::TStrings& table);

// Makes the stored table that of `table`, in one batch of the store: the key's values
// are rewritten in table order from the first line of each class, and classes that no
// longer have a line lose their stored value.
void SavePrefixTable(const rtl::TStrings& table);

// A prefix defined on the fly: written to the store at once and set in the working
// table and in the expert's own table, so that saving the expert's table keeps it.
void DefinePrefix(const std::string& className, const std::string& prefix, rtl::TStrings& prefixTable,
                  rtl::TStrings& prefixes);

// Writes the table as a prefix define file (atomically). Raises EPrefixFileError, before
// anything is written, for a line that would not load back (no valid class name, or a
// line break in the prefix).
void SavePrefixFile(const rtl::TStrings& table, const std::string& fileName);

// Replaces `table` with the file's lines. A file that cannot be opened raises the
// stream error; a line that is no table line raises EPrefixFileError, and `table` is
// then left as it was.
void LoadPrefixFile(rtl::TStrings& table, const std::string& fileName);

}  // namespace fh
