// The text of one source file as the editor holds it: its bytes exactly as they were on
// disk (CR LF or LF line ends as the file has them, nothing converted), in a gap buffer,
// with undo and redo, marks that move with the text, and the conversions between byte
// offsets and line/column positions.
//
// Lines end at LF; a CR right before the LF belongs to the line break. Columns count
// bytes. A text of n line breaks has n + 1 lines (a text that ends with a line break
// has an empty last line, as the editor shows it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

// One change asked of a text: at Offset (in the text as it was before the whole step),
// RemoveCount bytes go and Inserted comes.
struct TTextChange {
    int32_t Offset = 0;
    int32_t RemoveCount = 0;
    std::string Inserted;
};

// A position that follows the text as it changes (bookmarks, the block's bounds): a byte
// offset plus the columns it stands past the end of its line (0 within the line).
struct TTextMark {
    int32_t Offset = 0;
    int32_t Beyond = 0;
    bool Set = false;
};

class TEditBuffer {
public:
    explicit TEditBuffer(std::string_view text = {});
    TEditBuffer(const TEditBuffer&) = delete;
    TEditBuffer& operator=(const TEditBuffer&) = delete;

    int32_t Length() const { return static_cast<int32_t>(data_.size() - gapLength()); }
    std::string Text() const;
    // Up to `count` bytes from `offset`; fewer at the end of the text.
    std::string Slice(int32_t offset, int32_t count) const;
    // Appends what Slice would return to `out`.
    void AppendSlice(std::string& out, int32_t offset, int32_t count) const;
    int32_t CopyOut(int32_t offset, char* buffer, int32_t count) const;
    char At(int32_t offset) const { return offset < gapStart_ ? data_[offset] : data_[offset + gapLength()]; }

    // Applies the changes, which lie at ascending offsets of the text as it is before the
    // step and do not overlap, as one undo step; the redo list is dropped. A step that
    // changes nothing records nothing. Changes outside the text raise rtl::Exception
    // before anything is changed.
    void Apply(const std::vector<TTextChange>& changes);
    bool CanUndo() const { return undoCount_ > 0; }
    bool CanRedo() const { return undoCount_ < static_cast<int>(steps_.size()); }
    bool Undo();  // false when there is nothing to undo
    bool Redo();
    int UndoCount() const { return undoCount_; }

    // Changed since it was loaded or last saved (MarkSaved), or marked as changed.
    bool Modified() const { return forcedModified_ || savedAt_ != undoCount_; }
    void MarkSaved();
    void MarkModified() { forcedModified_ = true; }
    // Counts every change of the text (new steps, undo, redo).
    uint64_t ChangeCount() const { return changeCount_; }

    // The marks the buffer moves along with its text; the owner keeps them alive until it
    // removes them. A mark inside a removed stretch goes to its start.
    void AddMark(TTextMark* mark) { marks_.push_back(mark); }
    void RemoveMark(TTextMark* mark);

    // Lines and columns. Line numbers count from 1, columns (char indexes) from 0.
    int32_t LineCount();
    int32_t LineStart(int32_t line);  // line clamped to 1..LineCount
    // The offset of the line's line break (its CR of a CR LF), or the text's end.
    int32_t LineEnd(int32_t line);
    // Offset of (line, charIndex): a char index past the line's end gives the line's end,
    // a line past the last the text's length, a line below 1 offset 0.
    int32_t OffsetOf(int32_t line, int32_t charIndex);
    // (line, charIndex) of an offset, clamped to the text.
    void PositionOf(int32_t offset, int32_t& line, int32_t& charIndex);

    // A mark at (line, charIndex), columns past the line's end kept.
    TTextMark MarkAt(int32_t line, int32_t charIndex);
    void MarkPosition(const TTextMark& mark, int32_t& line, int32_t& charIndex);

private:
    // One change of a step: at Offset, RemoveCount bytes went and InsertCount bytes came.
    // Their bytes follow those of the edit before in undoBytes_: the removed ones, then
    // the inserted.
    struct TTextEdit {
        int32_t Offset;
        int32_t RemoveCount;
        int32_t InsertCount;
    };
    // Where a step's edits and bytes begin; they run to the next step's (or the end).
    struct TStepStart {
        size_t Edit;
        size_t Bytes;
    };

    size_t gapLength() const { return gapEnd_ - gapStart_; }
    void MoveGap(int32_t offset);
    void Reserve(size_t extra);
    void Replace(int32_t offset, int32_t removeCount, std::string_view insert);
    // Applies step `index` forward (or its inverse) and moves the marks; makes the gap
    // the step needs unless the caller did.
    void Play(size_t index, bool forward, bool roomMade = false);
    void LinesDirtyFrom(int32_t offset);
    void EnsureLines();

    std::string data_;  // text before the gap, the gap, text after the gap
    int32_t gapStart_ = 0;
    int32_t gapEnd_ = 0;

    // The undo steps: all their edits in one list, all their bytes in one string, so a
    // step costs no allocation of its own.
    std::vector<TStepStart> steps_;
    std::vector<TTextEdit> undoEdits_;
    std::string undoBytes_;
    int undoCount_ = 0;  // steps_[0 .. undoCount_ - 1] are done
    int savedAt_ = 0;    // undoCount_ when last saved; -1 when that state is gone
    bool forcedModified_ = false;
    uint64_t changeCount_ = 0;

    std::vector<TTextMark*> marks_;

    // lineStarts_[i] is the offset of line i + 1; valid for lines whose start is at or
    // before linesValidTo_.
    std::vector<int32_t> lineStarts_;
    int32_t linesValidTo_ = -1;
    bool linesComplete_ = false;
};

}  // namespace headless
