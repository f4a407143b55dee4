/*
 * Turns forms between their binary stream, with or without a resource header in front, and a tree
 * of TDfmObject. Reading is a recursive descent: one cursor moves over the bytes, an object reads
 * its properties and then its child objects, and the first wrong byte ends the parse with an error
 * that names its offset. Writing walks the same tree in the same order and appends to one buffer,
 * choosing the type byte for each value as it goes. The two halves must agree on type bytes, flags
 * and terminators, so a change to one needs its counterpart in the other. Floats also travel as
 * decimal text, chosen so that reading it back gives the same bits.
 */
#include "BinaryForms.h"
#include "FormChars.h"
#include "OutBuffer.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace rtl {

// ReadLongDouble and TextToExtended copy ten raw bytes into and out of a long double. Where that
// type is a plain double or a 128-bit format, the same bytes would mean another number.
static_assert(LDBL_MANT_DIG == 64, "extended floats are the 80-bit x87 format");
// Fixed and the ten-byte copies depend on this; Little puts its value together by shifts and would
// work on either byte order.
static_assert(std::endian::native == std::endian::little, "numbers are read from the stream as they lie");

// The offset counts from the first byte handed to the reader, so it includes a resource header
// when there is one.
EBinaryFormError::EBinaryFormError(const std::string& source, size_t offset, const std::string& what)
    : EReadError(source + "(offset " + std::to_string(offset) + "): " + what), offset_(offset) {}
EBinaryFormError::~EBinaryFormError() = default;

namespace {

// The position of each name is its byte in the stream (vaInt8 is 2, vaCollection is 14), so
// inserting or reordering entries changes the format. vaNull, 0, also serves as the end mark of
// lists and collections.
enum TValueType : unsigned char {
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaUString,
    vaQWord
};

// Child objects, property values, list items and item properties each add one to the same count,
// which bounds the reader's recursion: over-deep input ends in an error instead of using up the
// stack.
constexpr int MaxDepth = 200;  // objects and values nest no deeper
constexpr std::string_view Signature = "TPF0";

// The shortest decimal (up to `most` digits) for which `back` gives x again: in plain
// digits with a point for exponents from -4 to 17 ("0.0001", "1.5", "100.0"), else as
// "1.5E-7"; always with a digit after the point.
template <class T, class Back>
std::string Shortest(T x, int most, Back back) {
    char buf[96];
    // Tries one significant digit, then two, and so on. The comparison is made in type T, so the
    // float nearest 0.1 stops at once with "1e-01", although its exact value has many more digits.
    int p = 1;
    for (; p < most; ++p) {
        std::snprintf(buf, sizeof buf, "%.*Le", p - 1, static_cast<long double>(x));
        if (back(buf) == x) break;
    }
    // Needed when the loop runs out: the buffer then holds most - 1 digits that did not read back,
    // and p equals most. After a break it prints the same text again.
    std::snprintf(buf, sizeof buf, "%.*Le", p - 1, static_cast<long double>(x));
    std::string s = buf;
    size_t e = s.find('e');
    // atoi copes with the sign and the leading zero of the exponent, so "e-07" gives -7.
    int exponent = std::atoi(s.c_str() + e + 1);
    if (exponent >= -4 && exponent < 18) {
        // Of p significant digits, exponent + 1 stand before the point and the rest after it. 1.5
        // has p 2 and exponent 0, giving 1 decimal; 0.0001 has p 1 and exponent -4, giving 4; 100
        // has p 1 and exponent 2, giving -2, which is raised to 1 for "100.0".
        int decimals = std::max(1, p - 1 - exponent);
        std::snprintf(buf, sizeof buf, "%.*Lf", decimals, static_cast<long double>(x));
        return buf;
    }
    std::string mantissa = s.substr(0, e);
    // A single digit is printed without a point, so 2e-07 becomes "2.0E-7".
    if (mantissa.find('.') == std::string::npos) mantissa += ".0";
    return mantissa + "E" + std::to_string(exponent);
}

// A long double takes more than ten bytes of storage; the rest is padding, which the copy leaves
// alone.
long double ReadLongDouble(const unsigned char bytes[10]) {
    long double x = 0;
    std::memcpy(&x, bytes, 10);
    return x;
}

}  // namespace

// Infinity and NaN throw, as they have no decimal spelling here. 21 digits are enough to bring
// back any 64-bit mantissa.
std::string ExtendedToText(const unsigned char bytes[10]) {
    long double x = ReadLongDouble(bytes);
    if (!std::isfinite(x)) throw EConvertError("Invalid float value");
    return Shortest(x, 21, [](const char* s) { return std::strtold(s, nullptr); });
}

// The whole text must be a number: trailing characters, an embedded NUL, "inf" and values that
// overflow to infinity all give false, and then `bytes` is left untouched.
bool TextToExtended(std::string_view text, unsigned char bytes[10]) {
    std::string s(text);
    char* end = nullptr;
    long double x = std::strtold(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(x)) return false;
    std::memcpy(bytes, &x, 10);
    return true;
}

// Looks at the prefix only, so true does not mean the rest will parse. The explicit length 3 keeps
// the NUL in the comparison; input shorter than a prefix just compares unequal.
bool IsBinaryForm(std::string_view bytes) {
    return bytes.substr(0, 4) == Signature || bytes.substr(0, 3) == std::string_view("\xFF\x0A\x00", 3);
}

// ---- the reader ----------------------------------------------------------------------------

namespace {

// A single-use cursor over the input. It keeps a view of the bytes and a reference to the source
// name, so both must outlive it. Errors are thrown, never skipped over, and the partly built tree
// is dropped with them.
class TBinaryReader {
public:
    TBinaryReader(std::string_view bytes, const std::string& source) : s_(bytes), source_(source) {}

    TDfmObject Read() {
        size_t end = s_.size();
        // Without a header the stream starts at offset 0 and must reach exactly to the end of the
        // input.
        if (s_.substr(0, 1) == "\xFF") {
            // The resource header: FF 0A 00, the name, the flags, the size of the stream.
            at_ = 1;
            if (Word() != 0x000A) Fail(1, "Not a form resource");
            // The resource name is either FF with a 16-bit number or text ended by a NUL. Its
            // value is not used, and neither are the flags after it.
            if (Peek() == 0xFF) {
                ++at_;
                Word();
            } else {
                size_t nul = s_.find('\0', at_);
                if (nul == std::string_view::npos) Fail(at_, "Unterminated resource name");
                at_ = nul + 1;
            }
            Word();
            size_t sizeAt = at_;
            uint32_t size = DWord();
            // Compared with the bytes that are left rather than by adding to at_, so a huge size
            // cannot wrap around.
            if (size > s_.size() - at_) Fail(sizeAt, "Resource size beyond the end of the file");
            end = at_ + size;
        }
        // Cuts the view at the end of the resource: reads cannot run past it, and bytes that
        // follow it in the file are ignored. The start stays, so offsets still count from the
        // beginning of the file.
        s_ = s_.substr(0, end);
        if (s_.substr(at_, 4) != Signature) Fail(at_, "Invalid stream format");
        at_ += 4;
        TDfmObject obj;
        Object(obj, 0);
        if (at_ != s_.size()) Fail(at_, "End of stream expected");
        return obj;
    }

private:
    [[noreturn]] void Fail(size_t at, const std::string& what) const { throw EBinaryFormError(source_, at, what); }

    // Relies on at_ never passing s_.size(), which keeps the subtraction from wrapping. The error
    // is placed at the end of the input, where the bytes ran out.
    void Need(size_t n) const {
        if (n > s_.size() - at_) Fail(s_.size(), "Unexpected end of stream");
    }
    unsigned char Peek() const {
        Need(1);
        return static_cast<unsigned char>(s_[at_]);
    }
    unsigned char Byte() {
        unsigned char b = Peek();
        ++at_;
        return b;
    }
    // Least significant byte first: 10 27 gives 0x2710, which is 10000. The result is unsigned;
    // signed values go through Fixed or a cast.
    uint64_t Little(size_t n) {
        Need(n);
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t{static_cast<unsigned char>(s_[at_ + i])} << (8 * i);
        at_ += n;
        return v;
    }
    template <class T>
    T Fixed() {  // an integer of sizeof(T) bytes
        // T's own sign survives: FF FF read as int16_t is -1, where Little(2) would give 65535.
        // The copy also works at any alignment.
        Need(sizeof(T));
        T v;
        std::memcpy(&v, s_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    uint16_t Word() { return static_cast<uint16_t>(Little(2)); }
    uint32_t DWord() { return static_cast<uint32_t>(Little(4)); }
    // The result is a view into the input, so callers that keep the text copy it into a string.
    std::string_view Bytes(size_t n) {
        Need(n);
        std::string_view r = s_.substr(at_, n);
        at_ += n;
        return r;
    }
    std::string_view ShortString() { return Bytes(Byte()); }

    // A name as the text form can spell it: identifiers (ASCII letters, digits and '_')
    // joined by dots; a property name that is no word the text form keeps for itself
    // ("end", "object", ...).
    std::string Name(const char* what, bool dotted, bool property = false) {
        // Taken before the length byte, so an error points at the start of the name.
        size_t at = at_;
        std::string_view s = ShortString();
        auto is = [](char c, unsigned char cls) { return (FormChars.Class[static_cast<unsigned char>(c)] & cls) != 0; };
        // `all` is narrowed with AND and `any` widened with OR, so one pass answers both
        // questions. For an empty name `all` would stay 0xFF, which is why emptiness is tested
        // separately.
        unsigned char all = 0xFF, any = 0;  // the classes every character has, and any has
        for (char c : s) {
            unsigned char cls = FormChars.Class[static_cast<unsigned char>(c)];
            all &= cls;
            any |= cls;
        }
        const bool dots = any & ccDot;
        // For dotted names the loop below then looks at the character after each dot, so "Font."
        // and "Font..Name" fail while "Font.Name" passes.
        bool ok = !s.empty() && is(s[0], ccAlpha) && (all & ccName) && (dotted || !dots);
        // every dot between two identifiers
        for (size_t dot = dots && ok ? s.find('.') : std::string_view::npos; ok && dot != std::string_view::npos;
             dot = s.find('.', dot + 1))
            ok = dot + 1 < s.size() && is(s[dot + 1], ccAlpha);
        if (ok && property) {
            // Only the part before the first dot can clash with a reserved word: "End.X" is
            // refused, "Font.End" is accepted.
            std::string_view head = dots ? s.substr(0, s.find('.')) : s;
            // Setting bit 0x20 makes ASCII capitals small, and only a letter can become a letter
            // this way, so the comparison ignores case.
            auto word = [&](std::string_view lower) {
                if (head.size() != lower.size()) return false;
                for (size_t i = 0; i < head.size(); ++i)
                    if ((static_cast<unsigned char>(head[i]) | 0x20) != static_cast<unsigned char>(lower[i]))
                        return false;
                return true;
            };
            if (word("end") || word("object") || word("inherited") || word("inline")) ok = false;
        }
        if (!ok) Fail(at, std::string("Invalid ") + what);
        return std::string(s);
    }

    // Takes the value's bytes only when the type is an integer type. Otherwise nothing more is
    // consumed, so the caller can go on to try other meanings of the type byte.
    std::optional<int64_t> IntegerOf(unsigned char type) {
        switch (type) {
            case vaInt8: return static_cast<int8_t>(Byte());
            case vaInt16: return Fixed<int16_t>();
            case vaInt32: return Fixed<int32_t>();
            case vaInt64: return Fixed<int64_t>();
            case vaQWord: {
                size_t at = at_;
                uint64_t v = Little(8);
                // The tree stores signed 64-bit integers, so an unsigned value above their maximum
                // is an error instead of turning negative.
                if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) Fail(at, "Integer out of range");
                return static_cast<int64_t>(v);
            }
            default: return std::nullopt;
        }
    }
    int64_t Integer() {
        size_t at = at_;
        std::optional<int64_t> v = IntegerOf(Byte());
        if (!v) Fail(at, "Integer expected");
        return *v;
    }

    void Object(TDfmObject& obj, int depth) {
        if (depth > MaxDepth) Fail(at_, "Nesting too deep");
        size_t at = at_;
        unsigned char b = Peek();
        // The flag byte is optional and known by its high four bits; any other byte is already the
        // length of the class name and stays unread. F1 is inherited, F4 inline, and bit 2
        // announces a child position, so F6 is inline with a position. Inherited and inline
        // together (F5) are refused.
        if ((b & 0xF0) == 0xF0) {
            ++at_;
            if (b & 8) Fail(at, "Invalid object flags");
            if (b & 1) obj.Kind = okInherited;
            if (b & 4) {
                if (b & 1) Fail(at, "Invalid object flags");
                obj.Kind = okInline;
            }
            if (b & 2) obj.ChildPos = Integer();
        }
        if (Peek() == 0) Fail(at_, "Class name expected");
        obj.ClassName = Name("class name", false);
        // A zero length means an unnamed object, so Name stays empty; the class name has no such
        // option.
        if (Peek() == 0)
            ++at_;
        else
            obj.Name = Name("object name", false);
        // A property name has at least one character, so a zero where its length would stand ends
        // the properties. The references from emplace_back stay valid during the recursion, which
        // appends only to vectors inside the new element.
        if (Peek() != 0) obj.Properties.reserve(8);  // objects mostly have several
        while (Peek() != 0) Property(obj.Properties.emplace_back(), depth);
        // Passes the zero that ends the properties. The children have their own zero, so an object
        // with neither closes with two zero bytes.
        ++at_;
        while (Peek() != 0) Object(obj.Children.emplace_back(), depth + 1);
        ++at_;
    }

    void Property(TDfmProperty& p, int depth) {
        p.Name = Name("property name", true, true);
        Value(p.Value, depth + 1);
    }

    void Value(TDfmValue& v, int depth) {
        if (depth > MaxDepth) Fail(at_, "Nesting too deep");
        size_t at = at_;
        unsigned char type = Byte();
        // Whatever its width in the stream, an integer is kept only by value; the writer picks a
        // width again.
        if (std::optional<int64_t> n = IntegerOf(type)) {
            v.Kind = TDfmValue::vkInteger;
            v.Integer = *n;
            return;
        }
        switch (type) {
            case vaList:
                // Items carry no count. A zero in place of an item's type byte ends the list.
                v.Kind = TDfmValue::vkList;
                while (Peek() != vaNull) Value(v.Items.emplace_back(), depth + 1);
                ++at_;
                break;
            case vaExtended: {
                Need(10);
                unsigned char raw[10];
                std::memcpy(raw, s_.data() + at_, 10);
                at_ += 10;
                v.Kind = TDfmValue::vkFloat;
                // The conversion error knows no position, so it is turned into a form error at the
                // value's type byte.
                try {
                    v.Text = ExtendedToText(raw);
                } catch (const EConvertError& e) {
                    Fail(at, e.Message());
                }
                // Text keeps the full 64-bit mantissa, while Float is rounded to double. The
                // writer prefers Text for that reason.
                v.Float = static_cast<double>(ReadLongDouble(raw));
                break;
            }
            case vaSingle: {
                uint32_t bits = DWord();
                float f;
                std::memcpy(&f, &bits, 4);
                if (!std::isfinite(f)) Fail(at, "Invalid float value");
                v.Kind = TDfmValue::vkFloat;
                v.FloatType = 's';
                v.Float = f;
                // Nine digits bring back any float. Reading back with strtof rather than strtod is
                // what lets short texts match.
                v.Text = Shortest(f, 9, [](const char* s) { return std::strtof(s, nullptr); });
                break;
            }
            case vaDate: {
                uint64_t bits = Little(8);
                double d;
                std::memcpy(&d, &bits, 8);
                if (!std::isfinite(d)) Fail(at, "Invalid float value");
                v.Kind = TDfmValue::vkFloat;
                v.FloatType = 'd';
                v.Float = d;
                v.Text = Shortest(d, 17, [](const char* s) { return std::strtod(s, nullptr); });
                break;
            }
            case vaCurrency: {
                // Stored as the value times 10000, and so written.
                auto raw = static_cast<int64_t>(Little(8));
                // 12.5 lies in the stream as 125000: Float becomes 12.5, but Text holds "125000",
                // the scaled number that the writer expects in it.
                v.Kind = TDfmValue::vkFloat;
                v.FloatType = 'c';
                v.Float = static_cast<double>(raw) / 10000;
                v.Text = IntToStr(raw);
                break;
            }
            case vaString:
                v.Kind = TDfmValue::vkString;
                v.Text = std::string(ShortString());
                break;
            case vaLString:
            case vaUTF8String:
                // Both types have a four-byte length. The plain one becomes the same kind as
                // vaString, so a text of up to 255 bytes is written back in the short form.
                v.Kind = type == vaLString ? TDfmValue::vkString : TDfmValue::vkUtf8String;
                v.Text = std::string(Bytes(DWord()));
                break;
            case vaWString:
            case vaUString: {
                uint64_t n = DWord();
                // The count is in 16-bit units, so 3 units take 6 bytes. It is checked before the
                // string is allocated.
                Need(n * 2);
                std::u16string units(n, u'\0');
                for (uint64_t i = 0; i < n; ++i) units[i] = static_cast<char16_t>(Word());
                v.Kind = TDfmValue::vkWideString;
                v.Text = WideToUtf8(units);
                break;
            }
            case vaIdent:
                v.Kind = TDfmValue::vkIdent;
                v.Text = Name("identifier", true);
                break;
            case vaFalse:
            case vaTrue:
            case vaNil:
                v.Kind = TDfmValue::vkIdent;
                // These types have no data after the type byte; the word stands in for them, and
                // the writer turns it back into the single byte.
                v.Text = type == vaFalse ? "False" : type == vaTrue ? "True" : "nil";
                break;
            case vaBinary:
                v.Kind = TDfmValue::vkBinary;
                v.Text = std::string(Bytes(DWord()));
                break;
            case vaSet:
                v.Kind = TDfmValue::vkSet;
                while (Peek() != 0) v.Elements.push_back(Name("set element", false));
                ++at_;
                break;
            case vaCollection:
                v.Kind = TDfmValue::vkCollection;
                // Each item is an optional integer, its order, then vaList, properties and a zero.
                // 0E 02 05 01 00 00 is a collection with one item of order 5 and no properties:
                // the first zero ends the item, the second the collection.
                while (Peek() != vaNull) {
                    TDfmItem& item = v.Collection.emplace_back();
                    size_t itemAt = at_;
                    unsigned char t = Byte();
                    if (t != vaList) {
                        std::optional<int64_t> order = IntegerOf(t);
                        if (!order) Fail(itemAt, "Collection item expected");
                        item.Order = *order;
                        itemAt = at_;
                        if (Byte() != vaList) Fail(itemAt, "Collection item expected");
                    }
                    while (Peek() != vaNull) Property(item.Properties.emplace_back(), depth + 1);
                    ++at_;
                }
                ++at_;
                break;
            // vaNull lands here too: it can end a list but cannot be the value of a property.
            default: Fail(at, "Invalid property type " + std::to_string(type));
        }
    }

    std::string_view s_;
    const std::string& source_;
    size_t at_ = 0;
};

// ---- the writer ----------------------------------------------------------------------------

class TBinaryWriter {
public:
    std::string Stream(const TDfmObject& design) {
        Put(Signature);
        Object(design);
        return out_.Take();
    }

private:
    TOutBuffer out_;
    char* Room(size_t n) { return out_.Room(n); }
    void Put(std::string_view s) { out_.Put(s); }
    void Put(char c) { out_.Put(c); }

    void Object(const TDfmObject& obj) {
        // The same bits that the reader tests. A position of 0 is still written, because the test
        // asks whether there is one, not for its value. An inherited object at position 3 starts
        // with F3 02 03.
        unsigned char flags =
            (obj.Kind == okInherited ? 1 : 0) | (obj.ChildPos ? 2 : 0) | (obj.Kind == okInline ? 4 : 0);
        if (flags) {
            Put(static_cast<char>(0xF0 | flags));
            if (obj.ChildPos) Integer(*obj.ChildPos);
        }
        ShortString(obj.ClassName, "class name");
        // An empty name comes out as a single zero byte, the reader's mark for an unnamed object.
        ShortString(obj.Name, "object name");
        for (const TDfmProperty& p : obj.Properties) Property(p);
        Put('\0');
        for (const TDfmObject& child : obj.Children) Object(child);
        Put('\0');
    }

    // Negative numbers arrive as two's complement, and the low n bytes are enough to restore them:
    // -2 in one byte is FE.
    void Little(uint64_t v, size_t n) {
        char* out = Room(n);
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void ShortString(const std::string& s, const char* what) {
        // The length has one byte, so a longer text would be cut to a wrong count and put the
        // reader out of step. The message quotes only the first 64 bytes.
        if (s.size() > 255)
            throw EWriteError(std::string("A ") + what + " of more than 255 bytes: " + s.substr(0, 64) + "...");
        Put(static_cast<char>(s.size()));
        Put(s);
    }
    void LongBytes(const std::string& s) {
        if (s.size() > std::numeric_limits<uint32_t>::max()) throw EWriteError("Value too large");
        Little(s.size(), 4);
        Put(s);
    }
    // Takes the narrowest signed type that holds the value: -128 is 02 80, while 200 no longer
    // fits one signed byte and becomes 03 C8 00.
    void Integer(int64_t v) {
        if (v >= -128 && v <= 127) {
            Put(static_cast<char>(vaInt8));
            Little(static_cast<uint64_t>(v), 1);
        } else if (v >= -32768 && v <= 32767) {
            Put(static_cast<char>(vaInt16));
            Little(static_cast<uint64_t>(v), 2);
        } else if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
            Put(static_cast<char>(vaInt32));
            Little(static_cast<uint64_t>(v), 4);
        } else {
            Put(static_cast<char>(vaInt64));
            Little(static_cast<uint64_t>(v), 8);
        }
    }
    void Property(const TDfmProperty& p) {
        // An empty name would be a lone zero byte, which reads as the end of the properties.
        if (p.Name.empty()) throw EWriteError("A property without a name");
        ShortString(p.Name, "property name");
        Value(p.Val());
    }

    void Float(const TDfmValue& v) {
        std::string text = v.Text;
        // Text wins when present; Float is used only without it. 17 digits bring back any double.
        // Currency text is scaled, so a Float of 12.5 becomes "125000" here.
        if (text.empty()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g", v.FloatType == 'c' ? v.Float * 10000 : v.Float);
            text = buf;
        }
        char* end = nullptr;
        // Sees `end` by reference, so it may be called only after the conversion has set it.
        // Characters left over, as in "1.5x", make the text bad.
        auto bad = [&]() { return text.empty() || end != text.c_str() + text.size(); };
        switch (v.FloatType) {
            case 's': {
                // Converted straight to float, so the decimal is rounded once, not first to double
                // and then again. A number too large becomes infinity and is refused.
                float f = std::strtof(text.c_str(), &end);
                if (bad() || !std::isfinite(f)) throw EWriteError("Invalid float value: " + text);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                Put(static_cast<char>(vaSingle));
                Little(bits, 4);
                return;
            }
            case 'd': {
                double d = std::strtod(text.c_str(), &end);
                if (bad() || !std::isfinite(d)) throw EWriteError("Invalid float value: " + text);
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                Put(static_cast<char>(vaDate));
                Little(bits, 8);
                return;
            }
            case 'c': {
                long double x = std::strtold(text.c_str(), &end);
                // The bound lies just under the int64_t maximum of about 9.22e18, so llroundl
                // cannot overflow. Written as a negated "less than", the test also refuses NaN. A
                // fraction in the scaled text is rounded to the nearest whole number.
                if (bad() || !(std::fabs(x) < 9.2e18L)) throw EWriteError("Invalid currency value: " + text);
                Put(static_cast<char>(vaCurrency));
                Little(static_cast<uint64_t>(std::llroundl(x)), 8);
                return;
            }
            default: {
                unsigned char raw[10];
                if (!TextToExtended(text, raw)) throw EWriteError("Invalid float value: " + text);
                Put(static_cast<char>(vaExtended));
                Put(std::string_view(reinterpret_cast<const char*>(raw), 10));
            }
        }
    }

    void Value(const TDfmValue& v) {
        switch (v.Kind) {
            case TDfmValue::vkInteger: Integer(v.Integer); break;
            case TDfmValue::vkFloat: Float(v); break;
            case TDfmValue::vkString:
                if (v.Text.size() > 255) {
                    Put(static_cast<char>(vaLString));
                    LongBytes(v.Text);
                } else {
                    Put(static_cast<char>(vaString));
                    ShortString(v.Text, "string");
                }
                break;
            case TDfmValue::vkWideString: {
                // The length written is the number of UTF-16 units, not of UTF-8 bytes or
                // characters; a character outside the basic plane counts as two. Each unit goes
                // out low byte first.
                std::u16string units = Utf8ToWide(v.Text);
                Put(static_cast<char>(vaWString));
                Little(units.size(), 4);
                char* out = Room(2 * units.size());
                for (char16_t u : units) {
                    *out++ = static_cast<char>(u & 0xFF);
                    *out++ = static_cast<char>(u >> 8);
                }
                break;
            }
            case TDfmValue::vkUtf8String:
                Put(static_cast<char>(vaUTF8String));
                LongBytes(v.Text);
                break;
            case TDfmValue::vkIdent:
                if (SameText(v.Text, "True")) {
                    Put(static_cast<char>(vaTrue));
                } else if (SameText(v.Text, "False")) {
                    Put(static_cast<char>(vaFalse));
                } else if (SameText(v.Text, "nil")) {
                    Put(static_cast<char>(vaNil));
                } else {
                    Put(static_cast<char>(vaIdent));
                    ShortString(v.Text, "identifier");
                }
                break;
            case TDfmValue::vkSet:
                Put(static_cast<char>(vaSet));
                for (const std::string& e : v.Elements) {
                    // Its zero length would be taken for the end of the set, and the remaining
                    // elements for the data that follows.
                    if (e.empty()) throw EWriteError("An empty set element");
                    ShortString(e, "set element");
                }
                Put('\0');
                break;
            case TDfmValue::vkList:
                Put(static_cast<char>(vaList));
                for (const TDfmValue& item : v.Items) Value(item);
                Put('\0');
                break;
            case TDfmValue::vkCollection:
                Put(static_cast<char>(vaCollection));
                for (const TDfmItem& item : v.Collection) {
                    // Written only when the item has an order, since the reader tells the two
                    // layouts apart by the first type byte.
                    if (item.Order) Integer(*item.Order);
                    Put(static_cast<char>(vaList));
                    for (const TDfmProperty& p : item.Properties) Property(p);
                    Put('\0');
                }
                Put('\0');
                break;
            case TDfmValue::vkBinary:
                Put(static_cast<char>(vaBinary));
                LongBytes(v.Text);
                break;
        }
    }
};

}  // namespace

TDfmObject ParseBinaryForm(std::string_view bytes, const std::string& source) {
    return TBinaryReader(bytes, source).Read();
}

std::string WriteBinaryStream(const TDfmObject& design) { return TBinaryWriter().Stream(design); }

std::string WriteBinaryForm(const TDfmObject& design) {
    // The stream is built first because its length belongs in the header before it.
    std::string stream = WriteBinaryStream(design);
    std::string out("\xFF\x0A\x00", 3);
    out += UpperCase(design.ClassName);
    // The NUL that ends the resource name is added as a character; appended as a C string it would
    // add nothing.
    out += '\0';
    out += "\x30\x10";
    // Four bytes, lowest first: a stream of 300 bytes gives 2C 01 00 00. The count leaves out the
    // header itself.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((stream.size() >> (8 * i)) & 0xFF);
    return out + stream;
}

TDfmObject ParseFormFile(std::string_view bytes, const std::string& source) {
    // Anything without a binary prefix goes to the text parser, so input that is neither form gets
    // its error from there.
    return IsBinaryForm(bytes) ? ParseBinaryForm(bytes, source) : ParseTextForm(bytes, source);
}

}  // namespace rtl
