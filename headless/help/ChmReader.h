// ChmReader: reads compiled HTML help files (.chm) for the headless IDE's help viewer.
//
// A help file is an ITSF container: a header, a directory of named entries (PMGL listing
// chunks) and two content sections, the first stored as it is, the second compressed
// with LZX in frames of 32 KB that restart at the points of its reset table. The reader
// keeps the file's bytes, decompresses the second section on first use, and maps HTML
// Help context numbers to topics through the file's context table (#IVB, whose entries
// name topics by offset into #STRINGS).
#pragma once

#include <cstdint>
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
    // Parses the header and the directory of the file's bytes; `source` names the file
    // in errors. Raises EChmError.
    TChmFile(std::string bytes, std::string source);
    // Reads the file; EChmError when it cannot be read.
    static TChmFile Open(const std::string& path);

    // The entries' names as the directory holds them ("/contents.htm", "::DataSpace/...").
    std::vector<std::string> Names() const;
    // The entry's contents (names matched without regard to letter case), or nothing
    // when there is no such entry. Raises EChmError for damaged compressed content.
    std::optional<std::string> Read(std::string_view name);
    // The topic mapped to the context number ("/contents.htm"), or nothing.
    std::optional<std::string> ContextTopic(uint32_t context);

private:
    struct TEntry {
        std::string Name;
        uint64_t Section = 0;
        uint64_t Offset = 0;
        uint64_t Length = 0;
    };
    [[noreturn]] void Fail(const std::string& what) const;
    const TEntry* Find(std::string_view name) const;
    std::string Section0(const TEntry& entry) const;
    const std::string& Section1();

    std::string bytes_;
    std::string source_;
    uint64_t contentOffset_ = 0;
    std::vector<TEntry> entries_;
    bool section1Read_ = false;
    std::string section1_;
};

// Decompresses one LZX stream that starts at a reset point: `outLength` bytes with a
// window of 2^windowBits bytes (15 to 21), re-aligned to 16 bits after every 32 KB frame
// as help files store it. `frameBase` is the number of output bytes before this stream
// (for the call-instruction translation). Raises EChmError "LZX: <what>" for damaged data.
std::string LzxDecompress(std::string_view input, int windowBits, size_t outLength, uint64_t frameBase = 0);

// HTML reduced to readable text: tags dropped, <head>, <script> and <style> skipped,
// paragraphs, headings, list items and line breaks on lines of their own (list items
// with "- "), character references decoded, runs of white space folded to one blank.
std::string HtmlToText(std::string_view html);
// The document's <title>, or "".
std::string HtmlTitle(std::string_view html);

}  // namespace headless
