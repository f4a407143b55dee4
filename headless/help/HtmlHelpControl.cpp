// The headless IDE's HTML Help control library: the system control's two entry points
// over HtmlHelpCall. Nothing else of the library is visible outside it.
#include <cstdint>
#include <string>

#include "headless/help/HelpViewer.h"
#include "platform/Utf8.h"

namespace {

// Nothing may leave the control, not even from making the file's name.
template <class Name>
uintptr_t Call(Name name, unsigned command, uintptr_t data) noexcept {
    try {
        return headless::HtmlHelpCall(name(), command, data);
    } catch (...) {
        return 0;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) uintptr_t HtmlHelpA(uintptr_t, const char* file, unsigned command,
                                                                      uintptr_t data) {
    return Call([&] { return std::string(file ? file : ""); }, command, data);
}

// The file name in UTF-16, passed on as UTF-8 (a lone surrogate as its number, as the
// platform writes it).
extern "C" __attribute__((visibility("default"))) uintptr_t HtmlHelpW(uintptr_t, const char16_t* file, unsigned command,
                                                                      uintptr_t data) {
    return Call([&] { return file ? rtl::WideToUtf8(file) : std::string(); }, command, data);
}
