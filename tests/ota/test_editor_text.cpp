// Reading, deleting and copying editor text; finding the implementation keyword.
#include <cstring>

#include "ide/FHOTALib.h"
#include "ide/TOTA.h"
#include "platform/Classes.h"
#include "platform/Clipbrd.h"
#include "tests/ota/OtaFixture.h"

namespace {

using namespace otatest;

// A reader over a text that counts its reads.
class TCountingReader : public rtl::TInterfacedObject, public virtual ota::IOTAEditReader {
public:
    // Takes the text over, so the reader doesn't depend on the caller's string.
    explicit TCountingReader(std::string text) : text_(std::move(text)) {}
    int32_t GetText(ota::TOTABufferOffset offset, char* buffer, int32_t count) override {
        // Noted before the check for the end, so a read that answers 0 shows up in the list as
        // well.
        Reads.push_back({offset, count});
        // At or past the end there is nothing to give. Returning here also keeps the difference in
        // the next step above zero.
        if (offset >= static_cast<int32_t>(text_.size())) return 0;
        // Gives no more than is left: a text of 100 bytes asked for 24576 at offset 0 answers 100.
        int32_t n = std::min<int32_t>(count, static_cast<int32_t>(text_.size()) - offset);
        std::memcpy(buffer, text_.data() + offset, static_cast<size_t>(n));
        return n;
    }
    std::vector<std::pair<int32_t, int32_t>> Reads;  // offset, count

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAEditReader>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    std::string text_;
};

// Repeats the alphabet. As 24576 is 945 * 26 + 6, the second chunk starts with 'g' and not 'a', so
// a chunk that is repeated, lost or swapped changes the text.
std::string Pattern(size_t size) {
    std::string s(size, ' ');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// Takes the length from the stream and doesn't stop at a NUL, so a trailing NUL remains visible to
// the comparison.
std::string Bytes(rtl::TMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// A read that answers fewer bytes than asked for ends the loop. With 24577 bytes the second read
// gives 1 byte and is the last; with 24576 the first read is full, so another one is needed to
// learn that the text has ended.
TEST(ReadReaderText, ChunksOf24576AndOneNul) {
    struct Case {
        size_t Size;
        std::vector<std::pair<int32_t, int32_t>> Reads;
    };
    const Case cases[] = {
        {0, {{0, 24576}}},
        {100, {{0, 24576}}},
        {24576, {{0, 24576}, {24576, 24576}}},  // the second read answers 0
        {24577, {{0, 24576}, {24576, 24576}}},
        {2 * 24576 + 5, {{0, 24576}, {24576, 24576}, {49152, 24576}}},
    };
    for (const Case& c : cases) {
        std::string text = Pattern(c.Size);
        rtl::IPtr<TCountingReader> reader(new TCountingReader(text));
        rtl::TMemoryStream stream;
        stream.WriteBuffer("<", 1);  // the text is appended to what the stream holds
        // The temporary pointer is gone when this statement ends, so the count checked below
        // covers `reader` and whatever the helper might have kept.
        fh::ReadReaderText(rtl::IPtr<ota::IOTAEditReader>(reader.get()), &stream);
        EXPECT_EQ(reader->Reads, c.Reads) << c.Size;
        EXPECT_EQ(Bytes(stream), "<" + text + std::string(1, '\0')) << c.Size;
        EXPECT_EQ(reader->RefCount(), 1) << c.Size;  // the helper kept no reference
    }
}

// Either argument being nil fails the assertion, each tested with the other one valid.
TEST(ReadReaderText, NilArgumentsFailTheAssertion) {
    rtl::TMemoryStream stream;
    auto a = AssertionOf([&] { fh::ReadReaderText(nullptr, &stream); });
    EXPECT_EQ(a.first, "Assertion failure");
    EXPECT_EQ(a.second, "FHOTALib");
    rtl::IPtr<ota::IOTAEditReader> reader(new TCountingReader("x"));
    EXPECT_EQ(AssertionOf([&] { fh::ReadReaderText(reader, nullptr); }).second, "FHOTALib");
    // Position 0 means the message starts with this text. The number after "line " is left open,
    // so the test doesn't depend on where the assertion stands in its source.
    EXPECT_EQ(MessageOf([&] { fh::ReadReaderText(nullptr, &stream); }).find("Assertion failure (FHOTALib, line "), 0u);
}

class EditorText : public HeadlessFixture {};

// Differs from ReadReaderText in two ways: what the stream held is dropped, and no NUL follows the
// text, not even for an empty file.
TEST_F(EditorText, ReadSourceEditorTextClearsTheStreamAndAddsNoNul) {
    for (size_t size : {size_t(0), size_t(16383), size_t(16384), size_t(40000)}) {
        std::string text = Pattern(size);
        // Each size gets a file name of its own, so no round works on a module opened by an
        // earlier one.
        auto unit = Open(WriteFile("Text" + std::to_string(size) + ".pas", text));
        rtl::TMemoryStream stream;
        stream.WriteBuffer("old bytes", 9);
        fh::ReadSourceEditorText(SourceOf(unit), &stream);
        EXPECT_EQ(Bytes(stream), text) << size;
    }
}

TEST_F(EditorText, DeleteEditorTextIsOneUndoStep) {
    auto unit = Open(DataFile("Plain.pas"));
    std::string before = unit->SourceEditor()->Text();
    // "{ The implementation ... }" is the third line; delete it without its line break.
    int32_t at = static_cast<int32_t>(before.find('{'));
    // The + 1 takes in the closing brace: with '{' at 10 and '}' at 30 the count is 21.
    int32_t count = static_cast<int32_t>(before.find('}')) + 1 - at;
    fh::DeleteEditorText(at, count, nullptr);  // the current source editor
    std::string after = unit->SourceEditor()->Text();
    EXPECT_EQ(after, before.substr(0, at) + before.substr(at + count));
    EXPECT_EQ(unit->SourceEditor()->Buffer().UndoCount(), 1);
    // The helper has to let go of its writer before it returns.
    EXPECT_FALSE(unit->SourceEditor()->WriterAlive());
    ASSERT_TRUE(unit->SourceEditor()->Undo());
    EXPECT_EQ(unit->SourceEditor()->Text(), before);
}

// Without an open editor the helper fails an assertion with a message of its own instead of
// answering nil.
TEST_F(EditorText, WriterNotAvailable) {
    auto a = AssertionOf([] { fh::GetEditWriter(); });  // nothing open
    EXPECT_EQ(a.first, "Edit writer not available");
    EXPECT_EQ(a.second, "FHOTALib");
    auto unit = Open(DataFile("Plain.pas"));
    EXPECT_TRUE(fh::GetEditWriter());
}

TEST_F(EditorText, FindImplementationOffsetSkipsCommentsAndStrings) {
    auto unit = Open(DataFile("Plain.pas"));
    std::string text = unit->SourceEditor()->Text();
    ota::TOTABufferOffset offset = -1;
    ASSERT_TRUE(fh::FindImplementationOffset(nullptr, offset));
    // The search text starts with the CR LF before the keyword, and + 2 steps over it. Asking for
    // a line break on both sides finds the keyword alone on its line, not the word inside the
    // comment above.
    EXPECT_EQ(offset, static_cast<int32_t>(text.find("\r\nimplementation\r\n") + 2));
    EXPECT_EQ(text.substr(static_cast<size_t>(offset), 14), "implementation");

    auto program = Open(DataFile("NoImpl.pas"));
    // Set back to -1 so the check below can tell that a failed search leaves the caller's offset
    // untouched.
    offset = -1;
    EXPECT_FALSE(fh::FindImplementationOffset(SourceOf(program), offset));
    EXPECT_EQ(offset, -1);
}

// A missing keyword answers false, but a missing editor fails the assertion.
TEST_F(EditorText, FindImplementationOffsetWithoutEditor) {
    ota::TOTABufferOffset offset = 0;
    auto a = AssertionOf([&] { fh::FindImplementationOffset(nullptr, offset); });
    EXPECT_EQ(a.first, "Can not get current source editor");
    EXPECT_EQ(a.second, "FHOTALib");
}

// The whole text of the editor given (not the current one) goes to the clipboard even
// while the user has a column block; the user's block and cursor stay as they were.
TEST_F(EditorText, CopyBufferToClipboardWithAColumnBlock) {
    auto unit = Open(DataFile("Plain.pas"));
    Open(DataFile("NoImpl.pas"));  // now the current module
    rtl::IPtr<ota::IOTASourceEditor> editor = SourceOf(unit);
    rtl::IPtr<ota::IOTAEditView> view = editor->GetEditView(0);
    view->SetCursorPos({3, 4});
    rtl::IPtr<ota::IOTAEditBlock> block = view->GetBlock();
    block->BeginBlock();
    view->SetCursorPos({6, 7});
    block->EndBlock();
    block->SetStyle(ota::btColumn);
    // Moves the cursor away from the block's end, so putting back the block alone would not
    // satisfy the cursor check at the end.
    view->SetCursorPos({2, 5});
    std::string columnText = block->GetText();
    ASSERT_EQ(columnText, "ter\r\n\r\nnst\r\nCap\r\n");
    vcl::Clipboard().SetAsText("before");

    fh::CopyBufferToClipboard(editor);

    EXPECT_EQ(vcl::Clipboard().AsText(), unit->SourceEditor()->Text());
    EXPECT_EQ(block->GetStyle(), ota::btColumn);
    EXPECT_TRUE(block->GetVisible());
    // Edit positions count columns from 1 and character positions from 0, so the block set from
    // column 3 to column 6 reads as 2 and 5 here.
    EXPECT_EQ(editor->GetBlockStart(), (ota::TOTACharPos{2, 4}));
    EXPECT_EQ(editor->GetBlockAfter(), (ota::TOTACharPos{5, 7}));
    EXPECT_EQ(block->GetText(), columnText);
    EXPECT_EQ(view->GetCursorPos(), (ota::TOTAEditPos{2, 5}));
}

// With no view there is no block to copy through, so the clipboard keeps its text. A nil editor is
// a different case and fails the assertion.
TEST_F(EditorText, CopyBufferToClipboardWithoutViewsDoesNothing) {
    auto project = Open(DataFile("ProjU.dpr"));
    ASSERT_EQ(SourceOf(project)->GetEditViewCount(), 0);
    vcl::Clipboard().SetAsText("kept");
    fh::CopyBufferToClipboard(SourceOf(project));
    EXPECT_EQ(vcl::Clipboard().AsText(), "kept");
    EXPECT_EQ(AssertionOf([] { fh::CopyBufferToClipboard(nullptr); }).second, "FHOTALib");
}

}  // namespace
