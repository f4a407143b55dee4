/*
 * Converts between numbers and text, compares, trims and edits strings, formats argument lists,
 * and works on file names and files. A floating value to be written becomes a TFloatRec, is
 * rounded there, and is then laid out in fixed or exponent form; Format sends its floating
 * specifiers down the same path through FloatToStrF. Parsing has a Try form that reports failure
 * by its result and leaves the output alone, and wrappers that raise EConvertError or give a
 * default. Letter case is folded for ASCII only. The path helpers are mostly plain text work, and
 * the file functions build on them and on POSIX calls. No function here keeps state between calls.
 */
#include "SysUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace rtl {

Exception::~Exception() = default;
EListError::~EListError() = default;

// The base class is initialised before the members, so message and unit are still intact for the
// combined text and may be moved from afterwards.
EAssertionFailed::EAssertionFailed(std::string message, std::string unit, int line)
    : Exception(message + " (" + unit + ", line " + std::to_string(line) + ")"), assertMessage_(std::move(message)),
      unit_(std::move(unit)), line_(line) {}

EListError EListError::IndexOutOfBounds(long index) {
    return EListError("List index out of bounds (" + std::to_string(index) + ")");
}

EResNotFound EResNotFound::Named(const std::string& name) { return EResNotFound("Resource " + name + " not found"); }

void Assert(bool condition, const std::string& message, const char* unit, int line) {
    if (condition) return;
    // Keeps only the part after the last slash, so a unit given as "src/forms/Main.cpp" is
    // reported as "Main.cpp".
    const char* slash = std::strrchr(unit, '/');
    throw EAssertionFailed(message, slash ? slash + 1 : unit, line);
}

// ---- text and numbers ------------------------------------------------------------------

namespace {

// Bytes outside a to z pass unchanged, so the multi-byte sequences of UTF-8 text survive folding
// and the length stays the same; StringReplace depends on the latter.
char UpCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char LoCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Control characters such as tab and line breaks count as blank too. The unsigned cast keeps bytes
// above 127 from comparing as negative and being trimmed away.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Fills the buffer from its end, lowest digit first. The loop runs at least once, so zero gives
// "0". The largest 64-bit value takes 20 decimal digits, which fits the 24 characters; a much
// smaller base would not.
std::string Digits(uint64_t v, unsigned base) {
    static const char hex[] = "0123456789ABCDEF";
    char buf[24];
    char* p = buf + sizeof buf;
    do {
        *--p = hex[v % base];
        v /= base;
    } while (v);
    return std::string(p, buf + sizeof buf);
}

std::string PadLeft(std::string s, size_t width, char fill) {
    if (s.size() < width) s.insert(0, width - s.size(), fill);
    return s;
}

// A finite value as decimal digits: value = 0.D1D2... * 10^exponent, at most 18 digits
// (the precision of the extended type), trailing zeros removed. No digits means zero.
struct TFloatRec {
    bool negative = false;
    std::string digits;
    // 1234.5 is held as digits "12345" with exponent 4, and 0.05 as digits "5" with exponent -1.
    // The exponent is thus the number of integer digits when it is positive.
    int exponent = 0;
};

// The value must be finite, since the text is read by position; FloatToStrF returns for NaN and
// infinity before calling this.
TFloatRec ToDecimal(long double value) {
    TFloatRec r;
    r.negative = std::signbit(value);
    char buf[64];
    // One digit before the point and 17 after it make the 18 significant digits. 1234.5 prints as
    // "1.23450000000000000e+03".
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(value));
    // "d.ddddddddddddddddde+XX"
    r.digits.push_back(buf[0]);
    const char* p = buf + 2;
    while (IsDigit(*p)) r.digits.push_back(*p++);
    // The printed form has one digit before the point and TFloatRec has none, so the exponent
    // grows by one: "e+03" becomes 4.
    if (*p == 'e') r.exponent = std::atoi(p + 1) + 1;
    while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
    if (r.digits.empty()) r.exponent = 0;
    return r;
}

// Rounds half away from zero to `keep` significant digits (keep may be 0 or less).
void RoundDigits(TFloatRec& r, int keep) {
    if (keep >= static_cast<int>(r.digits.size())) return;
    // The first dropped place lies above the first stored digit and is therefore 0, so the value
    // rounds to zero.
    if (keep < 0) {
        r.digits.clear();
        return;
    }
    bool up = r.digits[static_cast<size_t>(keep)] >= '5';
    r.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // Carries through trailing nines. 9.99 kept to two digits starts as "999" with exponent 1,
        // is cut to "99", and the carry turns that into "00".
        int i = keep - 1;
        while (i >= 0 && r.digits[static_cast<size_t>(i)] == '9') r.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
            ++r.digits[static_cast<size_t>(i)];
        else {
            // The carry ran past the first digit: a leading 1 goes in, the last digit goes out to
            // keep the length, and the exponent rises. "00" becomes "10" with exponent 2, which is
            // 10.
            r.digits.insert(r.digits.begin(), '1');
            r.digits.pop_back();
            // Reached when keep is 0 and the first digit rounds up: 0.6 without decimals has
            // digits "6" and exponent 0, and becomes "1" with exponent 1.
            if (r.digits.empty()) r.digits = "1";
            ++r.exponent;
        }
    }
    while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
    if (r.digits.empty()) r.exponent = 0;
}

std::string Exponent(int e, int minDigits, bool plus) {
    std::string s = e < 0 ? "-" : (plus ? "+" : "");
    return s + PadLeft(Digits(static_cast<uint64_t>(e < 0 ? -e : e), 10), static_cast<size_t>(minDigits), '0');
}

// Positions before the first or after the last stored digit read as zero. This lets FixedText ask
// for any place without checking, although trailing zeros are not stored.
char DigitAt(const TFloatRec& r, int i) {
    return i >= 0 && i < static_cast<int>(r.digits.size()) ? r.digits[static_cast<size_t>(i)] : '0';
}

// The integer part and `decimals` fraction digits, with "," every three integer digits
// when grouped.
std::string FixedText(const TFloatRec& r, int decimals, bool grouped) {
    // Digits beyond `decimals` are simply left out, so the caller rounds first. The sign is also
    // left to the caller.
    std::string s;
    if (r.exponent <= 0)
        s = '0';
    else
        for (int i = 0; i < r.exponent; ++i) {
            // A comma goes in where the number of integer digits still to come is a multiple of
            // three: with exponent 7 that is before i = 1 and i = 4, giving 1,234,567.
            if (grouped && i > 0 && (r.exponent - i) % 3 == 0) s += ',';
            s += DigitAt(r, i);
        }
    if (decimals > 0) {
        s += '.';
        // A negative exponent makes the first indexes negative, and these read as zeros: 0.005 has
        // exponent -2, so its three decimals come from indexes -2, -1 and 0.
        for (int i = 0; i < decimals; ++i) s += DigitAt(r, r.exponent + i);
    }
    return s;
}

// The general form of every digit of `r` (which has some): fixed notation from 0.0001
// up to `precision` integer digits, else one digit, the others after the point and the
// exponent ("1.5E-7", at least `digits` exponent digits, no "+").
std::string GeneralText(const TFloatRec& r, int precision, int digits) {
    int n = static_cast<int>(r.digits.size());
    if (r.exponent > precision || r.exponent < -3) {
        std::string body = r.digits.substr(0, 1);
        if (n > 1) body.append(".").append(r.digits, 1);
        return body + "E" + Exponent(r.exponent - 1, digits, false);
    }
    if (r.exponent <= 0) return "0." + std::string(static_cast<size_t>(-r.exponent), '0') + r.digits;
    // With fewer digits than integer places the decimals are clamped to none and FixedText
    // supplies the zeros: "15" with exponent 4 gives 1500.
    return FixedText(r, std::max(0, n - r.exponent), false);
}

}  // namespace

std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    precision = std::clamp(precision, 1, 18);
    // `digits` means the least number of exponent digits in the general and exponent formats, and
    // the number of decimals in the others, hence the two limits.
    digits = std::clamp(digits, 0, format == ffGeneral || format == ffExponent ? 4 : 18);
    TFloatRec r = ToDecimal(value);
    std::string body;
    switch (format) {
        case ffGeneral:
            RoundDigits(r, precision);
            // GeneralText needs at least one digit, so zero ends here. This also drops the sign of
            // a negative zero.
            if (r.digits.empty()) return "0";
            body = GeneralText(r, precision, digits);
            break;
        case ffExponent: {
            RoundDigits(r, precision);
            body = std::string(1, DigitAt(r, 0));
            if (precision > 1) {
                body += '.';
                for (int i = 1; i < precision; ++i) body += DigitAt(r, i);
            }
            body += "E" + Exponent(r.digits.empty() ? 0 : r.exponent - 1, digits, true);
            break;
        }
        case ffFixed:
        case ffNumber:
        case ffCurrency:
            // The integer digits plus the decimals are the significant digits to keep. 1234.567
            // with two decimals has exponent 4, so six digits stay and the result is 1234.57.
            RoundDigits(r, r.exponent + digits);
            body = FixedText(r, digits, format != ffFixed);
            if (format == ffCurrency) {
                // The currency format of the era's default (U.S.) settings: "$1.00", "($1.00)".
                body = "$" + body;
                // Parentheses stand in place of the minus sign, so this returns before the common
                // sign step below.
                if (!r.digits.empty() && r.negative) return "(" + body + ")";
            }
            break;
    }
    // A value that rounded to zero has no digits left and gets no sign: -0.001 with two decimals
    // is "0.00".
    if (r.negative && !r.digits.empty()) body.insert(0, 1, '-');
    return body;
}

// Fifteen significant digits hide the binary error of a double: 0.1 prints as "0.1". A value
// needing more digits does not read back exactly; FloatToShortestStr is for that.
std::string FloatToStr(long double value) { return FloatToStrF(value, ffGeneral, 15, 0); }

std::string FloatToShortestStr(double value) {
    if (!std::isfinite(value)) return FloatToStr(value);
    if (value == 0) return "0";
    // The shortest digits that read back as the value: "d[.ddd]e-XX".
    char buf[40];
    const char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific).ptr;
    TFloatRec r;
    r.negative = value < 0;
    const char* p = buf;
    for (; p < end && *p != 'e'; ++p)
        if (IsDigit(*p)) r.digits.push_back(*p);
    int e = 0;
    // from_chars takes no leading "+", so it is stepped over, while a "-" is left for it to read.
    // 1500 arrives as "1.5e+03" and becomes digits "15" with exponent 4.
    std::from_chars(p + 1 + (p[1] == '+'), end, e);
    r.exponent = e + 1;
    while (r.digits.size() > 1 && r.digits.back() == '0') r.digits.pop_back();
    // Here 15 only limits how many integer digits fixed notation may have. No digits are rounded
    // away, so up to 17 can appear.
    std::string body = GeneralText(r, 15, 0);
    return r.negative ? "-" + body : body;
}

bool TryStrToFloat(std::string_view s, double& value) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    // The form is checked by hand first because from_chars alone would also accept words such as
    // "inf" and stop quietly before trailing text.
    std::string_view t = s.substr(b, e - b);
    // Only the plain decimal form: sign, digits with one ".", an optional exponent.
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    size_t start = i, mantissa = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++mantissa;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++mantissa;
    }
    // Digits on either side of the point are enough, so "5." and ".5" pass while "." and an empty
    // text fail.
    if (mantissa == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t exp = i;
        while (i < t.size() && IsDigit(t[i])) ++i;
        if (i == exp) return false;
    }
    if (i != t.size()) return false;
    double v = 0;
    // Parsing starts behind the sign because from_chars rejects "+"; the sign is applied at the
    // end. A number out of the range of double, such as "1E999", fails through ec.
    auto [end, ec] = std::from_chars(t.data() + start, t.data() + t.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    value = negative ? -v : v;
    return true;
}

double StrToFloat(std::string_view s) {
    double v = 0;
    if (!TryStrToFloat(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
    return v;
}

std::string IntToStr(int64_t value) {
    // Negating in unsigned arithmetic gives the right magnitude even for the lowest int64_t, whose
    // positive counterpart does not fit the signed type.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string s = value < 0 ? "-" : "";
    return s += Digits(magnitude, 10);
}

std::string IntToHexBits(uint64_t value, int digits) {
    return PadLeft(Digits(value, 16), static_cast<size_t>(std::clamp(digits, 0, 32)), '0');
}

// Accepts leading spaces, a sign, and a "$" or "0x" prefix for hexadecimal. Trailing blanks are
// not skipped and make the text invalid, as does a sign or prefix with no digits after it.
bool TryStrToInt(std::string_view s, int& value) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    unsigned base = 10;
    if (i < s.size() && s[i] == '$')
        base = 16, ++i;
    else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X'))
        base = 16, i += 2;
    if (i == s.size()) return false;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        unsigned d = IsDigit(c)                                           ? static_cast<unsigned>(c - '0')
                     : base == 16 && UpCase(c) >= 'A' && UpCase(c) <= 'F' ? static_cast<unsigned>(UpCase(c) - 'A' + 10)
                                                                          : 99;
        if (d >= base) return false;
        v = v * base + d;
        // Stopping beyond 32 bits on each round keeps v far from overflowing 64 bits, however long
        // the text is.
        if (v > 0xFFFFFFFFull) return false;
    }
    int64_t result;
    if (base == 16) {
        result = static_cast<int32_t>(static_cast<uint32_t>(v));  // $FFFFFFFF is -1
        if (negative) result = -result;
        // Only "-$80000000" can fail this test: the digits read as -2147483648, and its negation
        // is one above the largest int.
        if (result < INT32_MIN || result > INT32_MAX) return false;
    } else {
        result = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
        if (result < INT32_MIN || result > INT32_MAX) return false;
    }
    value = static_cast<int>(result);
    return true;
}

int StrToInt(std::string_view s) {
    int v = 0;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int StrToIntDef(std::string_view s, int defaultValue) {
    int v = 0;
    return TryStrToInt(s, v) ? v : defaultValue;
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string TrimLeft(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = UpCase(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = LoCase(c);
    return r;
}

// Only the sign of the result has meaning. Letters compare as upper case, so "_" sorts after every
// letter, and when one text begins the other, the shorter comes first.
int CompareText(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = static_cast<unsigned char>(UpCase(a[i])) - static_cast<unsigned char>(UpCase(b[i]));
        if (d) return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareStr(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        if (d) return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// Positions count from 1, so 0 is free to mean not found. An empty `sub` also gives 0.
int Pos(std::string_view sub, std::string_view s) {
    if (sub.empty()) return 0;
    size_t at = s.find(sub);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags) {
    if (oldPattern.empty()) return std::string(s);
    // The search runs on folded copies while the output is cut from the original text. Folding
    // keeps every byte in its place, so a position found in one is valid in the other.
    std::string hay = flags & rfIgnoreCase ? UpperCase(s) : std::string(s);
    std::string needle = flags & rfIgnoreCase ? UpperCase(oldPattern) : std::string(oldPattern);
    std::string out;
    size_t from = 0;
    while (from <= s.size()) {
        size_t at = hay.find(needle, from);
        if (at == std::string::npos) break;
        out.append(s.substr(from, at - from));
        out.append(newPattern);
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: replacing every "aa" in "aaa" by "b" gives "ba".
        from = at + needle.size();
        if (!(flags & rfReplaceAll)) break;
    }
    out.append(s.substr(std::min(from, s.size())));
    return out;
}

std::string QuotedStr(std::string_view s) {
    std::string r = "'";
    for (char c : s) {
        r += c;
        if (c == '\'') r += c;
    }
    return r + "'";
}

std::string AdjustLineBreaks(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            r += "\r\n";
            // A CR LF pair counts as one break, so text already in this form comes back unchanged.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] == '\n') {
            r += "\r\n";
        } else {
            r += s[i];
        }
    }
    return r;
}

// ---- Format ----------------------------------------------------------------------------

std::string Format(std::string_view format, std::span<const TVarRec> args) {
    auto fail = [&]() -> void {
        throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
    };
    std::string out;
    size_t next = 0;  // the argument the next specifier takes
    size_t i = 0;
    auto peek = [&]() -> char {
        // Text that ends inside a specifier fails here, as a lone "%" at the end does.
        if (i >= format.size()) fail();
        return format[i];
    };
    auto argument = [&]() -> const TVarRec& {
        if (next >= args.size()) fail();
        return args[next++];
    };
    // Digits or "*" (the value of the next argument, which must be an integer).
    auto number = [&](int& value) -> bool {
        // The star takes its argument before the value to be formatted is taken: "%*d" with 5 and
        // 42 gives 42 in a field of five.
        if (peek() == '*') {
            ++i;
            const TVarRec& a = argument();
            if (a.VType != TVarRec::vtInteger && a.VType != TVarRec::vtInt64) fail();
            value = static_cast<int>(std::clamp<int64_t>(a.VInteger, -1000000, 1000000));
            return true;
        }
        if (!IsDigit(peek())) return false;
        int64_t v = 0;
        while (IsDigit(peek())) {
            v = v * 10 + (format[i++] - '0');
            if (v > 1000000) fail();
        }
        value = static_cast<int>(v);
        return true;
    };
    while (i < format.size()) {
        char c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (peek() == '%') {
            out += format[i++];
            continue;
        }
        int value = 0;
        // A first number may be an argument index or a width; only a following ":" tells which.
        // After an index, the flag and width are read afresh.
        bool haveNumber = number(value);
        if (peek() == ':') {
            if (!haveNumber || value < 0) fail();
            // An index also moves the running position, so specifiers after it continue from
            // there: in "%0:s %s" the second one takes argument 1.
            next = static_cast<size_t>(value);
            ++i;
            haveNumber = false;
        }
        bool left = false;
        if (!haveNumber && peek() == '-') {
            left = true;
            ++i;
        }
        int width = -1, precision = -1;
        // If the number was already read it is the width, and number() must not run again, since a
        // "*" would use up another argument.
        if (haveNumber || number(value)) width = value;
        if (peek() == '.') {
            ++i;
            if (!number(precision)) precision = 0;
        }
        char type = LoCase(peek());
        ++i;
        const TVarRec& a = argument();
        bool integer = a.VType == TVarRec::vtInteger || a.VType == TVarRec::vtInt64;
        auto bits = [&]() {
            // A 32-bit argument is narrowed before it is widened, so -1 shows as FFFFFFFF and not
            // as sixteen F digits.
            return a.VType == TVarRec::vtInteger ? static_cast<uint64_t>(static_cast<uint32_t>(a.VInteger))
                                                 : static_cast<uint64_t>(a.VInteger);
        };
        std::string text;
        switch (type) {
            case 'd': {
                if (!integer) fail();
                uint64_t magnitude =
                    a.VInteger < 0 ? 0 - static_cast<uint64_t>(a.VInteger) : static_cast<uint64_t>(a.VInteger);
                // Precision is the least number of digits, without the sign, which goes in after
                // the padding: -42 with "%.5d" gives "-00042".
                text = PadLeft(Digits(magnitude, 10), static_cast<size_t>(std::max(precision, 0)), '0');
                if (a.VInteger < 0) text.insert(0, 1, '-');
                break;
            }
            case 'u':
            case 'x':
                if (!integer) fail();
                text = PadLeft(Digits(bits(), type == 'x' ? 16 : 10), static_cast<size_t>(std::max(precision, 0)), '0');
                break;
            case 'e':
            case 'f':
            case 'g':
            case 'n':
            case 'm': {
                // Integer arguments are not converted for the floating specifiers; they raise the
                // error.
                if (a.VType != TVarRec::vtExtended) fail();
                switch (type) {
                    // Precision counts significant digits for e and g, 15 if absent, and decimals
                    // for f, n and m, 2 if absent.
                    case 'e': text = FloatToStrF(a.VExtended, ffExponent, precision < 0 ? 15 : precision, 3); break;
                    case 'g': text = FloatToStrF(a.VExtended, ffGeneral, precision < 0 ? 15 : precision, 0); break;
                    case 'f': text = FloatToStrF(a.VExtended, ffFixed, 18, precision < 0 ? 2 : precision); break;
                    case 'n': text = FloatToStrF(a.VExtended, ffNumber, 18, precision < 0 ? 2 : precision); break;
                    default: text = FloatToStrF(a.VExtended, ffCurrency, 18, precision < 0 ? 2 : precision); break;
                }
                break;
            }
            case 'p':
                if (a.VType != TVarRec::vtPointer) fail();
                text = IntToHexBits(reinterpret_cast<uintptr_t>(a.VPointer), 2 * sizeof(void*));
                break;
            case 's':
                if (a.VType == TVarRec::vtString)
                    text = a.VString;
                else if (a.VType == TVarRec::vtChar)
                    text = std::string(1, a.VChar);
                else
                    fail();
                // For strings precision is an upper limit, counted in bytes; width below is a
                // lower one and never cuts.
                if (precision >= 0 && text.size() > static_cast<size_t>(precision))
                    text.resize(static_cast<size_t>(precision));
                break;
            default: fail();
        }
        if (width > 0 && text.size() < static_cast<size_t>(width)) {
            if (left)
                text.append(static_cast<size_t>(width) - text.size(), ' ');
            else
                text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
        }
        out += text;
    }
    return out;
}

// ---- file names -------------------------------------------------------------------------

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool HasDrive(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
}

// The length of the folder part: up to and including the last separator or the drive.
size_t PathLength(std::string_view name) {
    // "a/b.txt" gives 2, and "C:b.txt" also gives 2, through the drive. Either slash ends the
    // folder part.
    for (size_t i = name.size(); i > 0; --i)
        if (IsSeparator(name[i - 1])) return i;
    return HasDrive(name) ? 2 : 0;
}

// The position of the extension's ".", or npos.
size_t ExtensionAt(std::string_view name) {
    size_t dot = name.rfind('.');
    // A dot inside the folder part does not count, so "a.b/c" has no extension. In ".profile" the
    // whole name is one.
    return dot != std::string_view::npos && dot >= PathLength(name) ? dot : std::string_view::npos;
}

bool IsRoot(std::string_view path) {
    return (path.size() == 1 && IsSeparator(path[0])) || (path.size() == 3 && HasDrive(path) && IsSeparator(path[2]));
}

}  // namespace

std::string ExtractFilePath(std::string_view name) { return std::string(name.substr(0, PathLength(name))); }

std::string ExtractFileDir(std::string_view name) {
    std::string_view dir = name.substr(0, PathLength(name));
    // The separator stays when removing it would change the meaning or split a doubled one:
    // "/usr/lib" gives "/usr", but "/lib" gives "/" and "a//b" gives "a//".
    if (!dir.empty() && IsSeparator(dir.back()) && !IsRoot(dir) &&
        !(dir.size() >= 2 && IsSeparator(dir[dir.size() - 2])))
        dir.remove_suffix(1);
    return std::string(dir);
}

std::string ExtractFileName(std::string_view name) { return std::string(name.substr(PathLength(name))); }

std::string ExtractFileExt(std::string_view name) {
    size_t dot = ExtensionAt(name);
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string ChangeFileExt(std::string_view name, std::string_view extension) {
    // The new extension is added as given, so it must bring its own dot; an empty one removes the
    // old extension.
    size_t dot = ExtensionAt(name);
    return std::string(name.substr(0, dot == std::string_view::npos ? name.size() : dot)) + std::string(extension);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    if (!path.empty() && IsSeparator(path.back())) return std::string(path);
    size_t last = path.find_last_of("/\\");
    // Follows the style already in the path by repeating its last separator, and uses "/" when it
    // has none.
    char sep = last == std::string_view::npos ? '/' : path[last];
    return std::string(path) + sep;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    if (!path.empty() && IsSeparator(path.back()) && !IsRoot(path)) path.remove_suffix(1);
    return std::string(path);
}

std::string ExpandFileName(std::string_view name) {
    std::string full;
    if (name.empty() || !IsSeparator(name[0])) {
        char buf[4096];
        if (getcwd(buf, sizeof buf)) full = buf;
        full += '/';
    }
    full.append(name);
    // The parts are views into `full`, which must not change from here on. The work is on text
    // alone: symbolic links are not resolved, and the path need not exist.
    std::vector<std::string_view> parts;
    std::string_view rest(full);
    while (!rest.empty()) {
        size_t at = rest.find_first_of("/\\");
        std::string_view part = rest.substr(0, at);
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the top there is nothing to remove, so ".." stays at the root. With the current
            // folder /home/u, "../a//b/" becomes "/home/a/b/".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (std::string_view part : parts) out.append("/").append(part);
    if (out.empty()) out += '/';
    // A trailing separator stays: it says the name is a folder.
    if (out.size() > 1 && IsSeparator(name.empty() ? 'x' : name.back())) out += '/';
    return out;
}

// ---- files -----------------------------------------------------------------------------

bool FileExists(const std::string& name) {
    struct stat st;
    // Anything but a folder counts as a file, devices included. stat follows links, so a link
    // whose target is gone does not exist here.
    return !name.empty() && stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
    struct stat st;
    return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& dir) {
    std::string d = ExcludeTrailingPathDelimiter(dir);
    if (d.empty()) return false;
    if (DirectoryExists(d)) return true;
    std::string parent = ExtractFileDir(d);
    // Parents are made first by recursion, which ends at a folder that exists, at an empty parent
    // of a relative name, or at a root, which is its own parent.
    if (!parent.empty() && parent != d && !ForceDirectories(parent)) return false;
    // Another process may have made the folder since the test above; EEXIST is then success,
    // provided that what exists is a folder.
    return mkdir(d.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(d));
}

// A link to a folder is refused as the folder would be, while for a link to a file unlink removes
// the link itself.
bool DeleteFile(const std::string& name) { return !DirectoryExists(name) && unlink(name.c_str()) == 0; }

bool RenameFile(const std::string& oldName, const std::string& newName) {
    // The existing file is never replaced.
    if (renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two codes lead to the fallback. Others, such as EEXIST for a taken name, are
    // final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename.
    struct stat st;
    // lstat looks at the name itself, so even a link with a missing target counts as taken.
    if (lstat(newName.c_str(), &st) == 0) return false;
    return rename(oldName.c_str(), newName.c_str()) == 0;
}

std::optional<std::chrono::system_clock::time_point> FileModificationTime(const std::string& name) {
    struct stat st;
    if (name.empty() || stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    auto since = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

int64_t FileAge(const std::string& name) {
    auto t = FileModificationTime(name);
    // A missing file and a folder both give -1; otherwise the result is whole seconds since the
    // epoch, with the fraction dropped.
    if (!t) return -1;
    return std::chrono::duration_cast<std::chrono::seconds>(t->time_since_epoch()).count();
}

// Out of line, so their virtual tables live in this library (see TObject).
EAssertionFailed::~EAssertionFailed() = default;
EInvalidCast::~EInvalidCast() = default;
EIntfCastError::~EIntfCastError() = default;
EResNotFound::~EResNotFound() = default;
EComponentError::~EComponentError() = default;
EConvertError::~EConvertError() = default;
EStreamError::~EStreamError() = default;
EReadError::~EReadError() = default;
EWriteError::~EWriteError() = default;
EFOpenError::~EFOpenError() = default;
EFCreateError::~EFCreateError() = default;
ERegistryException::~ERegistryException() = default;

}  // namespace rtl
