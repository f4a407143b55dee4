// Code page 936 text for the terminal.
//
// The framework's messages are Simplified Chinese in code page 936 (GBK) bytes, kept so
// inside the add-in; the headless IDE converts them only where it shows them.
#pragma once

#include <string>
#include <string_view>

namespace headless {

// The character set of the terminal as the environment's locale names it (LC_ALL,
// LC_CTYPE, LANG); "UTF-8" when the locale names none or only plain ASCII.
std::string TerminalCharset();

// GBK text converted to `charset`. ASCII passes unchanged; a byte that does not begin a
// valid GBK character is shown as "\xNN"; a character the charset lacks becomes "?".
std::string GbkTo(std::string_view text, const std::string& charset);

// GbkTo(text, TerminalCharset()).
std::string ToTerminal(std::string_view text);

}  // namespace headless
