// The headless IDE's HTML Help control library: the system control's two entry points
// over HtmlHelpCall. Nothing else of the library is visible outside it.
#include <cstdint>
#include <string>

#include "headless/help/HelpViewer.h"

namespace {

uintptr_t Call(std::string file, unsigned command, uintptr_t data) noexcept {
    try {
        return headless::HtmlHelpCall(file, command, data);
    } catch (...) {
        return 0;  // nothing may leave the control
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) uintptr_t HtmlHelpA(uintptr_t, const char* file, unsigned command,
                                                                      uintptr_t data) {
    return Call(file ? file : "", command, data);
}

// The file name in UTF-16; this control's files have plain names, so anything outside
// ASCII is passed on as UTF-8.
extern "C" __attribute__((visibility("default"))) uintptr_t HtmlHelpW(uintptr_t, const char16_t* file, unsigned command,
                                                                      uintptr_t data) {
    std::string name;
    for (const char16_t* p = file; p && *p; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (*++p - 0xDC00);
        if (c < 0x80) {
            name += static_cast<char>(c);
        } else if (c < 0x800) {
            name += static_cast<char>(0xC0 | (c >> 6));
            name += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            name += static_cast<char>(0xE0 | (c >> 12));
            name += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            name += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            name += static_cast<char>(0xF0 | (c >> 18));
            name += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            name += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            name += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return Call(name, command, data);
}
