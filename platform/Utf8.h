// Utf8: the one encoder and decoder of UTF-8 (and of UTF-16 units to and from it) that
// every part of the system uses: the form files' wide strings, the help file's character
// references, the help control's wide file names, the terminal's code page conversion.
//
// Numbers that are no character:
// - a surrogate (U+D800 to U+DFFF) is written in the three-byte form of its number and
//   read back from it, so that a wide string holding a lone surrogate (which the IDE's
//   wide strings may) comes back unchanged;
// - a number above U+10FFFF becomes U+FFFD, the replacement character;
// - bytes that are no well-formed UTF-8 (a stray or cut-off byte, an overlong form, a
//   number above U+10FFFF) decode to nothing: the caller decides what they stand for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

inline constexpr char32_t ReplacementChar = 0xFFFD;
inline constexpr char32_t MaxCodePoint = 0x10FFFF;

// Appends the UTF-8 form of `c` (one to four bytes).
void AppendUtf8(std::string& out, char32_t c);
// One character of UTF-8 at `text[at]`: its number in `c` and its length in bytes, or 0
// bytes (and `c` untouched) when the bytes there are no well-formed character.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& c);
// Appends `c` as UTF-16: one unit, or a surrogate pair above U+FFFF (numbers above
// U+10FFFF as U+FFFD).
void AppendUtf16(std::u16string& out, char32_t c);

// UTF-16 units to UTF-8: a pair of surrogates is one character, a lone surrogate is
// written as its number.
std::string WideToUtf8(std::u16string_view units);
// UTF-8 to UTF-16 units; a byte that is no well-formed UTF-8 stands for itself: the
// unit of its number, as Latin-1 reads it.
std::u16string Utf8ToWide(std::string_view text);

}  // namespace rtl
