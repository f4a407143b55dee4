// Binary form files: every value kind in its binary layout, extended floats exact both
// ways, the resource header, the text layout kept, and malformed streams rejected with
// their offset.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/BinaryForms.h"
#include "platform/Streaming.h"

using namespace rtl;

namespace {

// Takes form designs from text or bytes into a TDfmObject and back out again, and compares the
// results byte by byte. ParseTextForm and ParseBinaryForm build the design, WriteTextForm and
// WriteBinaryStream write it, and WriteBinaryForm puts a resource header before the stream. Round
// trips write out what was just read, so a value that changes on the way shows up as a difference.
// Files are read in binary mode because their line breaks are part of the comparison.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each number becomes one byte. Zero bytes are kept, which a string built from a plain literal
// would lose, as it ends at the first zero.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s += static_cast<char>(x);
    return s;
}

// The stream of "object A: T" with one property P of that value.
std::string StreamOf(const std::string& value) {
    return WriteBinaryStream(ParseTextForm("object A: T\n  P = " + value + "\nend\n", "t"));
}
std::string ValueBytes(const std::string& stream) {
    // "TPF0" 01 'T' 01 'A' 01 'P' value 00 00
    return stream.substr(10, stream.size() - 12);
}

}  // namespace

TEST(BinaryForms, ValuesTakeTheirBinaryLayout) {
    // Integers take the smallest signed size that holds them, low byte first: -128 fits one byte,
    // 200 needs two, -32769 is one below the two-byte range and needs four, and 5000000000 needs
    // eight. Characters above 127 turn a string into a wide one with two bytes per character:
    // #1058 is 0422 in hex and is stored as 22 04.
    struct Case {
        const char* Text;
        std::string Bytes;
    } cases[] = {
        {"5", Bytes({0x02, 0x05})},
        {"-128", Bytes({0x02, 0x80})},
        {"200", Bytes({0x03, 0xC8, 0x00})},
        {"-32769", Bytes({0x04, 0xFF, 0x7F, 0xFF, 0xFF})},
        {"5000000000", Bytes({0x13, 0x00, 0xF2, 0x05, 0x2A, 0x01, 0x00, 0x00, 0x00})},
        {"$FF", Bytes({0x03, 0xFF, 0x00})},
        {"1.5", Bytes({0x05, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F})},
        {"2.5s", Bytes({0x0F, 0x00, 0x00, 0x20, 0x40})},
        {"15000c", Bytes({0x10, 0x98, 0x3A, 0, 0, 0, 0, 0, 0})},
        {"1.0d", Bytes({0x11, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {"'ab'", Bytes({0x06, 0x02, 'a', 'b'})},
        {"'it''s'#13", Bytes({0x06, 0x05, 'i', 't', '\'', 's', 13})},
        {"'a'#1058", Bytes({0x12, 0x02, 0, 0, 0, 'a', 0, 0x22, 0x04})},
        {"#233", Bytes({0x12, 0x01, 0, 0, 0, 0xE9, 0})},
        {"alClient", Bytes({0x07, 0x08, 'a', 'l', 'C', 'l', 'i', 'e', 'n', 't'})},
        {"Frame1.Button1", std::string("\x07\x0E") + "Frame1.Button1"},
        {"true", Bytes({0x09})},
        {"False", Bytes({0x08})},
        {"nil", Bytes({0x0D})},
        {"[a, bc]", Bytes({0x0B, 0x01, 'a', 0x02, 'b', 'c', 0x00})},
        {"[]", Bytes({0x0B, 0x00})},
        {"(1 'x')", Bytes({0x01, 0x02, 0x01, 0x06, 0x01, 'x', 0x00})},
        {"<item Q = 1 end item end>", Bytes({0x0E, 0x01, 0x01, 'Q', 0x02, 0x01, 0x00, 0x01, 0x00, 0x00})},
        {"<item [3] end>", Bytes({0x0E, 0x02, 0x03, 0x01, 0x00, 0x00})},
        {"{01FF}", Bytes({0x0A, 0x02, 0, 0, 0, 0x01, 0xFF})},
    };
    for (const Case& c : cases) {
        std::string stream = StreamOf(c.Text);
        EXPECT_EQ(ValueBytes(stream), c.Bytes) << c.Text;
        // and the binary reads back to a design that writes the same stream
        EXPECT_EQ(WriteBinaryStream(ParseBinaryForm(stream, "t")), stream) << c.Text;
    }
    // A string of more than 255 bytes is a long string; one of 255 is still short.
    const std::pair<size_t, std::string> lengths[] = {
        {255, Bytes({0x06, 0xFF})},
        {256, Bytes({0x0C, 0x00, 0x01, 0, 0})},
        {300, Bytes({0x0C, 0x2C, 0x01, 0, 0})},
    };
    // The head is the kind byte and the length. 255 still fits a one-byte length, FF; 256 and 300
    // need the four-byte one, where 300 is 012C in hex and is stored as 2C 01 00 00.
    for (const auto& [length, head] : lengths) {
        const std::string stream = StreamOf("'" + std::string(length, 'x') + "'");
        const std::string bytes = ValueBytes(stream);
        EXPECT_EQ(bytes.substr(0, head.size()), head) << length;
        EXPECT_EQ(bytes.size(), head.size() + length) << length;
        EXPECT_EQ(ParseBinaryForm(stream, "t").Properties.at(0).Val().Text, std::string(length, 'x')) << length;
    }
}

TEST(BinaryForms, TheKindsFixtureConvertsBothWaysStably) {
    const std::string text = Slurp(std::filesystem::path(FH_TEST_DATA) / "dfm/Kinds.dfm");
    TDfmObject design = ParseTextForm(text, "Kinds.dfm");
    // A design read from text remembers its layout, so it comes out exactly as it was. The design
    // called back has gone through the binary form and has no such memory.
    EXPECT_EQ(WriteTextForm(design), text);
    TDfmObject back = ParseBinaryForm(WriteBinaryForm(design), "Kinds.res");
    // What the binary form gives back, value by value.
    auto val = [&](const char* name) -> const TDfmValue& { return back.Find(name)->Val(); };
    EXPECT_EQ(val("Big").Integer, 5000000000);
    EXPECT_EQ(val("Hex").Integer, 127);
    EXPECT_EQ(val("Tenth").Text, "0.1");
    EXPECT_EQ(val("Tiny").Text, "1.0E-20");
    EXPECT_EQ(val("Single").FloatType, 's');
    // Currency counts ten-thousandths: 1.5 is stored as 15000, which the text form writes as
    // 15000c.
    EXPECT_EQ(val("Money").Float, 1.5);
    EXPECT_EQ(val("When").Text, "45000.25");
    EXPECT_EQ(val("Hint").Text, "line one\r\nline two");
    EXPECT_EQ(val("Title").Kind, TDfmValue::vkWideString);
    // Text holds UTF-8 even for a wide string: the bytes D0 A2 are character 1058, which the text
    // form writes as #1058.
    EXPECT_EQ(val("Title").Text, "Wide \xD0\xA2\xD0\xB5\xD1\x81\xD1\x82");
    EXPECT_EQ(val("Ordered").Collection.at(0).Order, 3);
    EXPECT_EQ(val("Picture.Data").Text, Bytes({1, 2, 3, 4, 5, 0xFF}));
    ASSERT_EQ(back.Children.size(), 3u);
    EXPECT_EQ(back.Children[1].Kind, okInherited);
    EXPECT_EQ(back.Children[1].ChildPos, 2);
    EXPECT_EQ(back.Children[2].Kind, okInline);
    // The text of the binary form is the IDE's layout; it converts on unchanged.
    const std::string written = WriteTextForm(back);
    EXPECT_NE(written.find("  Title = 'Wide '#1058#1077#1089#1090\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("  Money = 15000c\r\n"), std::string::npos);
    EXPECT_NE(written.find("  inherited Panel1: TPanel [2]\r\n"), std::string::npos);
    // Once written in the standard layout the text no longer changes, and although it differs from
    // the fixture's own text, it gives the same bytes as the first design.
    EXPECT_EQ(WriteTextForm(ParseTextForm(written, "w")), written);
    EXPECT_EQ(WriteBinaryForm(ParseTextForm(written, "w")), WriteBinaryForm(design));
}

TEST(BinaryForms, ExtendedFloatsConvertExactly) {
    struct Case {
        const char* Text;
        const char* Canonical;
    } cases[] = {{"1.5", "1.5"},         {"0.1", "0.1"},       {"100", "100.0"},
                 {"-2.75", "-2.75"},     {"1e-20", "1.0E-20"}, {"123456789012345678", "123456789012345678.0"},
                 {"1.0E300", "1.0E300"}, {"0.0001", "0.0001"}};
    for (const Case& c : cases) {
        // Ten bytes: eight of mantissa, then two holding the sign and the exponent.
        unsigned char raw[10];
        ASSERT_TRUE(TextToExtended(c.Text, raw)) << c.Text;
        EXPECT_EQ(ExtendedToText(raw), c.Canonical) << c.Text;
    }
    // Any finite extended: its text reads back to the same ten bytes.
    std::mt19937_64 random(5);
    // The generator starts from a fixed seed, so a number that fails comes up again in the next
    // run.
    for (int i = 0; i < 20000; ++i) {
        unsigned char raw[10];
        // The extended format stores the leading 1 of the mantissa, unlike a double, so random
        // bits need it set to form a normal number.
        uint64_t mantissa = random() | (uint64_t{1} << 63);  // the integer bit of a normal number
        // Gives 1 to 7FFE in hex. This leaves out 0, which stands for zero and denormals, and
        // 7FFF, which stands for infinity and NaN.
        auto exponent = static_cast<uint16_t>(random() % 0x7FFE + 1);
        // An exponent taken from the full range is nearly always huge or tiny, so every second
        // number gets one from 16319 to 16446, which is 2^-64 to 2^63 around the bias of 16383.
        if (i % 2) exponent = static_cast<uint16_t>(16383 + random() % 128 - 64);  // plain magnitudes
        // Bit 15 is the sign, so half of the numbers are negative on average.
        exponent |= (random() & 1) << 15;
        std::memcpy(raw, &mantissa, 8);
        std::memcpy(raw + 8, &exponent, 2);
        std::string text = ExtendedToText(raw);
        unsigned char again[10];
        ASSERT_TRUE(TextToExtended(text, again)) << text;
        ASSERT_EQ(std::memcmp(raw, again, 10), 0) << text;
    }
    // Exponent 7FFF with just the leading mantissa bit set is infinity, which has no text form.
    unsigned char inf[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F};
    EXPECT_THROW(ExtendedToText(inf), EConvertError);
}

TEST(BinaryForms, ResourceHeaderAroundTheStream) {
    TDfmObject design = ParseTextForm("object Form1: TForm1\n  Tag = 1\nend\n", "t");
    std::string stream = WriteBinaryStream(design);
    std::string file = WriteBinaryForm(design);
    // The name in the header is the class name in capitals, ended by a zero. The size takes four
    // bytes, low byte first; filling just the first is enough because this stream is shorter than
    // 256 bytes.
    std::string header =
        Bytes({0xFF, 0x0A, 0x00}) + "TFORM1" + Bytes({0x00, 0x30, 0x10, static_cast<int>(stream.size()), 0, 0, 0});
    EXPECT_EQ(file, header + stream);
    EXPECT_TRUE(IsBinaryForm(file));
    EXPECT_TRUE(IsBinaryForm(stream));
    EXPECT_FALSE(IsBinaryForm("object Form1: TForm1"));
    // ParseFormFile takes the form with its header and, on the next line, the bare stream.
    EXPECT_EQ(ParseFormFile(file, "f").Find("Tag")->Val().Integer, 1);
    EXPECT_EQ(ParseFormFile(stream, "f").ClassName, "TForm1");
    // a resource named by an ordinal
    std::string ordinal =
        Bytes({0xFF, 0x0A, 0x00, 0xFF, 0x01, 0x00, 0x30, 0x10, static_cast<int>(stream.size()), 0, 0, 0}) + stream;
    // FF and a two-byte number stand in place of the header's name. The reader has to step over
    // them to find the size, and the form's own name comes from the stream.
    EXPECT_EQ(ParseBinaryForm(ordinal, "f").Name, "Form1");
}

TEST(BinaryForms, TextLayoutIsKept) {
    // LF line breaks, no line break after the last end, Free Pascal's "[n]", spellings
    // of numbers and strings as written.
    const char* texts[] = {
        "object A: T\n  X = $0A\n  Y = 1.50\n  Z = 'a' +\n    'b'\n  object B: TB[0]\n  end\nend",
        "object A: T\r\n  L = (\r\n    'x'\r\n    )\r\n  C = <  \r\n    item\r\n    end>\r\nend\r\n",
    };
    for (const char* t : texts) EXPECT_EQ(WriteTextForm(ParseTextForm(t, "t")), t);
    // A value changed by a program is written in the IDE's way.
    TDfmObject d = ParseTextForm(texts[0], "t");
    // The kept spelling belongs to the old value, so the new one is written in plain decimal and
    // not as hex like $0A. The 20 characters compared are the 12 of the first line with its break
    // and the 8 of "  X = 11"; the LF breaks stay.
    d.Properties[0].Value = TDfmValue::Int(11);
    EXPECT_EQ(WriteTextForm(d).substr(0, 20), "object A: T\n  X = 11");
}

TEST(BinaryForms, MalformedStreamsNameTheirOffset) {
    const std::string good =
        WriteBinaryForm(ParseTextForm(Slurp(std::filesystem::path(FH_TEST_DATA) / "dfm/Kinds.dfm"), "k"));
    // every truncation is an error, never a crash or an overrun
    for (size_t n = 0; n < good.size(); ++n) {
        if (n == 0) continue;  // empty is not a binary form at all
        // The cut is a view into the whole file, so the bytes after it are still there in memory.
        // A read past the end would find valid data and raise no error, which this check would
        // notice.
        EXPECT_THROW(ParseBinaryForm(std::string_view(good).substr(0, n), "cut.dfm"), EBinaryFormError) << n;
    }
    // Offsets count from the start of the input: after "TPF0" come five bytes for class, empty
    // name and property name, so the kind byte is at 9. For long and wide strings the length fills
    // 10 to 13 and the data would start at 14. The counts there are huge, so the reader has to
    // compare them with what is left before it takes memory or moves on.
    struct Case {
        std::string Bytes;
        const char* Message;
    } cases[] = {
        {"TPF1", "bad.dfm(offset 0): Invalid stream format"},
        {"TPF0" + Bytes({0x01, 'T', 0x00, 0x01, 'P', 0x63}), "bad.dfm(offset 9): Invalid property type 99"},
        {"TPF0" + Bytes({0x01, 'T', 0x00, 0x01, 'P', 0x0C, 0xFF, 0xFF, 0xFF, 0x7F}),
         "bad.dfm(offset 14): Unexpected end of stream"},
        {"TPF0" + Bytes({0x01, 'T', 0x00, 0x01, 'P', 0x12, 0xFF, 0xFF, 0xFF, 0xFF}),
         "bad.dfm(offset 14): Unexpected end of stream"},
        {"TPF0" + Bytes({0x01, 'T', 0x00, 0x00, 0x00, 0x00}), "bad.dfm(offset 9): End of stream expected"},
        {"TPF0" + Bytes({0x00}), "bad.dfm(offset 4): Class name expected"},
        {Bytes({0xFF, 0x0A, 0x00, 'A', 0x00, 0x30, 0x10, 0x00, 0x00, 0x01, 0x00}) + "TPF0",
         "bad.dfm(offset 7): Resource size beyond the end of the file"},
        {Bytes({0xFF, 0x0B, 0x00}), "bad.dfm(offset 1): Not a form resource"},
    };
    for (const Case& c : cases) {
        try {
            ParseBinaryForm(c.Bytes, "bad.dfm");
            // Reached when the parser accepts the input, which without this line would pass
            // unnoticed.
            ADD_FAILURE() << c.Message;
        } catch (const EBinaryFormError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    // Deep nesting: lists in lists, objects in objects.
    std::string lists = "TPF0" + Bytes({0x01, 'T', 0x00, 0x01, 'P'}) + std::string(100000, '\x01');
    EXPECT_THROW(ParseBinaryForm(lists, "deep.dfm"), EBinaryFormError);
    std::string objects = "TPF0";
    // Four bytes make an object of class T with no name and no properties, and the next one then
    // starts as its child, so the depth grows by one each time.
    for (int i = 0; i < 100000; ++i) objects += Bytes({0x01, 'T', 0x00, 0x00});
    try {
        ParseBinaryForm(objects, "deep.dfm");
        ADD_FAILURE();
    } catch (const EBinaryFormError& e) {
        EXPECT_NE(e.Message().find("Nesting too deep"), std::string::npos);
    }
}

TEST(BinaryForms, WhatAStreamCannotHoldIsAWriteError) {
    TDfmObject d = ParseTextForm("object A: T\n  P = x\nend\n", "t");
    // An identifier has a one-byte length, so 255 characters is the limit and 256 must be refused
    // rather than cut or wrapped to 0. The value is set in code, after a valid design has been
    // parsed.
    d.Properties[0].Value = TDfmValue::Ident(std::string(256, 'x'));
    EXPECT_THROW(WriteBinaryStream(d), EWriteError);
    // Changes the kind in place. The number is then taken from Text, and "abc" cannot be read as
    // one.
    d.Properties[0].Value.Kind = TDfmValue::vkFloat;
    d.Properties[0].Value.Text = "abc";
    EXPECT_THROW(WriteBinaryStream(d), EWriteError);
}

namespace {

// Extended values a double cannot hold read from text too (the fuzz target found one the
// binary reader accepted and the text reader refused).
TEST(BinaryFormsText, ExtendedValuesBeyondADoublesRangeRoundTrip) {
    // A double ends at about 1.8E308 and 4.9E-324, so both numbers would become infinity or zero
    // if they passed through one on the way.
    const std::string text =
        "object A: TA\r\n"
        "  Tiny = 9.1680193377742358284E-2487\r\n"
        "  Huge = 1.189731495357231765E4932\r\n"
        "end\r\n";
    rtl::TDfmObject design = rtl::ParseTextForm(text, "a.dfm");
    EXPECT_EQ(rtl::WriteTextForm(design), text);
    std::string stream = rtl::WriteBinaryStream(design);
    // Goes through the ten-byte form and comes back with the same digits, so neither the reader
    // nor the writer rounds the value to a double.
    EXPECT_EQ(rtl::WriteTextForm(rtl::ParseBinaryForm(stream, "a.bin")), text);
    // This exponent is beyond the extended range too, and the text reader has to refuse it instead
    // of storing infinity.
    EXPECT_THROW(rtl::ParseTextForm("object A: TA\r\n  Over = 1E99999\r\nend\r\n", "b.dfm"), rtl::Exception);
}

}  // namespace
