// FHPrefixFile: the prefix define file (*.pre) of the prefix table. A pure unit (strings
// and files only), so that the command line reads the same format with the same code.
//
// Layout: plain 8-bit text, one table line "ClassName=prefix" per line, in table order,
// lines ended by CR LF. SavePrefixFile writes the comment line
// "; Fernhold prefix define file" first. When reading, blank lines and lines whose first
// non-blank character is ";" are skipped, a leading UTF-8 byte order mark is ignored and
// blanks around the class name and the prefix are dropped. Every other line must be a
// class name (a letter or "_", then letters, digits or "_"), "=" and a prefix, which is
// an identifier too (IsValidPrefix): the rule of the dialogs' prefix edits and of the
// stored table. Loading replaces the whole table with the file's lines.
#pragma once

#include <string>

#include "platform/Classes.h"
#include "platform/SysUtils.h"

namespace fh {

// A prefix define file that cannot be read as a table: "<file>(<line>): <reason>".
class EPrefixFileError : public rtl::Exception {
public:
    ~EPrefixFileError() override;
    using rtl::Exception::Exception;
};

// Writes the table as a prefix define file (atomically). Raises EPrefixFileError, before
// anything is written, for a line that would not load back (no valid class name, or no
// valid prefix).
void SavePrefixFile(const rtl::TStrings& table, const std::string& fileName);

// Replaces `table` with the file's lines. A file that cannot be opened raises the
// stream error; a line that is no table line raises EPrefixFileError, and `table` is
// then left as it was.
void LoadPrefixFile(rtl::TStrings& table, const std::string& fileName);

}  // namespace fh
