// Format and the number conversions of SysUtils.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <vector>

#include "platform/SysUtils.h"

using rtl::TVarRec;

namespace {

// What may be passed, and that a truth value may not.
static_assert(std::is_convertible_v<int, TVarRec>);
static_assert(std::is_convertible_v<int64_t, TVarRec>);
static_assert(std::is_convertible_v<double, TVarRec>);
static_assert(std::is_convertible_v<std::string, TVarRec>);
static_assert(std::is_convertible_v<const char*, TVarRec>);
static_assert(std::is_convertible_v<char, TVarRec>);
static_assert(std::is_convertible_v<void*, TVarRec>);
// A bool turns into an int by itself, so it would print as 0 or 1 unless TVarRec rules it out.
// Testing for construction covers explicit conversion as well.
static_assert(!std::is_constructible_v<TVarRec, bool>);

// A text spelled as a test's name: letters and digits stay, the format's other
// characters are named ("%-5d" is PctMinus5d), bytes above 127 in hex.
std::string Spelled(std::string_view text) {
    // GoogleTest wants names of letters, digits and underscores. A format character without an
    // entry still works, but shows up in hex.
    static const std::pair<char, const char*> names[] = {
        {'%', "Pct"},    {'-', "Minus"}, {'+', "Plus"},  {'.', "Dot"},   {'*', "Star"}, {':', "Colon"},
        {' ', "_"},      {'|', "Bar"},   {'[', "Open"},  {']', "Close"}, {'=', "Eq"},   {'&', "Amp"},
        {'$', "Dollar"}, {',', "Comma"}, {'(', "Paren"}, {')', "Thesis"}};
    std::string out;
    for (char c : text) {
        // The cast is needed because isalnum is undefined for negative values, and bytes above 127
        // are negative where char is signed.
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += c;
            continue;
        }
        auto named = std::find_if(std::begin(names), std::end(names), [c](const auto& n) { return n.first == c; });
        if (named != std::end(names)) {
            out += named->second;
        } else {
            // Room for "x", two digits and the NUL: the byte 0xB6 becomes "xB6".
            char hex[4];
            std::snprintf(hex, sizeof hex, "x%02X", static_cast<unsigned char>(c));
            out += hex;
        }
    }
    // A test name may not be empty.
    return out.empty() ? "Empty" : out;
}

// One call of Format and its exact result. The braces around the arguments build a TVarRec from
// each of them, and its C++ type decides the kind: {1} is an integer and {1.0} a float.
struct FormatCase {
    const char* format;
    std::vector<TVarRec> args;
    const char* expected;
};

// GoogleTest finds this by its name and argument type and uses it to show the case, which would
// otherwise appear as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << '"' << c.format << "\" -> \"" << c.expected << '"'; }

class FormatTest : public testing::TestWithParam<FormatCase> {};

// "%d" with the result "-42" becomes Pctd_Minus42. Names must be unique within a suite, so two
// cases there with the same format and the same result would clash.
std::string FormatName(const testing::TestParamInfo<FormatCase>& info) {
    return Spelled(info.param.format) + "_" + Spelled(info.param.expected);
}

TEST_P(FormatTest, Formats) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(rtl::Format(c.format, c.args), c.expected);
}

// Lives for the whole run, as do the cases that take it as an argument.
const std::string kName = "ActionConfig";
// Typed as a string pointer on purpose. A bare nullptr would be taken as a pointer argument, as
// the "%p" case below does.
const char* kNullText = nullptr;

// Precision adds zeros and width adds blanks: "%8.3d" turns 7 into 007 and then puts five blanks
// before it. "%05d" pads with blanks, for the zero is just part of the width. A star takes its
// number from the arguments, before the value. A negative number under %u or %x keeps the size of
// its type, so an int -1 gives 8 hex digits and an int64_t 16.
INSTANTIATE_TEST_SUITE_P(
    Integers, FormatTest,
    testing::Values(FormatCase{"%d", {42}, "42"}, FormatCase{"%d", {-42}, "-42"},
                    FormatCase{"%d", {INT_MIN}, "-2147483648"}, FormatCase{"%d", {INT64_MIN}, "-9223372036854775808"},
                    FormatCase{"%d", {int64_t{12345678901}}, "12345678901"},
                    FormatCase{"%d", {4000000000u}, "4000000000"}, FormatCase{"%5d|%-5d|", {12, 12}, "   12|12   |"},
                    FormatCase{"%.5d", {-12}, "-00012"}, FormatCase{"%8.3d|", {7}, "     007|"},
                    FormatCase{"%*d", {6, 12}, "    12"}, FormatCase{"%-*d|", {4, 1}, "1   |"},
                    FormatCase{"%05d", {5}, "    5"}, FormatCase{"%u", {-1}, "4294967295"},
                    FormatCase{"%u", {int64_t{-1}}, "18446744073709551615"}, FormatCase{"%x", {255}, "FF"},
                    FormatCase{"%.4x", {255}, "00FF"}, FormatCase{"%x", {-1}, "FFFFFFFF"},
                    FormatCase{"%x", {int64_t{-1}}, "FFFFFFFFFFFFFFFF"}, FormatCase{"%X|%D", {171, 3}, "AB|3"},
                    FormatCase{"%s=%d", {kName, 32833}, "ActionConfig=32833"},
                    FormatCase{"SourceBreakPoint &%d", {9}, "SourceBreakPoint &9"}),
    FormatName);

// An index also sets where counting goes on: in "%1:s %0:s %s" the last one follows argument 0 and
// so takes argument 1, giving "b a b". In "%*:s%s" the index itself is argument 0, with the value
// 1. Precision cuts a text before width pads it. Bytes above 127 pass through unchanged; the
// expected literal is split before "Enabled" because its E would otherwise be read as another
// digit of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormatTest,
    testing::Values(FormatCase{"%sMenuItem", {kName}, "ActionConfigMenuItem"},
                    FormatCase{"[%s]", {"literal"}, "[literal]"}, FormatCase{"[%s]", {'z'}, "[z]"},
                    FormatCase{"[%s]", {kNullText}, "[]"}, FormatCase{"%5s|%-5s|", {"ab", "ab"}, "   ab|ab   |"},
                    FormatCase{"%.2s|%5.2s|", {"abcdef", "abcdef"}, "ab|   ab|"},
                    FormatCase{"%1:s %0:s %s", {"a", "b", "c"}, "b a b"}, FormatCase{"%*:s%s", {1, "a", "b"}, "ab"},
                    FormatCase{"%s %%d 100%%", {"x"}, "x %d 100%"}, FormatCase{"no specifiers", {}, "no specifiers"},
                    FormatCase{"%S", {"upper type letter"}, "upper type letter"},
                    FormatCase{"\xb6\xd4\xcf\xf3\xb5\xc4%s\xca\xf4\xd0\xd4",
                               {"Enabled"},
                               "\xb6\xd4\xcf\xf3\xb5\xc4"
                               "Enabled\xca\xf4\xd0\xd4"}),
    FormatName);

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, and a result of zero loses its
// minus sign. For %e the precision counts all significant digits: "%.3e" of 1234.5 is 1.23E+003.
// %g keeps 15 digits by default, which is why 0.1 + 0.2 shows as 0.3, and it changes to an
// exponent when the integer part has more digits than the precision, so "%.3g" of 1234.5 is
// 1.23E3, or when the value is as small as 1E-5.
INSTANTIATE_TEST_SUITE_P(
    Floats, FormatTest,
    testing::Values(FormatCase{"%f", {1234.5}, "1234.50"}, FormatCase{"%.0f", {2.5}, "3"},
                    FormatCase{"%.0f", {-2.5}, "-3"}, FormatCase{"%.2f", {0.125}, "0.13"},
                    FormatCase{"%.2f", {0.15}, "0.15"}, FormatCase{"%.2f", {-0.001}, "0.00"},
                    FormatCase{"%.1f", {9.96}, "10.0"}, FormatCase{"%.3f", {1e-10}, "0.000"},
                    FormatCase{"%8.3f|", {3.14159}, "   3.142|"}, FormatCase{"%-*.*f|", {9, 3, 1.5}, "1.500    |"},
                    FormatCase{"%f", {1.5f}, "1.50"}, FormatCase{"%e", {1234.5}, "1.23450000000000E+003"},
                    FormatCase{"%.3e", {1234.5}, "1.23E+003"}, FormatCase{"%.3e", {9.999}, "1.00E+001"},
                    FormatCase{"%e", {0.0}, "0.00000000000000E+000"}, FormatCase{"%.2e", {-1.5e-300}, "-1.5E-300"},
                    FormatCase{"%g", {1e20}, "1E20"}, FormatCase{"%g", {1.5e-7}, "1.5E-7"},
                    FormatCase{"%g", {0.1}, "0.1"}, FormatCase{"%g", {100.0}, "100"}, FormatCase{"%g", {0.0}, "0"},
                    FormatCase{"%g", {-0.5}, "-0.5"}, FormatCase{"%g", {1e15}, "1E15"},
                    FormatCase{"%g", {123456789012345.0}, "123456789012345"}, FormatCase{"%g", {1e-4}, "0.0001"},
                    FormatCase{"%g", {1e-5}, "1E-5"}, FormatCase{"%g", {9.9999e-6}, "9.9999E-6"},
                    FormatCase{"%g", {1.0 / 3}, "0.333333333333333"}, FormatCase{"%g", {0.1 + 0.2}, "0.3"},
                    FormatCase{"%.3g", {1234.5}, "1.23E3"}, FormatCase{"%.3g", {0.0012345}, "0.00123"},
                    FormatCase{"%n", {1234567.891}, "1,234,567.89"}, FormatCase{"%.0n", {-1234567.891}, "-1,234,568"},
                    FormatCase{"%n", {999.999}, "1,000.00"}, FormatCase{"%n", {12.0}, "12.00"},
                    FormatCase{"%m", {1234.5}, "$1,234.50"}, FormatCase{"%m", {-1234.5}, "($1,234.50)"}),
    FormatName);

// Pointers are filled up with zeros to 16 hex digits, the width of a 64-bit address, and null is
// no exception.
INSTANTIATE_TEST_SUITE_P(Pointers, FormatTest,
                         testing::Values(FormatCase{"%p", {reinterpret_cast<void*>(0x1234)}, "0000000000001234"},
                                         FormatCase{"%p", {nullptr}, "0000000000000000"}),
                         FormatName);

// Has no expected text, since the message follows from the format alone.
struct BadFormat {
    const char* format;
    std::vector<TVarRec> args;
};

// The format and the kinds of the arguments given to it: "%d" with a string.
std::string ArgumentKinds(const BadFormat& c) {
    // Indexed by VType, so the order must match the numbering of TVarRec's type constants. A new
    // kind of argument needs its name at the same place here.
    static const char* const kinds[] = {"Integer", "Int64", "Float", "String", "Char", "Pointer"};
    std::string out;
    for (const TVarRec& a : c.args) {
        if (!out.empty()) out += '_';
        out += kinds[a.VType];
    }
    return out.empty() ? "NoArgument" : out;
}

void PrintTo(const BadFormat& c, std::ostream* os) { *os << '"' << c.format << "\" with " << ArgumentKinds(c); }

// A second fixture is needed because a parameterized class is tied to one type of case.
class BadFormatTest : public testing::TestWithParam<BadFormat> {};

TEST_P(BadFormatTest, RaisesConvertError) {
    const BadFormat& c = GetParam();
    try {
        rtl::Format(c.format, c.args);
        FAIL() << "no error";
    } catch (const rtl::EConvertError& e) {
        // The message quotes the whole format, not just the specifier that failed.
        EXPECT_EQ(e.Message(), std::string("Format '") + c.format + "' invalid or incompatible with argument");
    }
}

// Only its address is used, as a pointer argument that %s must refuse.
int g_anything;

// Kinds are not converted into each other: %f refuses the integer 1, and %s refuses 12. The other
// cases have too few arguments, a specifier that breaks off as in "%5" or "%.", an unknown letter,
// an index past the last argument, or a star whose argument is not an integer.
INSTANTIATE_TEST_SUITE_P(All, BadFormatTest,
                         testing::Values(BadFormat{"%d", {"x"}}, BadFormat{"%d", {1.5}}, BadFormat{"%x", {1.0}},
                                         BadFormat{"%u", {'c'}}, BadFormat{"%s", {12}}, BadFormat{"%s", {&g_anything}},
                                         BadFormat{"%f", {1}}, BadFormat{"%e", {"1.5"}}, BadFormat{"%p", {1}},
                                         BadFormat{"%d", {}}, BadFormat{"%d %d", {1}}, BadFormat{"%", {}},
                                         BadFormat{"abc%", {1}}, BadFormat{"%5", {1}}, BadFormat{"%.", {1.0}},
                                         BadFormat{"%z", {1}}, BadFormat{"%3:d", {1}}, BadFormat{"%-3:d", {1}},
                                         BadFormat{"%:d", {1}}, BadFormat{"%*d", {"x", 1}},
                                         BadFormat{"%.*f", {1.0, 1.0}}),
                         [](const testing::TestParamInfo<BadFormat>& info) {
                             // The format alone would not be unique: "%d" is used with a string, a
                             // float and no argument, which gives Pctd_String, Pctd_Float and
                             // Pctd_NoArgument.
                             return Spelled(info.param.format) + "_" + ArgumentKinds(info.param);
                         });

TEST(FloatToStr, SpecialValuesAndGeneralForm) {
    EXPECT_EQ(rtl::FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(rtl::FloatToStr(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(rtl::FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
    // Negative zero is shown without its sign.
    EXPECT_EQ(rtl::FloatToStr(-0.0), "0");
    EXPECT_EQ(rtl::FloatToStr(2.0 / 3), "0.666666666666667");
    EXPECT_EQ(rtl::FloatToStr(1e100), "1E100");
    EXPECT_EQ(rtl::FloatToStr(-123.456), "-123.456");
    // Four significant digits round 1.2345 to 1.235, and the last argument asks for at least two
    // digits in the exponent.
    EXPECT_EQ(rtl::FloatToStrF(1234.5, rtl::ffExponent, 4, 2), "1.235E+03");
    // Rounding to one decimal carries through the point and adds a digit in front.
    EXPECT_EQ(rtl::FloatToStrF(99.95, rtl::ffFixed, 18, 1), "100.0");
}

// The form files' text of a float: the fewest digits that read back as the same double,
// in FloatToStr's layout (point, "E" without "+", fixed notation up to 15 integer digits).
TEST(FloatToShortestStr, FewestDigitsThatReadBackInTheClassLibrarysLayout) {
    // 2/3 needs 16 digits here, where FloatToStr stops at 15. The number with 16 integer digits is
    // the first that needs an exponent. The two extremes are the smallest and the largest positive
    // double.
    struct Case {
        double Value;
        const char* Text;
    } cases[] = {
        {0.1, "0.1"},
        {2.0 / 3, "0.6666666666666666"},
        {0.30000000000000004, "0.30000000000000004"},
        {-123.456, "-123.456"},
        {1e100, "1E100"},
        {1e-5, "1E-5"},
        {0.0001, "0.0001"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.234567890123456E15"},
        {5e-324, "5E-324"},
        {1.7976931348623157e308, "1.7976931348623157E308"},
        {100, "100"},
        {0.0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::infinity(), "INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(rtl::FloatToShortestStr(c.Value), c.Text);
        if (std::isfinite(c.Value)) {
            // Compared exactly, since reading back the same double is the point of the function.
            // Infinity is left out because StrToFloat does not accept "INF". Negative zero passes,
            // as it compares equal to the 0 that is read.
            EXPECT_EQ(rtl::StrToFloat(c.Text), c.Value);
        }
    }
}

TEST(StrToFloat, ParsesPlainDecimalsOnly) {
    struct Case {
        const char* text;
        double value;
    };
    // Blanks are allowed on both sides, and the digits may be missing on one side of the point but
    // not on both.
    for (const Case& c : {Case{"1.5", 1.5}, Case{" -2.5e3 ", -2500}, Case{".5", 0.5}, Case{"5.", 5},
                          Case{"+7E-2", 0.07}, Case{"0", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(rtl::StrToFloat(c.text), c.value);
    }
    // Several of these, such as "nan", "inf" and "0x1p3", are valid for the C library's strtod, so
    // handing the text straight to it would not be enough.
    for (const char* bad : {"", " ", "1,5", "abc", "nan", "inf", "0x1p3", "1e", "--1", ".", "1.5x", "e5"}) {
        SCOPED_TRACE(bad);
        // A failed conversion must leave the variable alone, so callers can set their default in
        // it beforehand.
        double v = 42;
        EXPECT_FALSE(rtl::TryStrToFloat(bad, v));
        EXPECT_EQ(v, 42);
    }
    try {
        rtl::StrToFloat("1,5");
        FAIL();
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1,5' is not a valid floating point value");
    }
    EXPECT_EQ(rtl::FloatToStr(rtl::StrToFloat("0.1")), "0.1");
}

TEST(StrToInt, AcceptsWhatTheClassLibraryAccepts) {
    struct Case {
        const char* text;
        int value;
    };
    // Hexadecimal digits give the 32-bit pattern, so $FFFFFFFF is -1, while $100000000 in the list
    // below needs a 33rd bit and is refused. The leading zeros of "007" do not make it octal.
    for (const Case& c :
         {Case{"0", 0}, Case{"42", 42}, Case{"-42", -42}, Case{"+7", 7}, Case{"  12", 12}, Case{"$FF", 255},
          Case{"$ff", 255}, Case{"0x10", 16}, Case{"-$10", -16}, Case{"$FFFFFFFF", -1}, Case{"2147483647", INT_MAX},
          Case{"-2147483648", INT_MIN}, Case{"007", 7}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rtl::StrToInt(c.text), c.value);
        int v = 0;
        EXPECT_TRUE(rtl::TryStrToInt(c.text, v));
        EXPECT_EQ(v, c.value);
    }
    // Unlike StrToFloat, a blank after the number is an error, and before it a tab is not accepted
    // as a blank is.
    for (const char* bad : {"", " ", "12 ", "1.5", "abc", "2147483648", "-2147483649", "$", "-", "$100000000", "1e3",
                            "0x", "\t1", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        int v = 5;
        EXPECT_FALSE(rtl::TryStrToInt(bad, v));
        EXPECT_EQ(v, 5);
        // -9 is returned for each of the bad texts, those out of range included.
        EXPECT_EQ(rtl::StrToIntDef(bad, -9), -9);
        try {
            rtl::StrToInt(bad);
            ADD_FAILURE() << "no error";
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

TEST(IntToStr, BothDirections) {
    EXPECT_EQ(rtl::IntToStr(0), "0");
    EXPECT_EQ(rtl::IntToStr(-17), "-17");
    // This number has no positive counterpart in 64 bits, so turning the sign round before
    // converting would overflow.
    EXPECT_EQ(rtl::IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(rtl::IntToHex(255, 4), "00FF");
    // The second argument is a minimum: five digits stay five, and in the next line zero still
    // gives one digit.
    EXPECT_EQ(rtl::IntToHex(0x12345, 2), "12345");
    EXPECT_EQ(rtl::IntToHex(0, 0), "0");
    EXPECT_EQ(rtl::IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(rtl::IntToHex(int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
    // The cast picks the 16-bit form. The digits of a negative number follow the argument's type:
    // 4 for int16_t, 8 for int and 16 for int64_t.
    EXPECT_EQ(rtl::IntToHex(static_cast<int16_t>(-1), 1), "FFFF");
}

}  // namespace
