// Fuzz target for the text form reader: arbitrary bytes are parsed, and what parses is
// written back and must parse to the same text again (the writer's layout is stable);
// loading it into a form must never crash — rejecting it with rtl::Exception is a
// proper outcome.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Forms.h"
#include "platform/Streaming.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    rtl::TDfmObject design;
    try {
        design = rtl::ParseTextForm(text, "fuzz.dfm");
    } catch (const rtl::Exception&) {
        return 0;
    }
    const std::string written = rtl::WriteTextForm(design);
    try {
        if (rtl::WriteTextForm(rtl::ParseTextForm(written, "written.dfm")) != written) std::abort();
    } catch (const rtl::Exception&) {
        std::abort();  // what the writer wrote must read back
    }
    vcl::TForm form(nullptr);
    try {
        rtl::LoadDesign(design, form, "fuzz.dfm");
    } catch (const rtl::Exception&) {}
    return 0;
}
