// Memory, string and resource streams, and copying between streams.
#include <gtest/gtest.h>

#include <cctype>

#include "platform/Classes.h"
#include "platform/Resources.h"

namespace {

// Drives the rtl streams through writes, seeks and reads and compares the resulting bytes with
// literals. Content takes Size bytes from Memory, so embedded zeros take part in a comparison and
// the stream's position plays no role. Inside a test the steps depend on their order, since
// position and size carry over from one to the next. The resource tests share a constant table
// that ends with a null Type.
std::string Content(rtl::TCustomMemoryStream& s) {
    return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

TEST(MemoryStream, ReadWriteSeekAndSize) {
    rtl::TMemoryStream m;
    EXPECT_EQ(m.Size(), 0);
    m.WriteBuffer("hello", 5);
    EXPECT_EQ(m.Position(), 5);
    // Position 5 less 2 gives 3, so "LOW" replaces "lo" and adds one byte, for a size of 6.
    EXPECT_EQ(m.Seek(-2, rtl::soFromCurrent), 3);
    m.WriteBuffer("LOW", 3);  // overwrites, then grows
    EXPECT_EQ(Content(m), "helLOW");
    m.SetPosition(8);
    m.WriteBuffer("!", 1);  // past the end: the gap is zeros
    EXPECT_EQ(Content(m), std::string("helLOW\0\0!", 9));

    char buf[16] = {};
    m.SetPosition(1);
    EXPECT_EQ(m.Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "elL");
    // With 9 bytes, one back from the end is 8. Read then returns short counts, 1 and 0, while
    // ReadBuffer needs the full count and throws.
    EXPECT_EQ(m.Seek(-1, rtl::soFromEnd), 8);
    EXPECT_EQ(m.Read(buf, 16), 1);
    EXPECT_EQ(m.Read(buf, 16), 0);
    try {
        m.ReadBuffer(buf, 1);
        FAIL();
    } catch (const rtl::EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    // A negative position is accepted as set, and reads and writes there transfer nothing.
    m.SetPosition(-4);
    EXPECT_EQ(m.Read(buf, 1), 0);
    EXPECT_EQ(m.Write("x", 1), 0);

    m.SetSize(3);
    EXPECT_EQ(Content(m), "hel");
    EXPECT_EQ(m.Position(), -4);
    m.SetPosition(3);
    m.SetSize(5);
    EXPECT_EQ(Content(m), std::string("hel\0\0", 5));
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Position(), 0);
}

TEST(StringStream, DataStringFollowsWrites) {
    rtl::TStringStream s("abc");
    EXPECT_EQ(s.Position(), 0);
    // Reading moves the position to 2, so the write below replaces "c" and extends the string.
    EXPECT_EQ(s.ReadString(2), "ab");
    s.WriteString("XYZ");
    EXPECT_EQ(s.DataString(), "abXYZ");
    s.SetPosition(1);
    EXPECT_EQ(s.ReadString(100), "bXYZ");
    EXPECT_EQ(s.ReadString(5), "");
    rtl::TStringStream empty;
    EXPECT_EQ(empty.DataString(), "");
}

TEST(Streams, CopyFrom) {
    rtl::TStringStream source("0123456789");
    rtl::TMemoryStream target;
    // At position 10 nothing is left to read, so the full copy shows that a count of 0 rewinds the
    // source.
    source.SetPosition(10);
    EXPECT_EQ(target.CopyFrom(source, 0), 10);  // 0: the whole source from its start
    EXPECT_EQ(Content(target), "0123456789");
    source.SetPosition(4);
    target.Clear();
    EXPECT_EQ(target.CopyFrom(source, 3), 3);
    EXPECT_EQ(Content(target), "456");
    EXPECT_THROW(target.CopyFrom(source, 4), rtl::EReadError);  // only 3 bytes left

    std::string big(200000, '\0');
    // The pattern repeats after 256 bytes and, as 7 is odd, holds each byte value, zero included.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    rtl::TStringStream large(big);
    rtl::TStringStream copy;
    copy.CopyFrom(large, 0);
    EXPECT_EQ(copy.DataString(), big);
}

TEST(Streams, LoadFromStreamReadsTheWholeSource) {
    rtl::TStringStream source("whole");
    source.SetPosition(3);
    rtl::TMemoryStream m;
    m.LoadFromStream(source);
    EXPECT_EQ(Content(m), "whole");
    rtl::TStringStream out;
    // The target keeps its position, so the saved bytes follow ">".
    out.WriteString(">");
    m.SaveToStream(out);
    EXPECT_EQ(out.DataString(), ">whole");
}

const unsigned char kIcon[] = {0, 0, 1, 0, 0xff, 'i'};
const unsigned char kLogo[] = {'G', 'I', 'F', '8', '9', 'a'};
// No count is passed with the table, so a walk over it relies on the null Type in the last entry.
const rtl::TResourceEntry kTable[] = {
    {"IMG", "IDI_QUOTED", kIcon, sizeof kIcon},
    {"GIF", "LOGO1", kLogo, sizeof kLogo},
    {nullptr, nullptr, nullptr, 0},
};

TEST(Resources, FindResourceIgnoresLetterCase) {
    EXPECT_EQ(rtl::FindResource(kTable, "idi_quoted", "img"), &kTable[0]);
    EXPECT_EQ(rtl::FindResource(kTable, "Logo1", "GIF"), &kTable[1]);
    EXPECT_EQ(rtl::FindResource(kTable, "LOGO1", "IMG"), nullptr);  // the type counts
    EXPECT_EQ(rtl::FindResource(kTable, "LOGO", "GIF"), nullptr);
    EXPECT_EQ(rtl::FindResource(nullptr, "LOGO1", "GIF"), nullptr);
}

TEST(Resources, ResourceStreamReadsInPlace) {
    rtl::TResourceStream s(kTable, "Logo1", "gif");
    EXPECT_EQ(s.Size(), 6);
    // The stream points at the table's own bytes, which is why it must refuse writing and
    // resizing.
    EXPECT_EQ(s.Memory(), kLogo);
    char buf[6];
    s.ReadBuffer(buf, 6);
    EXPECT_EQ(std::string(buf, 6), "GIF89a");
    EXPECT_THROW(s.WriteBuffer("x", 1), rtl::EStreamError);
    EXPECT_THROW(s.SetSize(1), rtl::EStreamError);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kLogo), 6), "GIF89a");
    try {
        rtl::TResourceStream missing(kTable, "IDI_MISSING", "IMG");
        FAIL();
    } catch (const rtl::EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource IDI_MISSING not found");
    }
}

// The add-in's own table, as the test program links it: every resource is found by
// its name and type in any letter case.
TEST(Resources, TheAddInTableIsSearchable) {
    rtl::HMODULE module = rtl::HInstance();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(rtl::FindResource(module, "NO_SUCH_RESOURCE", "IMG"), nullptr);
    for (const rtl::TResourceEntry* e = module; e->Type; ++e) {
        std::string name = e->Name, type = e->Type;
        // tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        SCOPED_TRACE(name);
        const rtl::TResourceEntry* found = rtl::FindResource(module, name, type);
        ASSERT_NE(found, nullptr);
        // The name is compared, not the pointer, so another entry whose name differs only in
        // letter case would pass too.
        EXPECT_TRUE(rtl::SameText(found->Name, e->Name));
        rtl::TResourceStream s(module, name, type);
        EXPECT_EQ(s.Size(), static_cast<int64_t>(found->Size));
    }
}

}  // namespace
