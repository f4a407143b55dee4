/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Each whole-string converter
 * loops over its input, reads one number and hands it to the appender of the other encoding. The
 * decoder reports bad bytes by a zero length, and the loop that calls it must then choose a value
 * and step forward itself. No state outlives a call.
 */
#include "Utf8.h"

namespace rtl {

void AppendUtf8(std::string& out, char32_t c) {
    if (c > MaxCodePoint) c = ReplacementChar;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

size_t DecodeUtf8(std::string_view text, size_t at, char32_t& c) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    // The bound is tested before the byte is read, so a chain of cont() calls stops at the end of
    // the text; b() alone checks nothing.
    auto cont = [&](size_t i) { return at + i < text.size() && (b(i) & 0xC0) == 0x80; };
    if (at >= text.size()) return 0;
    const unsigned char b0 = b(0);
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    // C0 and C1 lead only overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) {
        c = ((b0 & 0x1Fu) << 6) | (b(1) & 0x3Fu);
        return 2;
    }
    if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
        const char32_t v = ((b0 & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
        if (v < 0x800) return 0;  // overlong
        c = v;
        return 3;
    }
    // F5 and above would lead numbers past U+10FFFF.
    if (b0 >= 0xF0 && b0 < 0xF5 && cont(1) && cont(2) && cont(3)) {
        const char32_t v = ((b0 & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) | (b(3) & 0x3Fu);
        // F4 90 80 80 passes the lead byte test but gives 0x110000, so the range needs this check
        // too.
        if (v < 0x10000 || v > MaxCodePoint) return 0;
        c = v;
        return 4;
    }
    return 0;
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c > MaxCodePoint) c = ReplacementChar;
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    // Subtracting 0x10000 leaves 20 bits, ten for each unit: U+1F600 becomes D83D DE00.
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
}

std::string WideToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::u16string Utf8ToWide(std::string_view text) {
    std::u16string out;
    // No character takes more units than it has bytes, so this is enough for the whole result.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        size_t n = DecodeUtf8(text, i, c);
        if (n == 0) {  // a stray byte stands for itself
            c = static_cast<unsigned char>(text[i]);
            // Skipping just one byte lets a well-formed character right after the bad byte still
            // decode.
            n = 1;
        }
        AppendUtf16(out, c);
        i += n;
    }
    return out;
}

}  // namespace rtl
