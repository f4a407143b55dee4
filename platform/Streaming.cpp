/*
 * Turns form designs in text into a tree of objects, properties and values, and such a tree back
 * into text. The same tree drives the other two jobs: the loader builds live components from it
 * under a given root, and the capture code makes one from a live root. Parsed values carry both
 * their decoded content and their original spelling; the loader uses the first and the writer
 * prefers the second, so an unchanged value is written back as it was read. The loader creates
 * components and sets their properties in one pass and links references between components in a
 * second, since a reference may name a component that comes later. Errors found in a design are
 * reported with the source name and a line.
 */
#include "Streaming.h"
#include "FormChars.h"
#include "OutBuffer.h"

#include <locale.h>
#include <cerrno>
#include <clocale>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "ActnList.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "TypInfo.h"

namespace rtl {

// The message has the form source(line): what, as in "Main(12): 'end' expected"; the three parts
// are also kept on their own for callers that show them differently.
EParserError::EParserError(const std::string& source, int line, const std::string& what)
    : Exception(source + "(" + std::to_string(line) + "): " + what), source_(source), line_(line), what_(what) {}
EParserError::~EParserError() = default;

// This and the three makers below leave Spelling alone, so the writer formats the value from its
// decoded fields.
TDfmValue TDfmValue::Int(int64_t v) {
    TDfmValue r;
    r.Kind = vkInteger;
    r.Integer = v;
    return r;
}
TDfmValue TDfmValue::Str(std::string s) {
    TDfmValue r;
    r.Kind = vkString;
    r.Text = std::move(s);
    return r;
}
TDfmValue TDfmValue::Ident(std::string s) {
    TDfmValue r;
    r.Kind = vkIdent;
    r.Text = std::move(s);
    return r;
}
// Text gets the shortest decimal form at once, because the writer prints Text for a float whenever
// it is not empty.
TDfmValue TDfmValue::FloatValue(double v) {
    TDfmValue r;
    r.Kind = vkFloat;
    r.Float = v;
    r.Text = FloatToShortestStr(v);
    return r;
}

// A linear search that ignores letter case; of properties with the same name the first is found.
// The pointer leads into Properties and is lost when that vector grows.
const TDfmProperty* TDfmObject::Find(std::string_view name) const {
    for (const TDfmProperty& p : Properties)
        if (SameText(p.Name, name)) return &p;
    return nullptr;
}

// ---- the parser ------------------------------------------------------------------------------

namespace {

// Parsing recurses for nested objects, lists and collections. This bound turns input nested too
// deeply into a parser error before the call stack runs out. One nested list adds 1; a value
// inside a collection item adds 2, one for the property and one for its value.
constexpr int MaxDepth = 200;  // objects and values nest no deeper

// A plain char may be signed, so a byte above 127 would index the tables below with a negative
// number without this cast.
inline unsigned char Byte(char c) { return static_cast<unsigned char>(c); }
inline bool IsIdentStart(char c) { return FormChars.Class[Byte(c)] & ccAlpha; }
inline bool IsIdentChar(char c) { return FormChars.Class[Byte(c)] & (ccAlpha | ccDigit); }
inline bool IsDigitChar(char c) { return FormChars.Class[Byte(c)] & ccDigit; }
// Gives 0 to 15, or a negative number for any other character; callers test the sign. The digit
// loops also rely on this to stop at the '\0' that Peek returns at the end of the text.
inline int HexDigit(char c) { return FormChars.Hex[Byte(c)]; }

// Sixteen hex digits at `in` as eight bytes at `out`; false (nothing written) when they
// are not all hex digits.
inline bool HexBytes16(const char* in, char* out) {
#if defined(__SSE2__)
    // An unaligned load of 16 bytes: the caller must make sure that many are readable.
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    // Folds A-F onto a-f. The digit test below uses the unfolded byte instead, because a control
    // character such as 0x10 would become '0' with this bit set.
    const __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
    // x in [lo, lo + n) as a signed comparison of x + 128 - lo with n - 128
    const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
    const __m128i letter = _mm_sub_epi8(lower, _mm_set1_epi8('a'));
    // SSE2 compares bytes only as signed numbers, hence the shift by 128. For '7' the difference
    // is 7, and 7 - 128 = -121 is below -118; for ':' it is 10, giving -118, which is not; for '/'
    // it wraps to 255, giving 127, which is not either.
    const __m128i isDigit = _mm_cmplt_epi8(_mm_add_epi8(digit, _mm_set1_epi8(-128)), _mm_set1_epi8(-128 + 10));
    const __m128i isLetter = _mm_cmplt_epi8(_mm_add_epi8(letter, _mm_set1_epi8(-128)), _mm_set1_epi8(-128 + 6));
    // The mask has one bit for each byte, so 0xFFFF means that all 16 passed. The test comes
    // before the store, which keeps `out` untouched on failure.
    if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xFFFF) return false;
    // Each mask is all ones or all zeros in a byte, so exactly one of the two terms survives: '7'
    // gives 7, and 'b' gives 1 + 10 = 11.
    const __m128i value =
        _mm_or_si128(_mm_and_si128(isDigit, digit), _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    // byte 2i is the high nibble of byte i, byte 2i + 1 its low nibble
    const __m128i pairs =
        _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi16(0x00FF)), 4), _mm_srli_epi16(value, 8));
    // For "4F" a 16-bit lane holds 4 in its low byte and 15 in its high byte, which become 0x40 |
    // 0x0F = 0x4F. No lane exceeds 255, so packing does not saturate, and only the low 8 bytes are
    // stored.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(pairs, pairs));
    return true;
#else
    // All digits are checked before the first byte is written, to keep the same promise as the
    // vector branch.
    for (int i = 0; i < 16; ++i)
        if (HexDigit(in[i]) < 0) return false;
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(HexDigit(in[2 * i]) * 16 + HexDigit(in[2 * i + 1]));
    return true;
#endif
}

// Letter case ignored, for the words of the layout ("object", "end", ...), given in
// lower case.
inline bool IsWord(std::string_view s, std::string_view lower) {
    // Setting bit 0x20 lowers an ASCII letter. The match is exact as long as `lower` holds nothing
    // but the letters a to z.
    if (s.size() != lower.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if ((Byte(s[i]) | 0x20) != Byte(lower[i])) return false;
    return true;
}

// A recursive descent parser with a single cursor, at_. Line breaks are consumed only by
// SkipBlanks, so line_ stays right as long as no other method steps over one. The text and the
// source name are referred to, not copied, and must outlive the parser.
class TTextParser {
public:
    TTextParser(std::string_view text, const std::string& source) : s_(text), source_(source) {}

    TDfmObject ParseRoot() {
        SkipBlanks();
        TDfmObject obj;
        ParseObject(obj, 0);
        // The end of the root object is kept before trailing blanks are skipped, so that what
        // follows it can be compared with the line break below.
        size_t end = at_;
        SkipBlanks();
        if (at_ < s_.size()) Fail("End of file expected");
        // The first line break of the text decides for the whole layout: LF, CR LF or a lone CR. A
        // text without one keeps the layout's default.
        size_t lb = s_.find_first_of("\r\n");
        if (lb != std::string_view::npos)
            obj.Layout.LineBreak = s_[lb] == '\n' ? "\n" : lb + 1 < s_.size() && s_[lb + 1] == '\n' ? "\r\n" : "\r";
        // True only when exactly one line break follows the last "end"; the writer then keeps the
        // one it has put there.
        obj.Layout.FinalLineBreak = s_.substr(end) == obj.Layout.LineBreak;
        return obj;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw EParserError(source_, line_, what); }

    bool AtEnd() const { return at_ >= s_.size(); }
    // A zero byte in the text looks like the end here, so code that must know the difference asks
    // AtEnd.
    char Peek() const { return AtEnd() ? '\0' : s_[at_]; }

    // Every byte up to the space counts as blank, control characters included. CR LF is one line:
    // the CR is passed over without counting and the LF counts, while a CR on its own counts
    // itself.
    void SkipBlanks() {
        while (!AtEnd()) {
            char c = s_[at_];
            if (Byte(c) > ' ') return;
            if (c == '\n') {
                ++line_;
            } else if (c == '\r') {
                if (at_ + 1 >= s_.size() || s_[at_ + 1] != '\n') ++line_;
            }
            ++at_;
        }
    }

    // The run of identifier characters at the current position (empty when there is
    // none), not consumed.
    std::string_view Word() const {
        // The run may begin with a digit; whoever needs a true identifier checks the first
        // character, as IdentView does.
        size_t e = at_;
        while (e < s_.size() && IsIdentChar(s_[e])) ++e;
        return s_.substr(at_, e - at_);
    }

    // The result is a view into the text itself, not a copy. Property depends on this when it
    // spans a whole dotted name from the start of its first part.
    std::string_view IdentView() {
        SkipBlanks();
        if (!IsIdentStart(Peek())) Fail("Identifier expected");
        std::string_view w = Word();
        at_ += w.size();
        return w;
    }
    std::string Ident() { return std::string(IdentView()); }

    // The next word is `lower` (letter case ignored).
    bool PeekIdent(std::string_view lower) {
        // Blanks are consumed but the word is not: callers step over it by its length. The whole
        // word is compared, so a property called EndColor is not taken for "end".
        SkipBlanks();
        return IsWord(Word(), lower);
    }

    void Expect(char c) {
        SkipBlanks();
        if (Peek() != c) Fail(std::string("'") + c + "' expected");
        ++at_;
    }

    int64_t Integer() {
        SkipBlanks();
        bool negative = false;
        if (Peek() == '-' || Peek() == '+') {
            negative = Peek() == '-';
            ++at_;
        }
        // The magnitude is gathered unsigned, since that of the smallest integer, 2^63, does not
        // fit a signed 64-bit number.
        uint64_t v = 0;
        int digits = 0;
        const uint64_t limit =
            negative ? uint64_t{1} << 63 : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
        if (Peek() == '$') {
            ++at_;
            for (int d; (d = HexDigit(Peek())) >= 0;) {
                // Checked before the shift: if any of the top four bits is set, another digit
                // would push it out. Sixteen significant digits fit, and leading zeros are free.
                // $FFFFFFFFFFFFFFFF therefore reads as -1, while $FFFFFFFF is 4294967295.
                if (v > (std::numeric_limits<uint64_t>::max() >> 4)) Fail("Integer out of range");
                v = v * 16 + static_cast<uint64_t>(d);
                ++at_;
                ++digits;
            }
            if (!digits) Fail("Number expected");
            // Hex is written as the bits of the value; a minus negates them modulo 2^64,
            // so -$8000000000000000 is the smallest integer.
            return static_cast<int64_t>(negative ? 0 - v : v);
        }
        while (IsDigitChar(Peek())) {
            uint64_t d = static_cast<uint64_t>(Peek() - '0');
            // Tests v * 10 + d > limit without computing it. After 922337203685477580 a 7 is
            // accepted, as (limit - 7) / 10 equals that number; an 8 is refused, as (limit - 8) /
            // 10 is one less.
            if (v > (limit - d) / 10) Fail("Integer out of range");
            v = v * 10 + d;
            ++at_;
            ++digits;
        }
        if (!digits) Fail("Number expected");
        // The negation is done unsigned, because negating 2^63 as a signed number would overflow.
        return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    }

    // A string: quoted runs and #nnn codes, joined by "+" across lines. A code above 127
    // makes it a wide string (vkWideString); its quoted runs are then read as UTF-8.
    // Most strings are narrow: they are read as bytes, and only a string that turns out
    // wide is read again, as UTF-16 units.
    void String(TDfmValue& v) {
        // Position and line are both kept for a second reading. Without restoring the line, the
        // breaks inside a string joined by "+" would be counted twice.
        const size_t at = at_;
        const int line = line_;
        std::string out;
        if (Strings(out, nullptr)) {
            v.Kind = TDfmValue::vkString;
            v.Text = std::move(out);
            return;
        }
        at_ = at;
        line_ = line;
        std::u16string wide;
        Strings(out, &wide);
        v.Kind = TDfmValue::vkWideString;
        v.Text = WideToUtf8(wide);
    }

    // Reads the string into `out` as bytes, or into `wide` as UTF-16 units when it is
    // given. Reading bytes stops at the first code above 127 and gives false.
    bool Strings(std::string& out, std::u16string* wide) {
        // Works on the run as it stands in the text, without its outer quotes, so a quote found
        // here is the first of a pair and both are stepped over.
        auto addUnits = [&](std::string_view run) {  // a quoted run, its quotes doubled
            for (size_t i = 0; i < run.size();) {
                if (run[i] == '\'') {
                    *wide += u'\'';
                    i += 2;
                    continue;
                }
                char32_t c = 0;
                size_t n = DecodeUtf8(run, i, c);
                if (n == 0) {  // not UTF-8: the byte stands for itself
                    c = Byte(run[i]);
                    n = 1;
                }
                AppendUtf16(*wide, c);
                i += n;
            }
        };
        // One turn of this loop reads the pieces that touch each other, such as 'a'#13'b'; a "+"
        // after them leads to the next turn.
        for (;;) {
            SkipBlanks();
            bool any = false;
            for (;;) {
                char c = Peek();
                if (c == '\'') {
                    ++at_;
                    size_t from = at_;
                    for (;;) {
                        // Copies up to the next quote or line end at once. In 'it''s' the first
                        // turn adds "it", the doubled quote adds one quote, and the second turn
                        // adds "s".
                        size_t q = at_;
                        while (q < s_.size() && s_[q] != '\'' && s_[q] != '\n' && s_[q] != '\r') ++q;
                        if (!wide) out.append(s_.data() + at_, q - at_);
                        at_ = q;
                        // A quoted run must close on the line it began on; this also keeps line
                        // breaks from being passed without counting.
                        if (AtEnd() || s_[at_] != '\'') Fail("Unterminated string");
                        ++at_;
                        if (Peek() != '\'') break;
                        if (!wide) out += '\'';  // a doubled quote
                        ++at_;
                    }
                    // The cursor is one past the closing quote here, so the run ends at at_ - 1.
                    // It is decoded in one go, with its doubled quotes still in it.
                    if (wide) addUnits(s_.substr(from, at_ - 1 - from));
                    any = true;
                } else if (c == '#') {
                    ++at_;
                    // A character code is one UTF-16 unit: every digit is read, and a
                    // code beyond $FFFF is refused as soon as it gets there.
                    const bool hex = Peek() == '$';
                    if (hex) ++at_;
                    uint32_t v = 0;
                    int digits = 0;
                    for (int d; (d = hex                   ? HexDigit(Peek())
                                     : IsDigitChar(Peek()) ? Peek() - '0'
                                                           : -1) >= 0;
                         ++digits, ++at_) {
                        v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d);
                        // Checking after each digit keeps the arithmetic in range: the largest
                        // value reached is 0xFFFF * 16 + 15, which fits 32 bits.
                        if (v > 0xFFFF) Fail("Invalid string constant");
                    }
                    if (!digits) Fail("Invalid string constant");
                    if (wide)
                        *wide += static_cast<char16_t>(v);
                    else if (v > 127)
                        return false;
                    else
                        out += static_cast<char>(v);
                    any = true;
                } else {
                    break;
                }
            }
            // Reached at the start of a string and again after each "+", so a "+" with nothing
            // behind it is an error.
            if (!any) Fail("String expected");
            // The blanks before a possible "+" are looked through only on trial. If none comes,
            // the cursor goes back, so that the spelling of the value does not take in the blanks
            // after it.
            size_t end = at_;
            int line = line_;
            SkipBlanks();
            if (Peek() != '+') {
                at_ = end;
                line_ = line;
                return true;
            }
            ++at_;
        }
    }

    // A value, read into `v`; its spelling runs from `from` (the start of the value when
    // npos) to its end.
    void Value(TDfmValue& v, int depth, size_t from = std::string_view::npos) {
        // The one place where nested lists and collections are stopped; ParseObject has the same
        // check for nested objects.
        if (depth > MaxDepth) Fail("Nesting too deep");
        SkipBlanks();
        v.Line = line_;
        if (from == std::string_view::npos) from = at_;
        ValueBody(v, depth);
        // The raw text is stored beside the decoded value. Code that changes a parsed value must
        // also clear its Spelling, or the writer repeats the old text.
        v.Spelling.assign(s_.data() + from, at_ - from);
    }

    // The first character alone selects the kind. The caller has skipped the blanks already, and
    // each branch must leave the cursor right behind the value, because Value takes the spelling
    // up to there.
    void ValueBody(TDfmValue& v, int depth) {
        char c = Peek();
        if (c == '\'' || c == '#') {
            String(v);
        } else if (c == '[') {
            ++at_;
            v.Kind = TDfmValue::vkSet;
            SkipBlanks();
            // Handles the empty set []. Once an element has been read, a comma demands another
            // one, so [a,] fails.
            if (Peek() != ']') {
                for (;;) {
                    v.Elements.push_back(Ident());
                    SkipBlanks();
                    if (Peek() == ',') {
                        ++at_;
                        continue;
                    }
                    break;
                }
            }
            Expect(']');
        } else if (c == '(') {
            ++at_;
            v.Kind = TDfmValue::vkList;
            // List items have no separator other than blanks: each turn reads one value until the
            // ")".
            for (;;) {
                SkipBlanks();
                if (Peek() == ')') break;
                if (AtEnd()) Fail("')' expected");
                // The reference to the new item stays valid during the call, because deeper levels
                // add only to that item's own vectors.
                Value(v.Items.emplace_back(), depth + 1);
            }
            ++at_;
        } else if (c == '<') {
            ++at_;
            v.Kind = TDfmValue::vkCollection;
            // Needs no test for the end of the text: at the end there is no word "item" and the
            // check below fails.
            for (;;) {
                SkipBlanks();
                if (Peek() == '>') break;
                TDfmItem& item = v.Collection.emplace_back();
                item.Line = line_;
                if (!PeekIdent("item")) Fail("'item' expected");
                at_ += 4;
                SkipBlanks();
                if (Peek() == '[') {
                    ++at_;
                    item.Order = Integer();
                    Expect(']');
                }
                // Each turn reads one property of the item; the word "end" on its own closes it.
                while (!PeekIdent("end")) {
                    if (AtEnd()) Fail("'end' expected");
                    Property(item.Properties.emplace_back(), depth + 1);
                }
                at_ += 3;
            }
            ++at_;
        } else if (c == '{') {
            ++at_;
            v.Kind = TDfmValue::vkBinary;
            Binary(v.Text);
        } else if (c == '-' || c == '+' || c == '$' || IsDigitChar(c)) {
            Number(v);
        } else if (IsIdentStart(c)) {
            // An identifier, or a reference to a component of another root ("Frame1.Button1").
            v.Kind = TDfmValue::vkIdent;
            v.Text = Ident();
            // A dot is taken only when an identifier starts right after it, so a stray dot is left
            // for the caller to stumble on.
            while (Peek() == '.' && at_ + 1 < s_.size() && IsIdentStart(s_[at_ + 1])) {
                ++at_;
                v.Text += '.';
                v.Text += IdentView();
            }
        } else {
            Fail("Property value expected");
        }
    }

    // Hex digits up to the closing "}", in pairs, blanks and line breaks anywhere between
    // them. The bytes are no more than half the characters to the next "}".
    void Binary(std::string& bytes) {
        // Sizes the buffer once, so that the loops below can write through a bare pointer. A "}"
        // is no hex digit, so digits are read only before it, and two characters are used up for
        // each byte written.
        const char* close = static_cast<const char*>(std::memchr(s_.data() + at_, '}', s_.size() - at_));
        bytes.resize(((close ? static_cast<size_t>(close - s_.data()) : s_.size()) - at_) / 2);
        char* out = bytes.data();
        int nibble = -1;
        for (;;) {
            if (nibble < 0) {  // the common case: unbroken pairs of digits
                const char* p = s_.data() + at_;
                const char* end = s_.data() + s_.size();
                // Takes 16 digits at a time and stops at the first block that holds anything else,
                // such as a line break; the loop below then takes single pairs up to that spot.
                for (; end - p >= 16 && HexBytes16(p, out); p += 16) out += 8;
                for (int hi, lo; end - p >= 2 && (hi = HexDigit(p[0])) >= 0 && (lo = HexDigit(p[1])) >= 0; p += 2)
                    *out++ = static_cast<char>(hi * 16 + lo);
                at_ = static_cast<size_t>(p - s_.data());
            }
            // Slow path for blanks and for pairs split by them: a "4" at the end of one line and
            // an "F" at the start of the next give 0x4F. Once a pair is complete, the next turn
            // goes back to the fast loops.
            SkipBlanks();
            if (AtEnd()) Fail("'}' expected");
            char h = s_[at_];
            if (h == '}') break;
            int d = HexDigit(h);
            if (d < 0) Fail("Invalid binary value");
            if (nibble < 0) {
                nibble = d;
            } else {
                *out++ = static_cast<char>(nibble * 16 + d);
                nibble = -1;
            }
            ++at_;
        }
        // An odd number of digits leaves half a byte.
        if (nibble >= 0) Fail("Invalid binary value");
        ++at_;
        // Cuts off the room that blanks and line breaks had been counted for.
        bytes.resize(static_cast<size_t>(out - bytes.data()));
    }

    void Number(TDfmValue& v) {
        // A float has a "." or an exponent; it keeps its spelling.
        size_t end = at_;
        if (end < s_.size() && (s_[end] == '-' || s_[end] == '+')) ++end;
        // Hex has to be ruled out first: in $1E or $2D the letters are digits, not an exponent or
        // a type suffix.
        bool hex = end < s_.size() && s_[end] == '$';
        bool isFloat = false;
        if (!hex) {
            // Looks ahead with a local index only, so that Integer can still read the number from
            // its sign when it turns out to be whole.
            size_t e = end;
            while (e < s_.size() && IsDigitChar(s_[e])) ++e;
            if (e < s_.size() && (s_[e] == '.' || s_[e] == 'e' || s_[e] == 'E')) isFloat = true;
            // "2s": a single, date or currency written without a point
            else if (e < s_.size() && std::strchr("sSdDcC", s_[e]) && s_[e] &&
                     (e + 1 >= s_.size() || !IsIdentChar(s_[e + 1])))
                isFloat = true;
        }
        if (!isFloat) {
            v.Kind = TDfmValue::vkInteger;
            v.Integer = Integer();
            return;
        }
        size_t start = at_;
        size_t e = at_;
        if (s_[e] == '-' || s_[e] == '+') ++e;
        while (e < s_.size() && IsDigitChar(s_[e])) ++e;
        if (e < s_.size() && s_[e] == '.') {
            ++e;
            while (e < s_.size() && IsDigitChar(s_[e])) ++e;
        }
        if (e < s_.size() && (s_[e] == 'e' || s_[e] == 'E')) {
            ++e;
            if (e < s_.size() && (s_[e] == '-' || s_[e] == '+')) ++e;
            size_t digits = e;
            while (e < s_.size() && IsDigitChar(s_[e])) ++e;
            // An "e" has been seen, so digits must follow: "1e" and "1e+" are errors.
            if (e == digits) Fail("Number expected");
        }
        v.Kind = TDfmValue::vkFloat;
        v.Text = std::string(s_.substr(start, e - start));
        if (!TryStrToFloat(v.Text, v.Float)) {
            // Beyond a double's range but within an extended's (the binary form's floats):
            // the spelling is kept exactly and the double is its nearest value.
            static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
            // strtold reports a range error through errno but does not clear it on success, so an
            // older value would be mistaken for one.
            errno = 0;
            long double wide = strtold_l(v.Text.c_str(), nullptr, c);
            // ERANGE is also set for a number too close to zero; only an infinite result, one too
            // large even for a long double, is refused.
            if (errno == ERANGE && std::isinf(wide)) Fail("Number expected");
            v.Float = static_cast<double>(wide);
        }
        at_ = e;
        if (!AtEnd() && std::strchr("sSdDcC", s_[at_]) && (at_ + 1 >= s_.size() || !IsIdentChar(s_[at_ + 1]))) {
            // The suffix letter is kept in lower case and apart from Text; the writer appends it
            // again.
            v.FloatType = static_cast<char>(Byte(s_[at_]) | 0x20);
            ++at_;
            // 12500c is the currency value 1.25; Text still holds 12500.
            if (v.FloatType == 'c') v.Float /= 10000;  // the number written is the value times 10000
        }
    }

    void Property(TDfmProperty& p, int depth) {
        SkipBlanks();
        p.Line = line_;
        // The name is taken as one piece from the first character to the cursor. This works
        // because no blank may follow a dot, which the check in the loop enforces.
        const char* name = IdentView().data();  // a path: identifiers and dots, no blanks
        while (Peek() == '.') {
            ++at_;
            if (!IsIdentStart(Peek())) Fail("Identifier expected");
            IdentView();
        }
        p.Name.assign(name, static_cast<size_t>(s_.data() + at_ - name));
        Expect('=');
        // The spelling runs from after "= ": a long string starts on a line of its own.
        size_t from = at_ < s_.size() && s_[at_] == ' ' ? at_ + 1 : at_;
        // The writer puts "Name = " before the spelling, so one blank after "=" is left out of it
        // here. A line break and indent after the "=" remain part of the spelling and come back
        // unchanged.
        Value(p.Value, depth + 1, from);
    }

    // The kind of object that word opens, or -1.
    static int ObjectWord(std::string_view w) {
        // The whole word has to match, so a property named ObjectCount opens no object.
        return IsWord(w, "object")      ? okObject
               : IsWord(w, "inherited") ? okInherited
               : IsWord(w, "inline")    ? okInline
                                        : -1;
    }

    void ParseObject(TDfmObject& obj, int depth) {
        if (depth > MaxDepth) Fail("Nesting too deep");
        SkipBlanks();
        obj.Line = line_;
        std::string_view word = Word();
        int kind = ObjectWord(word);
        if (kind < 0) Fail("'object' expected");
        obj.Kind = static_cast<TDfmObjectKind>(kind);
        at_ += word.size();
        // The first identifier is the name in "object Button1: TButton" but the class in "object
        // TButton"; only the colon after it tells which.
        std::string first = Ident();
        SkipBlanks();
        if (Peek() == ':') {
            ++at_;
            obj.Name = std::move(first);
            obj.ClassName = Ident();
        } else {
            obj.ClassName = std::move(first);
        }
        obj.ChildPosTight = Peek() == '[';
        SkipBlanks();
        if (Peek() == '[') {
            ++at_;
            obj.ChildPos = Integer();
            Expect(']');
        }
        // Runs until the "end" of this object; the "end" of a nested object is consumed by the
        // call that reads it.
        for (;;) {
            SkipBlanks();
            if (AtEnd()) Fail("'end' expected");
            std::string_view word = Word();
            if (IsWord(word, "end")) {
                at_ += 3;
                return;
            }
            // Properties and nested objects go into separate vectors, so their order relative to
            // each other is not kept. The writer puts all properties of an object before its
            // children.
            if (ObjectWord(word) >= 0) {
                ParseObject(obj.Children.emplace_back(), depth + 1);
            } else {
                if (obj.Properties.empty()) obj.Properties.reserve(8);  // objects mostly have several
                Property(obj.Properties.emplace_back(), depth);
            }
        }
    }

    // at_ is an index into s_, and line_ is the line it stands on, counted from 1. Whoever sets
    // the cursor back across blanks must set the line back as well.
    std::string_view s_;
    const std::string& source_;
    size_t at_ = 0;
    int line_ = 1;
};

}  // namespace

// The tree holds its own copies of names and spellings, so `text` is needed only during the call.
TDfmObject ParseTextForm(std::string_view text, const std::string& source) {
    return TTextParser(text, source).ParseRoot();
}

// ---- the writer ------------------------------------------------------------------------------

namespace {

constexpr size_t LineLength = 64;
constexpr size_t BytesPerLine = 32;

// Walks the tree once and appends to a single buffer. A level stands for two blanks of indent: a
// property sits one level deeper than its object, and the broken lines of its value one deeper
// still.
class TTextWriter {
public:
    explicit TTextWriter(const TDfmLayout& layout) : lb_(layout.LineBreak) {}

    std::string Text(const TDfmObject& obj) {
        Object(obj, 0);
        // Object ends with a line break for nested and outer objects alike, so the last one is
        // taken back here when the layout has none.
        if (!obj.Layout.FinalLineBreak) out_.Unput(lb_.size());
        return out_.Take();
    }

private:
    TOutBuffer out_;
    std::string lb_;

    char* Room(size_t n) { return out_.Room(n); }
    void Put(std::string_view s) { out_.Put(s); }
    void Put(char c) { out_.Put(c); }
    void Int(int64_t v) {
        // The longest 64-bit integer, -9223372036854775808, has 20 characters, so the conversion
        // cannot run out of room.
        char digits[24];
        Put(std::string_view(digits,
                             static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits)));
    }
    void Indent(int level) { std::memset(Room(static_cast<size_t>(level) * 2), ' ', static_cast<size_t>(level) * 2); }
    void NewLine(int level) {
        Put(lb_);
        Indent(level);
    }

    void Object(const TDfmObject& obj, int level) {
        Indent(level);
        Put(obj.Kind == okInherited ? "inherited " : obj.Kind == okInline ? "inline " : "object ");
        if (!obj.Name.empty()) {
            Put(obj.Name);
            Put(": ");
        }
        Put(obj.ClassName);
        if (obj.ChildPos) {
            // Keeps the spacing of the input, "TButton[0]" or "TButton [0]".
            Put(obj.ChildPosTight ? "[" : " [");
            Int(*obj.ChildPos);
            Put(']');
        }
        Put(lb_);
        for (const TDfmProperty& p : obj.Properties) Property(p, level + 1);
        for (const TDfmObject& child : obj.Children) Object(child, level + 1);
        Indent(level);
        Put("end");
        Put(lb_);
    }

    void Property(const TDfmProperty& p, int level) {
        Indent(level);
        Put(p.Name);
        Put(" = ");
        Value(p.Val(), level);
        Put(lb_);
    }

    void Value(const TDfmValue& v, int level) {
        // The original spelling wins over the decoded fields; the formatting below serves values
        // that were made in code.
        if (!v.Spelling.empty()) {
            Put(v.Spelling);
            return;
        }
        switch (v.Kind) {
            case TDfmValue::vkInteger: Int(v.Integer); break;
            case TDfmValue::vkFloat:
                // Without a Text, a currency value is scaled back to the number that is written:
                // 1.25 becomes 12500, then gets its "c". This undoes the division in the parser.
                Put(v.Text.empty() ? FloatToShortestStr(v.FloatType == 'c' ? v.Float * 10000 : v.Float) : v.Text);
                if (v.FloatType) Put(v.FloatType);
                break;
            case TDfmValue::vkIdent: Put(v.Text); break;
            case TDfmValue::vkString:
                // The bytes are passed as unsigned, or those from 128 up would turn into huge
                // codes when widened.
                String(reinterpret_cast<const unsigned char*>(v.Text.data()), v.Text.size(), level + 1);
                break;
            case TDfmValue::vkWideString:
            case TDfmValue::vkUtf8String: {
                // A #n code stands for one UTF-16 unit, so the text is converted first; a
                // character beyond $FFFF comes out as two codes.
                std::u16string units = Utf8ToWide(v.Text);
                String(units.data(), units.size(), level + 1);
                break;
            }
            case TDfmValue::vkSet:
                Put('[');
                for (size_t i = 0; i < v.Elements.size(); ++i) {
                    if (i) Put(", ");
                    Put(v.Elements[i]);
                }
                Put(']');
                break;
            // Each item gets a line of its own, and the ")" follows the last one directly.
            case TDfmValue::vkList:
                Put('(');
                for (const TDfmValue& item : v.Items) {
                    NewLine(level + 1);
                    Value(item, level + 1);
                }
                Put(')');
                break;
            case TDfmValue::vkCollection:
                Put('<');
                // For a property at level 1, "item" and "end" are indented by four blanks and the
                // properties of the item by six.
                for (const TDfmItem& item : v.Collection) {
                    NewLine(level + 1);
                    Put("item");
                    if (item.Order) {
                        Put(" [");
                        Int(*item.Order);
                        Put(']');
                    }
                    Put(lb_);
                    for (const TDfmProperty& p : item.Properties) Property(p, level + 2);
                    Indent(level + 1);
                    Put("end");
                }
                Put('>');
                break;
            case TDfmValue::vkBinary: Binary(v.Text, level + 1); break;
        }
    }

    // Two hex digits a byte, 32 bytes a line.
    void Binary(std::string_view bytes, int level) {
        // Built at compile time. The digits of byte b lie at 2b and 2b + 1: for 0x4F, which is 79,
        // t[158] is '4' and t[159] is 'F'.
        static constexpr auto pairs = [] {
            std::array<char, 512> t{};
            for (int b = 0; b < 256; ++b) {
                t[2 * b] = "0123456789ABCDEF"[b >> 4];
                t[2 * b + 1] = "0123456789ABCDEF"[b & 15];
            }
            return t;
        }();
        Put('{');
        for (size_t i = 0; i < bytes.size(); i += BytesPerLine) {
            NewLine(level);
            // The last line takes what is left: 70 bytes make lines of 32, 32 and 6. No bytes at
            // all give "{}".
            size_t n = std::min(BytesPerLine, bytes.size() - i);
            char* out = Room(2 * n);
            for (size_t k = 0; k < n; ++k)
                std::memcpy(out + 2 * k, &pairs[2 * static_cast<unsigned char>(bytes[i + k])], 2);
        }
        Put('}');
    }

    // Printable runs in quotes, control characters and quotes as #n; after 64
    // characters a " +" continues on the next line. A long string starts on a line
    // of its own. The units are the bytes of a string, or the UTF-16 units of a wide
    // string, whose units outside printable ASCII are written as #n too.
    template <class Unit>
    void String(const Unit* s, size_t n, int level) {
        constexpr bool wide = sizeof(Unit) > 1;
        if (n == 0) {
            Put("''");
            return;
        }
        // Bytes from 128 up in a narrow string stay inside the quotes. Written as #n, a code above
        // 127 would make the parser read the string back as a wide one.
        auto printable = [&](uint32_t c) { return c >= ' ' && c != '\'' && (!wide || c < 127); };
        if (n > LineLength) NewLine(level);
        // k is the index of the first unit on the current line, so i - k counts units and not
        // columns: a code such as #13 counts as one.
        size_t i = 0, k = 0;
        while (i < n) {
            bool lineBreak = false;
            uint32_t c = s[i];
            if (printable(c)) {
                size_t j = i;
                do {
                    ++i;
                } while (i < n && printable(s[i]) && i - k < LineLength);
                // A string of 100 letters is written as 64, then " +", then 36 on the next line.
                if (i - k >= LineLength) lineBreak = true;
                Put('\'');
                char* out = Room(i - j);
                for (size_t x = j; x < i; ++x) *out++ = static_cast<char>(s[x]);
                Put('\'');
            } else {
                Put('#');
                Int(c);
                ++i;
                if (i - k >= LineLength) lineBreak = true;
            }
            // No "+" is written after the last unit, since the parser would expect another piece
            // behind it.
            if (lineBreak && i < n) {
                Put(" +");
                NewLine(level);
                k = i;
            }
        }
    }
};

}  // namespace

// The line breaks of the whole text come from the layout of the outermost object; the layouts of
// nested objects are not looked at.
std::string WriteTextForm(const TDfmObject& object) { return TTextWriter(object.Layout).Text(object); }

// ---- the loader ------------------------------------------------------------------------------

namespace {

// Makes `child` a child of the object it is nested in, as the class library's
// SetParentComponent does.
void SetParentComponent(TComponent* child, TComponent* parent) {
    using namespace vcl;
    // Only matching pairs are joined: a control with a windowed control, a menu item with a menu
    // or another item, an action with an action list. For any other pair nothing happens.
    if (!parent) return;
    if (auto* control = dynamic_cast<TControl*>(child)) {
        if (auto* container = dynamic_cast<TWinControl*>(parent)) control->SetParent(container);
    } else if (auto* item = dynamic_cast<TMenuItem*>(child)) {
        if (auto* menu = dynamic_cast<TMenu*>(parent))
            menu->Items()->Add(item);
        else if (auto* parentItem = dynamic_cast<TMenuItem*>(parent))
            parentItem->Add(item);
    } else if (auto* action = dynamic_cast<TContainedAction*>(child)) {
        if (auto* list = dynamic_cast<TCustomActionList*>(parent)) action->SetActionList(list);
    }
}

// Applies a design to a root in two passes: the first creates components and sets properties while
// collecting references in fixups_, the second sets the references. The design must outlive the
// call to Load, and the instances noted in fixups_ must live until the second pass.
class TLoader {
public:
    TLoader(TComponent& root, const std::string& source) : root_(root), source_(source) {}

    void Load(const TDfmObject& design) {
        // The root enters the loading state before the first property is set and leaves it after
        // the last reference is resolved, so Loaded sees a complete design.
        root_.BeginLoading();
        loaded_.push_back(&root_);
        try {
            if (!design.Name.empty() && design.Name != root_.Name()) NameRoot(design);
            ApplyProperties(root_, design);
            for (const TDfmObject& child : design.Children) ReadChild(child, &root_);
            ResolveReferences();
        } catch (...) {
            // Loaded runs for the components begun so far, then the error goes on to the caller.
            // What has been created or set by then is not undone here.
            for (TComponent* c : loaded_) c->Loaded();  // no component stays in the loading state
            throw;
        }
        // The root comes first, then the components in the order they were created, so parents
        // before their children.
        for (TComponent* c : loaded_) c->Loaded();
    }

private:
    // A reference waiting for its target: the property to set on Instance, the name it is to refer
    // to, and the path and line for the error message.
    struct TFixup {
        TObject* Instance;
        const TPropInfo* Prop;
        std::string Target;
        std::string Where;
        int Line;
    };

    [[noreturn]] void Fail(int line, const std::string& what) const {
        throw EReadError(source_ + "(" + std::to_string(line) + "): " + what);
    }

    void NameRoot(const TDfmObject& design) {
        // Another instance of the same form may hold the name already: number this one.
        std::string name = design.Name;
        TComponent* owner = root_.Owner();
        // With a Form1 already in the owner the root becomes Form1_1, and with that taken as well,
        // Form1_2. A name the root itself holds ends the search too.
        for (int n = 1; owner && owner->FindComponent(name) && owner->FindComponent(name) != &root_; ++n)
            name = design.Name + "_" + std::to_string(n);
        try {
            root_.SetName(name);
        } catch (const Exception& e) {
            Fail(design.Line, e.Message());
        }
    }

    void ReadChild(const TDfmObject& design, TComponent* parent) {
        TComponent* component = nullptr;
        if (design.Kind == okInherited) {
            // An inherited object is not created: it must exist in the root already. It keeps its
            // parent, and only its properties and children are applied.
            component = root_.FindComponent(design.Name);
            if (!component) Fail(design.Line, "Ancestor component " + design.Name + " not found");
        } else {
            const TClassInfo* cls = GetClass(design.ClassName);
            if (!cls) Fail(design.Line, "Class " + design.ClassName + " not found");
            TObject* obj = nullptr;
            try {
                obj = CreateInstance(*cls, &root_);
            } catch (const Exception& e) {
                Fail(design.Line, e.Message());
            }
            // The class is looked up by name, so it may turn out not to be a component. The new
            // object is then deleted here, as nothing else has taken it over.
            component = dynamic_cast<TComponent*>(obj);
            if (!component) {
                delete obj;
                Fail(design.Line, "Class " + design.ClassName + " is not a component");
            }
            // The loading state starts before the name, the parent and the properties are set. The
            // component is listed right after, so that a failure in any of those steps still gives
            // it its Loaded call.
            component->BeginLoading();
            loaded_.push_back(component);
            try {
                component->SetName(design.Name);
            } catch (const Exception& e) {
                Fail(design.Line, e.Message());
            }
            // The parent is set before the properties, so these are applied to a component that is
            // already in its place.
            SetParentComponent(component, parent);
        }
        ApplyProperties(*component, design);
        for (const TDfmObject& child : design.Children) ReadChild(child, component);
    }

    void ApplyProperties(TComponent& component, const TDfmObject& design) {
        // Names the component in error messages; one without a name appears under its class.
        const std::string who = component.Name().empty() ? design.ClassName : component.Name();
        for (const TDfmProperty& p : design.Properties) {
            try {
                ApplyPath(component, p, who);
            } catch (const EReadError&) {
                throw;
            } catch (const Exception& e) {
                Fail(p.Line, "Error reading " + who + "." + p.Name + ": " + e.Message());
            }
        }
    }

    void ApplyPath(TObject& start, const TDfmProperty& p, const std::string& who) {
        TObject* obj = &start;
        std::string_view path = p.Name;
        // Each turn follows one part of a dotted name. For "Font.Name" the first part gives the
        // font object, and Apply then sets "Name" on that object.
        for (size_t dot; (dot = path.find('.')) != std::string_view::npos;) {
            const TPropInfo& head = FindPropInfo(obj, path.substr(0, dot));
            obj = GetObjectProp(obj, head);
            // A part whose object is null ends the path with an error, as there is nothing to set
            // the rest on.
            if (!obj) throw EPropertyError("Unknown property: '" + std::string(path) + "'");
            path.remove_prefix(dot + 1);
        }
        Apply(*obj, path, p.Val(), who + "." + p.Name, p.Line);
    }

    static const char* KindName(const TDfmValue& v) {
        switch (v.Kind) {
            case TDfmValue::vkInteger: return "an integer";
            case TDfmValue::vkFloat: return "a number";
            case TDfmValue::vkString: return "a string";
            case TDfmValue::vkIdent: return "an identifier";
            case TDfmValue::vkSet: return "a set";
            case TDfmValue::vkList: return "a list";
            case TDfmValue::vkCollection: return "a collection";
            case TDfmValue::vkBinary: return "binary data";
            case TDfmValue::vkWideString:
            case TDfmValue::vkUtf8String: return "a wide string";
        }
        return "a value";
    }
    static bool IsString(const TDfmValue& v) {
        return v.Kind == TDfmValue::vkString || v.Kind == TDfmValue::vkWideString || v.Kind == TDfmValue::vkUtf8String;
    }
    [[noreturn]] static void WrongValue(const TDfmValue& v) {
        throw EPropertyConvertError(std::string("Invalid property value: ") + KindName(v));
    }

    // Sets one property whose name has no dots left. The type of the property decides which kinds
    // of value are accepted; a mismatch throws without a position, which ApplyProperties adds.
    void Apply(TObject& obj, std::string_view name, const TDfmValue& v, const std::string& where, int line) {
        // The defined properties of string lists and pictures.
        if (auto* strings = dynamic_cast<TStrings*>(&obj); strings && SameText(name, "Strings")) {
            if (v.Kind != TDfmValue::vkList) WrongValue(v);
            strings->BeginUpdate();
            // The lines of the design replace the present ones; they are not added to them.
            strings->Clear();
            for (const TDfmValue& item : v.Items) {
                if (!IsString(item)) {
                    // The update begun above has to be ended before the error leaves.
                    strings->EndUpdate();
                    WrongValue(item);
                }
                strings->Add(item.Text);
            }
            strings->EndUpdate();
            return;
        }
        if (auto* picture = dynamic_cast<vcl::TPicture*>(&obj); picture && SameText(name, "Data")) {
            if (v.Kind != TDfmValue::vkBinary) WrongValue(v);
            picture->SetData(v.Text);
            return;
        }
        if (auto* graphic = dynamic_cast<vcl::TGraphic*>(&obj); graphic && SameText(name, "Data")) {
            if (v.Kind != TDfmValue::vkBinary) WrongValue(v);
            graphic->ReadData(v.Text);
            return;
        }
        const TPropInfo& prop = FindPropInfo(&obj, name);
        const TTypeInfo& type = prop.PropType();
        switch (prop.Kind()) {
            case tkInteger: {
                // An identifier is accepted too where the type of the property knows a number for
                // it.
                int64_t n = 0;
                if (v.Kind == TDfmValue::vkInteger)
                    n = v.Integer;
                else if (v.Kind != TDfmValue::vkIdent || !IdentToInt(type, v.Text, n))
                    WrongValue(v);
                SetOrdProp(&obj, prop, n);
                return;
            }
            // Takes a string of exactly one byte, or the code as a number. The byte is converted
            // as unsigned, so one of 233 gives 233 and not -23.
            case tkChar:
                if (v.Kind == TDfmValue::vkString && v.Text.size() == 1)
                    SetOrdProp(&obj, prop, static_cast<unsigned char>(v.Text[0]));
                else if (v.Kind == TDfmValue::vkInteger)
                    SetOrdProp(&obj, prop, v.Integer);
                else
                    WrongValue(v);
                return;
            case tkEnumeration: {
                if (v.Kind != TDfmValue::vkIdent) WrongValue(v);
                int64_t n = GetEnumValue(type, v.Text);
                if (n < 0) throw EPropertyConvertError("Invalid property value: " + v.Text);
                SetOrdProp(&obj, prop, n);
                return;
            }
            case tkSet: {
                if (v.Kind != TDfmValue::vkSet) WrongValue(v);
                int64_t bits = 0;
                for (const std::string& e : v.Elements) {
                    int64_t n = type.CompType ? GetEnumValue(*type.CompType, e) : -1;
                    if (n < 0 || n >= 64) throw EPropertyConvertError("Invalid property element: " + e);
                    // The position of an element in its enumeration is its bit: elements 0 and 2
                    // give 1 + 4 = 5. Naming an element twice changes nothing, and the limit of 64
                    // is the width of the number.
                    bits |= int64_t{1} << n;
                }
                SetOrdProp(&obj, prop, bits);
                return;
            }
            case tkFloat:
                if (v.Kind == TDfmValue::vkFloat)
                    SetFloatProp(&obj, prop, v.Float);
                else if (v.Kind == TDfmValue::vkInteger)
                    SetFloatProp(&obj, prop, static_cast<double>(v.Integer));
                else
                    WrongValue(v);
                return;
            case tkString:
                if (!IsString(v)) WrongValue(v);
                SetStrProp(&obj, prop, v.Text);
                return;
            case tkClass:
                if (v.Kind == TDfmValue::vkIdent) {
                    // "nil" is set at once; any other name waits in fixups_, since the component
                    // may not have been created yet.
                    if (SameText(v.Text, "nil"))
                        SetObjectProp(&obj, prop, nullptr);
                    else
                        fixups_.push_back({&obj, &prop, v.Text, where, line});
                    return;
                }
                if (v.Kind == TDfmValue::vkCollection) {
                    ApplyCollection(GetObjectProp(&obj, prop), v, where);
                    return;
                }
                // WrongValue does not return, so control does not run on into the next case.
                WrongValue(v);
            case tkMethod:
                // Handlers are named by methods of the root, whichever component the event belongs
                // to; "nil" clears the event.
                if (v.Kind != TDfmValue::vkIdent) WrongValue(v);
                if (SameText(v.Text, "nil"))
                    SetMethodProp(&obj, prop, TMethod{});
                else
                    BindMethodProp(&obj, prop, &root_, v.Text);
                return;
            default: WrongValue(v);
        }
    }

    void ApplyCollection(TObject* collection, const TDfmValue& v, const std::string& where) {
        // List columns are the one kind of collection supported; a null property fails here as
        // well, as the cast gives null.
        auto* columns = dynamic_cast<vcl::TListColumns*>(collection);
        if (!columns) throw EPropertyConvertError("Invalid property value: a collection");
        // The columns of the design replace those the list has already.
        columns->Clear();
        for (const TDfmItem& item : v.Collection) {
            vcl::TListColumn* column = columns->Add();
            for (const TDfmProperty& p : item.Properties) {
                // Apply takes a single name and would not follow a path, so dotted names are
                // refused for items.
                if (p.Name.find('.') != std::string::npos) throw EPropertyError("Unknown property: '" + p.Name + "'");
                Apply(*column, p.Name, p.Val(), where + "." + p.Name, p.Line);
            }
        }
    }

    void ResolveReferences() {
        for (const TFixup& f : fixups_) {
            // The root can be referred to by its own name; it is compared separately because the
            // search covers the components of the root.
            TComponent* target = SameText(f.Target, root_.Name()) ? &root_ : root_.FindComponent(f.Target);
            if (!target) Fail(f.Line, "Error reading " + f.Where + ": Unresolved reference " + f.Target);
            try {
                SetObjectProp(f.Instance, *f.Prop, target);
            } catch (const Exception& e) {
                Fail(f.Line, "Error reading " + f.Where + ": " + e.Message());
            }
        }
    }

    TComponent& root_;
    const std::string& source_;
    // Plain pointers: the list is there for the Loaded calls and owns nothing.
    std::vector<TComponent*> loaded_;
    std::vector<TFixup> fixups_;
};

}  // namespace

void LoadDesign(const TDfmObject& design, TComponent& root, const std::string& source) {
    TLoader(root, source).Load(design);
}

// The whole text is parsed before the first change to the root, so a syntax error leaves it as it
// was.
void ReadTextForm(std::string_view text, TComponent& root, const std::string& source) {
    LoadDesign(ParseTextForm(text, source), root, source);
}

void ReadFormResource(HMODULE module, TComponent& root, const std::string& name) {
    // A resource of type DFM is preferred to an RCDATA one of the same name. The resource name
    // also serves as the source in error messages.
    const TResourceEntry* entry = FindResource(module, name, "DFM");
    if (!entry) entry = FindResource(module, name, "RCDATA");
    if (!entry) throw EResNotFound::Named(name);
    ReadTextForm(std::string_view(reinterpret_cast<const char*>(entry->Data), entry->Size), root, name);
}

// ---- capturing a live tree -------------------------------------------------------------------

namespace {

// The reverse of the loader: it walks a live tree and keeps the properties that differ from their
// defaults, in the forms that Apply accepts.
class TCapture {
public:
    explicit TCapture(TComponent& root) : root_(root) {}

    TDfmObject Object(TComponent& c) {
        TDfmObject obj;
        obj.Name = c.Name();
        obj.ClassName = c.ClassName();
        Properties(c, "", obj.Properties, 0);
        for (TComponent* child : Children(c)) obj.Children.push_back(Object(*child));
        return obj;
    }

private:
    // The components nested in `c`: for the root first those without a parent
    // component, in ownership order; then, for containers, the controls in child order,
    // the items of a menu and the actions of a list — each only when root owns it.
    std::vector<TComponent*> Children(TComponent& c) {
        using namespace vcl;
        std::vector<TComponent*> out;
        // Parts that something other than the root owns are left to their owner and do not appear
        // in the design.
        auto owned = [&](TComponent* x) { return x && x->Owner() == &root_; };
        // Components that have a parent are passed over here, as they turn up again under that
        // parent and would otherwise be written twice.
        if (&c == &root_) {
            for (int i = 0; i < root_.ComponentCount(); ++i) {
                TComponent* x = root_.Components(i);
                if (auto* control = dynamic_cast<TControl*>(x); control && control->Parent()) continue;
                if (auto* item = dynamic_cast<TMenuItem*>(x); item && item->Parent()) continue;
                if (auto* action = dynamic_cast<TContainedAction*>(x); action && action->ActionList()) continue;
                // Loading would make a control at this level a child of a windowed root, which it
                // is not now, so it is left out.
                if (dynamic_cast<TControl*>(x) && dynamic_cast<TWinControl*>(&c)) continue;  // a loose control
                out.push_back(x);
            }
        }
        if (auto* container = dynamic_cast<TWinControl*>(&c)) {
            for (int i = 0; i < container->ControlCount(); ++i)
                if (owned(container->Controls(i))) out.push_back(container->Controls(i));
        } else if (auto* menu = dynamic_cast<TMenu*>(&c)) {
            for (int i = 0; i < menu->Items()->Count(); ++i)
                if (owned(menu->Items()->Items(i))) out.push_back(menu->Items()->Items(i));
        } else if (auto* item = dynamic_cast<TMenuItem*>(&c)) {
            for (int i = 0; i < item->Count(); ++i)
                if (owned(item->Items(i))) out.push_back(item->Items(i));
        } else if (auto* list = dynamic_cast<TCustomActionList*>(&c)) {
            for (int i = 0; i < list->ActionCount(); ++i)
                if (owned(list->Actions(i))) out.push_back(list->Actions(i));
        }
        return out;
    }

    void Properties(TObject& obj, const std::string& prefix, std::vector<TDfmProperty>& out, int depth) {
        // Ends the descent through objects held as properties, which could otherwise go round in a
        // circle; whatever lies deeper is left out without an error.
        if (depth > 8) return;
        // String lists, pictures and graphics are written under the same special names, Strings
        // and Data, that Apply looks for.
        if (auto* strings = dynamic_cast<TStrings*>(&obj)) {
            if (strings->Count() == 0) return;
            TDfmValue list;
            list.Kind = TDfmValue::vkList;
            for (int i = 0; i < strings->Count(); ++i) list.Items.push_back(TDfmValue::Str(strings->Strings(i)));
            out.push_back({prefix + "Strings", {list}, 0});
            return;
        }
        auto* picture = dynamic_cast<vcl::TPicture*>(&obj);
        auto* graphic = dynamic_cast<vcl::TGraphic*>(&obj);
        if (picture || graphic) {
            if (picture ? picture->Empty() : graphic->Empty()) return;
            TDfmValue data;
            data.Kind = TDfmValue::vkBinary;
            data.Text = picture ? picture->Data() : graphic->WriteData();
            out.push_back({prefix + "Data", {data}, 0});
            return;
        }
        for (const TPropInfo* p : GetPropList(&obj)) {
            if (SameText(p->Name, "Name") && prefix.empty()) continue;  // in the object line
            if (p->Stored && !p->Stored(obj)) continue;
            // Value may add entries to `out` itself, for the properties of a nested object, and
            // then returns nothing.
            std::optional<TDfmValue> v = Value(obj, *p, prefix, out, depth);
            if (v) out.push_back({prefix + p->Name, {*v}, 0});
        }
    }

    std::optional<TDfmValue> Value(TObject& obj, const TPropInfo& p, const std::string& prefix,
                                   std::vector<TDfmProperty>& out, int depth) {
        const TTypeInfo& type = p.PropType();
        switch (p.Kind()) {
            case tkInteger:
            case tkChar:
            case tkEnumeration:
            case tkSet: {
                // A property that cannot be set could not be loaded again, so it is not written.
                if (!p.Writable()) return std::nullopt;
                int64_t n = GetOrdProp(&obj, p);
                // Only a property with a declared default is compared; one without is written
                // whatever its value.
                if (p.Default && *p.Default == n) return std::nullopt;
                if (p.Kind() == tkEnumeration) return TDfmValue::Ident(GetEnumName(type, n));
                if (p.Kind() == tkChar) return TDfmValue::Str(std::string(1, static_cast<char>(n)));
                if (p.Kind() == tkSet) {
                    TDfmValue s;
                    s.Kind = TDfmValue::vkSet;
                    // Turns bits back into names, lowest first: 5 gives the elements 0 and 2. Bits
                    // without a name are dropped.
                    for (size_t i = 0; type.CompType && i < type.CompType->EnumNames.size() && i < 64; ++i)
                        if (n & (int64_t{1} << i)) s.Elements.push_back(type.CompType->EnumNames[i]);
                    return s;
                }
                std::string ident;
                if (IntToIdent(type, n, ident)) return TDfmValue::Ident(ident);
                return TDfmValue::Int(n);
            }
            case tkFloat: {
                if (!p.Writable()) return std::nullopt;
                double d = GetFloatProp(&obj, p);
                // Zero counts as the default of a float, as the empty string does for text below.
                if (d == 0) return std::nullopt;
                return TDfmValue::FloatValue(d);
            }
            case tkString: {
                if (!p.Writable()) return std::nullopt;
                std::string s = GetStrProp(&obj, p);
                if (s.empty()) return std::nullopt;
                return TDfmValue::Str(s);
            }
            case tkClass: {
                TObject* value = GetObjectProp(&obj, p);
                if (!value) return std::nullopt;
                if (auto* component = dynamic_cast<TComponent*>(value)) {
                    // A component is written as a reference by name, never with its contents;
                    // without a name there is nothing to refer to.
                    if (component->Name().empty()) return std::nullopt;
                    return TDfmValue::Ident(component->Name());
                }
                if (auto* columns = dynamic_cast<vcl::TListColumns*>(value)) {
                    if (columns->Count() == 0) return std::nullopt;
                    TDfmValue c;
                    c.Kind = TDfmValue::vkCollection;
                    for (int i = 0; i < columns->Count(); ++i) {
                        TDfmItem item;
                        // The prefix starts afresh, because the names in an item are relative to
                        // that item.
                        Properties(*columns->Items(i), "", item.Properties, depth + 1);
                        c.Collection.push_back(std::move(item));
                    }
                    return c;
                }
                // An object that is no component is flattened into dotted names, such as
                // "Font.Name", in the list of its holder. Nothing is returned, since those entries
                // are in place already.
                Properties(*value, prefix + p.Name + ".", out, depth + 1);
                return std::nullopt;
            }
            case tkMethod: {
                // The handler is looked up by its code among the methods of the root's class,
                // where the loader will search for the name; one not found there is left out.
                std::string name = MethodName(root_.ClassType(), GetMethodProp(&obj, p).Code);
                if (name.empty()) return std::nullopt;
                return TDfmValue::Ident(name);
            }
            default: return std::nullopt;
        }
    }

    TComponent& root_;
};

}  // namespace

TDfmObject CaptureDesign(TComponent& root) { return TCapture(root).Object(root); }

// A captured tree has no spellings, so each value is formatted from its decoded fields, with the
// default layout.
std::string ComponentToText(TComponent& root) { return WriteTextForm(CaptureDesign(root)); }

}  // namespace rtl
