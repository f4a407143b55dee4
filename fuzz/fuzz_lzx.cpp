// Fuzz target for the help file's LZX decompressor on its own: the first bytes choose the
// window (15 to 21 bits), the length to produce (up to 1 MB) and the frame base, the rest
// is the compressed stream. Rejecting it with EChmError is a proper outcome; what
// decompresses has exactly the length asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "headless/help/ChmReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5 || size > (1u << 20)) return 0;
    const int windowBits = 15 + data[0] % 7;
    const size_t outLength = (size_t{data[1]} | size_t{data[2]} << 8 | size_t(data[3] & 0x0F) << 16) + 1;
    const uint64_t frameBase = uint64_t{data[4]} * 32768;
    std::string out;
    try {
        out = headless::LzxDecompress(std::string_view(reinterpret_cast<const char*>(data) + 5, size - 5), windowBits,
                                      outLength, frameBase);
    } catch (const headless::EChmError&) {
        return 0;
    }
    if (out.size() != outLength) std::abort();
    return 0;
}
