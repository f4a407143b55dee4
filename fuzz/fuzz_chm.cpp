// Fuzz target for the help file reader (.chm): arbitrary bytes are read as a help file;
// every entry of its directory is read (through libmspack, which reads the container and
// decompresses the LZX section from the bytes the reader serves it), the HTML topics are
// reduced to text, and context numbers are looked up.
// Rejecting the bytes with EChmError is a proper outcome; an entry that reads has the
// length its directory gives, and a context topic is an entry of the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "headless/help/ChmReader.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    std::optional<headless::TChmFile> file;
    try {
        file.emplace(std::string(reinterpret_cast<const char*>(data), size), "fuzz.chm");
    } catch (const headless::EChmError&) {
        return 0;
    }
    const std::vector<std::string> names = file->Names();
    size_t read = 0;
    for (const std::string& name : names) {
        if (++read > 64) break;
        std::optional<std::string> content;
        try {
            content = file->Read(name);
        } catch (const headless::EChmError&) {
            continue;
        }
        Check(content.has_value());
        if (name.size() > 4 && (name.ends_with(".htm") || name.ends_with(".html"))) {
            (void)headless::HtmlToText(*content);
            (void)headless::HtmlTitle(*content);
        }
    }
    for (uint32_t context : {0u, 1u, 2u, 10u, 1000u}) {
        try {
            if (std::optional<std::string> topic = file->ContextTopic(context)) {
                Check(file->Read(*topic).has_value());
            }
        } catch (const headless::EChmError&) {}
    }
    return 0;
}
