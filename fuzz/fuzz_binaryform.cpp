// Fuzz target for the binary form reader: arbitrary bytes are read as a binary form
// file (with or without its resource header); what reads is written back as a stream
// that must read to the same design, and as text that must convert to the same stream.
// Rejecting the bytes with rtl::Exception is a proper outcome.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/BinaryForms.h"
#include "platform/Streaming.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rtl::TDfmObject design;
    try {
        design = rtl::ParseBinaryForm(bytes, "fuzz.dfm");
    } catch (const rtl::Exception&) {
        return 0;
    }
    std::string stream, text;
    try {
        stream = rtl::WriteBinaryStream(design);
        text = rtl::WriteTextForm(design);
    } catch (const rtl::Exception&) {
        return 0;  // a name too long for the stream, a float text cannot spell
    }
    try {
        if (rtl::WriteBinaryStream(rtl::ParseBinaryForm(stream, "written.dfm")) != stream) std::abort();
        if (rtl::WriteTextForm(rtl::ParseTextForm(text, "written.txt")) != text) std::abort();
    } catch (const rtl::Exception&) {
        std::abort();  // what the writers wrote must read back
    }
    return 0;
}
