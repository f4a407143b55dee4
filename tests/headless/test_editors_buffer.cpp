// The source buffer: the undoable writer, undo and redo, and the conversions between
// offsets and line positions for CR LF and LF files.
#include "EditorsFixture.h"
#include "headless/modules/EditView.h"

using ota::TOTACharPos;

namespace {

// Reads the whole text through the public reader, 7 bytes at a time. The loop stops at the first
// short count, so it relies on GetText filling the buffer wherever enough text is left. kUnit, 62
// bytes long, takes nine reads, the last giving 6.
std::string ReadAll(headless::TSourceEditor& e) {
    rtl::IPtr<ota::IOTAEditReader> r = e.CreateReader();
    std::string out;
    char buf[7];  // small on purpose: several reads at running offsets
    for (int32_t at = 0;;) {
        int32_t n = r->GetText(at, buf, sizeof buf);
        out.append(buf, static_cast<size_t>(n));
        at += n;
        if (n < static_cast<int32_t>(sizeof buf)) break;
    }
    return out;
}

// Both offsets count in the text as it was when the writer was made, and the end is exclusive. The
// writer is released on return, so each call ends up as one undo step and leaves the buffer free
// for the next writer.
void Delete(headless::TSourceEditor& e, int32_t offset, int32_t count) {
    rtl::IPtr<ota::IOTAEditWriter> w = e.CreateUndoableWriter();
    w->CopyTo(offset);
    w->DeleteTo(offset + count);
}

const std::string kUnit = "unit A;\r\n\r\n{ one }\r\ninterface // two\r\n\r\nimplementation\r\nend.\r\n";

}  // namespace

TEST_F(EditorsTest, AWritersDeletionIsUndoneToTheExactBytesAndRedone) {
    headless::TSourceEditor& e = OpenText("A.pas", kUnit);
    Delete(e, 9, 11);  // "\r\n{ one }\r\n"
    std::string after = "unit A;\r\ninterface // two\r\n\r\nimplementation\r\nend.\r\n";
    EXPECT_EQ(ReadAll(e), after);
    EXPECT_TRUE(e.Modified());
    ASSERT_TRUE(e.Undo());
    EXPECT_EQ(ReadAll(e), kUnit);
    // Undoing back to the text as opened clears the modified flag too, rather than counting the
    // undo as a further change.
    EXPECT_FALSE(e.Modified());
    ASSERT_TRUE(e.Redo());
    EXPECT_EQ(ReadAll(e), after);
    EXPECT_FALSE(e.Redo());
    // Nothing went to disk.
    EXPECT_EQ(folder_.Read("A.pas"), kUnit);
}

TEST_F(EditorsTest, EachWriterIsOneUndoStepAndAWriterWithManyEditsIsOne) {
    headless::TSourceEditor& e = OpenText("A.pas", kUnit);
    {
        // One writer: two deletions and an insertion, one step.
        rtl::IPtr<ota::IOTAEditWriter> w = e.CreateUndoableWriter();
        w->CopyTo(9);
        w->DeleteTo(20);
        // Still an offset in the original text: the 11 bytes deleted above don't shift it. Bytes
        // 30 to 35 go, and the X lands at 36, before the line break.
        w->CopyTo(30);
        w->DeleteTo(36);  // "// two"
        w->Insert("X");
    }
    std::string oneWriter = ReadAll(e);
    EXPECT_EQ(oneWriter, "unit A;\r\ninterface X\r\n\r\nimplementation\r\nend.\r\n");
    Delete(e, 0, 5);  // "unit " — a second step
    Delete(e, 0, 2);  // a third
    EXPECT_EQ(e.Buffer().UndoCount(), 3);
    ASSERT_TRUE(e.Undo());
    ASSERT_TRUE(e.Undo());
    EXPECT_EQ(ReadAll(e), oneWriter);
    ASSERT_TRUE(e.Undo());
    EXPECT_EQ(ReadAll(e), kUnit);
    EXPECT_FALSE(e.Undo());
    // A new step after undoing drops what could have been redone.
    Delete(e, 0, 1);
    EXPECT_FALSE(e.Redo());
}

TEST_F(EditorsTest, AWriterRefusesOffsetsBehindItOrPastTheEndAndKeepsItsPlace) {
    headless::TSourceEditor& e = OpenText("A.pas", kUnit);
    {
        rtl::IPtr<ota::IOTAEditWriter> w = e.CreateUndoableWriter();
        EXPECT_THROW(e.CreateUndoableWriter(), rtl::Exception);  // one writer at a time
        EXPECT_THROW(e.Undo(), rtl::Exception);
        w->CopyTo(5);
        EXPECT_THROW(w->DeleteTo(4), rtl::Exception);
        EXPECT_THROW(w->CopyTo(static_cast<int32_t>(kUnit.size()) + 1), rtl::Exception);
        // The two refused calls left the writer at 5, so the DeleteTo(7) below still removes just
        // "A;", bytes 5 and 6.
        EXPECT_EQ(w->GetPosition(), 5);
        EXPECT_EQ(w->GetCurrentPos(), (TOTACharPos{5, 1}));
        w->DeleteTo(7);
    }
    EXPECT_EQ(ReadAll(e).substr(0, 7), "unit \r\n");
    // A writer that changed nothing records no step.
    { rtl::IPtr<ota::IOTAEditWriter> w = e.CreateUndoableWriter(); }
    EXPECT_EQ(e.Buffer().UndoCount(), 1);
}

TEST_F(EditorsTest, ReaderGivesFewerBytesOnlyAtTheEndAndRefusesNegativeOffsets) {
    headless::TSourceEditor& e = OpenText("A.pas", kUnit);
    rtl::IPtr<ota::IOTAEditReader> r = e.CreateReader();
    char buf[16];
    EXPECT_EQ(r->GetText(static_cast<int32_t>(kUnit.size()) - 3, buf, 16), 3);
    // Offset 62, the text's length, is still valid and gives 0 bytes; ReadAll needs this when the
    // last full read ends exactly there.
    EXPECT_EQ(r->GetText(static_cast<int32_t>(kUnit.size()), buf, 16), 0);
    EXPECT_THROW(r->GetText(-1, buf, 1), rtl::Exception);
}

// Offsets and char positions at the ends of lines, for both kinds of line end.
struct TConversionCase {
    const char* Name;
    std::string Text;
    // Zero-based char index, then one-based line; it may lie past the line or the text.
    TOTACharPos Pos;
    int32_t Offset;    // CharPosToPos(Pos)
    // Differs from Pos where Pos had to be clamped.
    TOTACharPos Back;  // PosToCharPos(Offset)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; failures then show the case name instead of raw bytes.
void PrintTo(const TConversionCase& c, std::ostream* os) { *os << c.Name; }

class ConversionTest : public EditorsTest, public ::testing::WithParamInterface<TConversionCase> {};

TEST_P(ConversionTest, CharPositionAndOffsetAgree) {
    const TConversionCase& c = GetParam();
    headless::TSourceEditor& e = OpenText("C.pas", c.Text);
    ASSERT_EQ(e.GetEditViewCount(), 1);
    rtl::IPtr<ota::IOTAEditView> v = e.GetEditView(0);
    EXPECT_EQ(v->CharPosToPos(c.Pos), c.Offset);
    EXPECT_EQ(v->PosToCharPos(c.Offset), c.Back);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ConversionTest,
                         ::testing::Values(TConversionCase{"CrLfStart", "ab\r\ncd\r\n", {0, 2}, 4, {0, 2}},
                                           TConversionCase{"CrLfLastChar", "ab\r\ncd\r\n", {1, 1}, 1, {1, 1}},
                                           TConversionCase{"CrLfAtLineEnd", "ab\r\ncd\r\n", {2, 1}, 2, {2, 1}},
                                           TConversionCase{"CrLfPastLineEnd", "ab\r\ncd\r\n", {9, 1}, 2, {2, 1}},
                                           TConversionCase{"CrLfEmptyLastLine", "ab\r\ncd\r\n", {0, 3}, 8, {0, 3}},
                                           TConversionCase{"CrLfPastLastLine", "ab\r\ncd\r\n", {0, 7}, 8, {0, 3}},
                                           TConversionCase{"LfStart", "ab\ncd\n", {0, 2}, 3, {0, 2}},
                                           TConversionCase{"LfAtLineEnd", "ab\ncd\n", {2, 2}, 5, {2, 2}},
                                           TConversionCase{"LfPastLineEnd", "ab\ncd\n", {5, 1}, 2, {2, 1}},
                                           TConversionCase{"LfNoFinalBreak", "ab\ncd", {7, 2}, 5, {2, 2}},
                                           TConversionCase{"EmptyText", "", {3, 1}, 0, {0, 1}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorsTest, TheBufferKeepsTheFilesLineEndsAndSavesThemBack) {
    std::string mixed = "a\r\nb\nc";
    headless::TSourceEditor& e = OpenText("M.pas", mixed);
    EXPECT_EQ(e.Text(), mixed);
    // CR LF and a lone LF each count as one break, so the text has three lines.
    EXPECT_EQ(e.Buffer().LineCount(), 3);
    Delete(e, 0, 1);
    Modules().Save(rtl::IPtr<ota::IOTASourceEditor>(&e));
    EXPECT_EQ(folder_.Read("M.pas"), "\r\nb\nc");
    EXPECT_FALSE(e.Modified());
}
