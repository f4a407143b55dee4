// The platform's UTF-8 encoder and decoder: the code points at the edges of each length,
// surrogates, the largest code point and numbers past it, bytes that are no UTF-8, and
// UTF-16 units with pairs and lone surrogates.
#include <gtest/gtest.h>

#include <string>

#include "platform/Utf8.h"

namespace {

struct TCodePoint {
    const char* What;
    char32_t Code;
    std::string Bytes;
    // Whether the bytes read back as the number (a number past U+10FFFF does not).
    bool RoundTrip;
};

TEST(Utf8, EachCodePointHasItsForm) {
    const TCodePoint cases[] = {
        {"NUL", 0x0, std::string(1, '\0'), true},
        {"last of one byte", 0x7F, "\x7F", true},
        {"first of two bytes", 0x80, "\xC2\x80", true},
        {"last of two bytes", 0x7FF, "\xDF\xBF", true},
        {"first of three bytes", 0x800, "\xE0\xA0\x80", true},
        {"before the surrogates", 0xD7FF, "\xED\x9F\xBF", true},
        {"first high surrogate", 0xD800, "\xED\xA0\x80", true},
        {"last high surrogate", 0xDBFF, "\xED\xAF\xBF", true},
        {"first low surrogate", 0xDC00, "\xED\xB0\x80", true},
        {"last low surrogate", 0xDFFF, "\xED\xBF\xBF", true},
        {"after the surrogates", 0xE000, "\xEE\x80\x80", true},
        {"replacement character", 0xFFFD, "\xEF\xBF\xBD", true},
        {"last of three bytes", 0xFFFF, "\xEF\xBF\xBF", true},
        {"first of four bytes", 0x10000, "\xF0\x90\x80\x80", true},
        {"largest code point", 0x10FFFF, "\xF4\x8F\xBF\xBF", true},
        {"one past the largest", 0x110000, "\xEF\xBF\xBD", false},
        {"largest number", 0xFFFFFFFF, "\xEF\xBF\xBD", false},
    };
    for (const TCodePoint& c : cases) {
        SCOPED_TRACE(c.What);
        std::string out = "<";
        rtl::AppendUtf8(out, c.Code);
        EXPECT_EQ(out, "<" + c.Bytes);
        char32_t read = 0;
        ASSERT_EQ(rtl::DecodeUtf8(c.Bytes, 0, read), c.Bytes.size());
        EXPECT_EQ(read, c.RoundTrip ? c.Code : rtl::ReplacementChar);
        // As one character among others: the decoder reads at the offset it is given.
        const std::string among = "a" + c.Bytes + "b";
        EXPECT_EQ(rtl::DecodeUtf8(among, 1, read), c.Bytes.size());
        EXPECT_EQ(rtl::DecodeUtf8(among, 1 + c.Bytes.size(), read), 1u);
        EXPECT_EQ(read, U'b');
    }
}

TEST(Utf8, BytesThatAreNoCharacterDecodeToNothing) {
    const std::pair<const char*, std::string> cases[] = {
        {"a stray continuation byte", "\x80"},
        {"a lead byte at the end", "\xC3"},
        {"a three-byte form cut off", "\xE2\x82"},
        {"a four-byte form cut off", "\xF0\x9F\x98"},
        {"a lead byte before ASCII",
         "\xC3"
         "A"},
        {"overlong NUL", "\xC0\x80"},
        {"overlong two bytes", "\xC1\xBF"},
        {"overlong three bytes", "\xE0\x9F\xBF"},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF"},
        {"past the largest code point", "\xF4\x90\x80\x80"},
        {"a lead byte of no form", "\xF5\x80\x80\x80"},
        {"FF", "\xFF"},
        {"nothing", ""},
    };
    for (const auto& [what, bytes] : cases) {
        char32_t read = U'?';
        EXPECT_EQ(rtl::DecodeUtf8(bytes, 0, read), 0u) << what;
        EXPECT_EQ(read, U'?') << what;
    }
}

TEST(Utf8, WideUnitsComeBackUnchanged) {
    const std::pair<const char*, std::u16string> cases[] = {
        {"ASCII and two bytes", u"A\u00E9"},
        {"a pair", u"\xD83D\xDE00"},
        {"the largest pair", u"\xDBFF\xDFFF"},
        {"a lone high surrogate at the end", u"x\xD800"},
        {"a lone high surrogate before a letter", u"\xD800x"},
        {"a lone low surrogate", u"\xDC00"},
        {"a pair the wrong way round", u"\xDC00\xD800"},
        {"two high surrogates, then a low one", u"\xD800\xD801\xDC00"},
        {"NUL", std::u16string(1, u'\0')},
    };
    for (const auto& [what, units] : cases) {
        const std::string utf8 = rtl::WideToUtf8(units);
        EXPECT_EQ(rtl::Utf8ToWide(utf8), units) << what;
    }
    EXPECT_EQ(rtl::WideToUtf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");  // a pair is one character
    EXPECT_EQ(rtl::WideToUtf8(u"\xD800x"), "\xED\xA0\x80x");          // a lone one is its number
    // A byte that is no UTF-8 stands for itself, as Latin-1 reads it.
    EXPECT_EQ(rtl::Utf8ToWide("a\xE9\xFF\xF0\x9F"), u"a\u00E9\u00FF\u00F0\u009F");
    EXPECT_EQ(rtl::Utf8ToWide("\xF4\x8F\xBF\xBF"), u"\xDBFF\xDFFF");
}

TEST(Utf8, AppendUtf16WritesPairsAboveTheFirstPlane) {
    std::u16string out;
    for (char32_t c : {U'A', char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}, char32_t{0x110000}})
        rtl::AppendUtf16(out, c);
    EXPECT_EQ(out, u"A\xFFFF\xD800\xDC00\xDBFF\xDFFF\xFFFD");
}

}  // namespace
