// ChmReader: reads compiled HTML help files (.chm) for the headless IDE's help viewer.
//
// A help file is an ITSF container: a header, a directory of named entries and two content
// sections, the first stored as it is, the second compressed with LZX. Debian's libmspack
// reads the container and its compression; the reader keeps the file's bytes in memory
// for it, finds entries by name without regard to letter case and maps HTML Help context
// numbers to topics through the file's context table (#IVB, whose entries name topics by
// offset into #STRINGS).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SysUtils.h"

namespace headless {

// A file that is not a help file or whose parts do not fit together:
// "Invalid help file <name>: <what>".
class EChmError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    ~EChmError() override;
};

class TChmFile {
public:
    // Reads the header and the directory of the file's bytes; `source` names the file in
    // errors. Raises EChmError.
    TChmFile(std::string bytes, std::string source);
    // Reads the file; EChmError when it cannot be read.
    static TChmFile Open(const std::string& path);
    TChmFile(TChmFile&&) noexcept;
    TChmFile& operator=(TChmFile&&) noexcept;
    ~TChmFile();

    // The entries' names as the directory holds them ("/contents.htm", "::DataSpace/...");
    // names of folders are not entries.
    std::vector<std::string> Names() const;
    // The entry's contents (names matched without regard to letter case), or nothing
    // when there is no such entry. Raises EChmError for damaged content.
    std::optional<std::string> Read(std::string_view name);
    // The topic mapped to the context number ("/contents.htm"), or nothing.
    std::optional<std::string> ContextTopic(uint32_t context);

private:
    struct TMspack;  // libmspack's reader of this file and the bytes it reads
    [[noreturn]] void Fail(const std::string& what) const;

    std::unique_ptr<TMspack> mspack_;
    std::string source_;
};

// HTML reduced to readable text: tags dropped, <head>, <script> and <style> skipped,
// paragraphs, headings, list items and line breaks on lines of their own (list items
// with "- "), character references decoded, runs of white space folded to one blank.
std::string HtmlToText(std::string_view html);
// The document's <title>, or "".
std::string HtmlTitle(std::string_view html);

}  // namespace headless
