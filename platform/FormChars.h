// The characters of form files as their readers class them, ASCII only (whatever the
// locale says of the bytes above 127): letters and '_', digits, the dot of dotted names
// (each of the three also ccName), and the value of a hex digit (-1 for none). Internal
// to the class library.
#pragma once

namespace rtl {

enum : unsigned char { ccAlpha = 1, ccDigit = 2, ccDot = 4, ccName = 8 };

struct TFormChars {
    unsigned char Class[256] = {};
    signed char Hex[256] = {};
    constexpr TFormChars() {
        for (int c = 0; c < 256; ++c) {
            const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
            const int cls = upper || lower || c == '_' ? ccAlpha : digit ? ccDigit : c == '.' ? ccDot : 0;
            Class[c] = static_cast<unsigned char>(cls ? cls | ccName : 0);
            Hex[c] = static_cast<signed char>(digit               ? c - '0'
                                              : upper && c <= 'F' ? c - 'A' + 10
                                              : lower && c <= 'f' ? c - 'a' + 10
                                                                  : -1);
        }
    }
};
inline constexpr TFormChars FormChars;

}  // namespace rtl
