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
// The prefix define file (*.pre) is read and written by FHPrefixFile.h.
#pragma once

#include <string>
#include <string_view>

#include "experts/forms/FHPrefixFile.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"

namespace fh {

// The store key of the table, below SettingsRootKey().
inline constexpr const char* PrefixTableSection = "PrefixExpert\\Prefixes";

// The prefix of the first line whose class name equals `className`, letter case
// ignored; "" when there is none. No walk up the class hierarchy.
std::string LookupPrefix(const rtl::TStrings& table, std::string_view className);

// Gives the first line of that class the prefix, or appends "ClassName=prefix".
void SetPrefix(rtl::TStrings& table, const std::string& className, const std::string& prefix);

// Replaces `table` with the stored lines, in the store's order. A missing key gives an
// empty table. A value the table cannot use (not a string, a value name that is no class
// name, data that is no prefix: IsValidPrefix) is left out and reported by name.
void LoadPrefixTable(rtl::TStrings& table);

// Makes the stored table that of `table`, in one batch of the store: the key's values
// are rewritten in table order from the first line of each class, and classes that no
// longer have a line lose their stored value.
void SavePrefixTable(const rtl::TStrings& table);

// A prefix defined on the fly: written to the store at once and set in the working
// table and in the expert's own table, so that saving the expert's table keeps it.
void DefinePrefix(const std::string& className, const std::string& prefix, rtl::TStrings& prefixTable,
                  rtl::TStrings& prefixes);

}  // namespace fh
