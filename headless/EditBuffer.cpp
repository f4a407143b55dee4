// The edit buffer: a gap buffer with undo steps and a lazily rebuilt line index.
#include "headless/EditBuffer.h"

#include <algorithm>
#include <cstring>

#include "platform/SysUtils.h"

namespace headless {

// The gap starts empty at the end of the text, so the first insertion makes Reserve allocate one.
TEditBuffer::TEditBuffer(std::string_view text) : data_(text) {
    gapStart_ = gapEnd_ = static_cast<int32_t>(data_.size());
}

std::string TEditBuffer::Text() const {
    std::string s;
    s.reserve(static_cast<size_t>(Length()));
    s.append(data_, 0, static_cast<size_t>(gapStart_));
    s.append(data_, static_cast<size_t>(gapEnd_), std::string::npos);
    return s;
}

// Offsets count text bytes, not positions in data_. With the gap at 2 and 5 bytes long, copying 3
// bytes from offset 1 takes one byte before the gap, then two from data_ index 7. A negative
// offset, or one at or past the end, copies nothing and returns 0.
int32_t TEditBuffer::CopyOut(int32_t offset, char* buffer, int32_t count) const {
    int32_t len = Length();
    if (offset < 0 || count <= 0 || offset >= len) return 0;
    count = std::min(count, len - offset);
    int32_t done = 0;
    if (offset < gapStart_) {
        int32_t n = std::min(count, gapStart_ - offset);
        std::memcpy(buffer, data_.data() + offset, static_cast<size_t>(n));
        done = n;
    }
    if (done < count) {
        size_t from = static_cast<size_t>(offset + done) + gapLength();
        std::memcpy(buffer + done, data_.data() + from, static_cast<size_t>(count - done));
    }
    return count;
}

// A negative offset moves to 0 without shortening the count; a count running past the end is cut
// there.
std::string TEditBuffer::Slice(int32_t offset, int32_t count) const {
    int32_t len = Length();
    if (offset < 0) offset = 0;
    if (count <= 0 || offset >= len) return {};
    std::string s(static_cast<size_t>(std::min(count, len - offset)), '\0');
    CopyOut(offset, s.data(), static_cast<int32_t>(s.size()));
    return s;
}

// Only the bytes between the old and new gap positions move. The ranges can overlap when the gap
// is shorter than that stretch, hence memmove.
void TEditBuffer::MoveGap(int32_t offset) {
    if (offset == gapStart_) return;
    char* d = data_.data();
    size_t gap = gapLength();
    if (offset < gapStart_) {
        size_t n = static_cast<size_t>(gapStart_ - offset);
        std::memmove(d + offset + gap, d + offset, n);
    } else {
        size_t n = static_cast<size_t>(offset - gapStart_);
        std::memmove(d + gapStart_, d + gapEnd_, n);
    }
    gapStart_ = offset;
    gapEnd_ = offset + static_cast<int32_t>(gap);
}

// Growing by at least half the storage plus 4096 bytes keeps a run of small insertions from
// copying the text each time.
void TEditBuffer::Reserve(size_t extra) {
    if (gapLength() >= extra) return;
    size_t tail = data_.size() - static_cast<size_t>(gapEnd_);
    size_t newGap = std::max(extra, data_.size() / 2 + 4096);
    std::string grown;
    grown.reserve(static_cast<size_t>(gapStart_) + newGap + tail);
    grown.append(data_, 0, static_cast<size_t>(gapStart_));
    grown.append(newGap, '\0');
    grown.append(data_, static_cast<size_t>(gapEnd_), tail);
    data_.swap(grown);
    gapEnd_ = gapStart_ + static_cast<int32_t>(newGap);
}

// Removed bytes are swallowed by widening the gap over them. Nothing is range-checked or recorded
// for undo here, and the inserted text must not point into data_, which may be moved or
// reallocated first.
void TEditBuffer::Replace(int32_t offset, int32_t removeCount, std::string_view insert) {
    MoveGap(offset);
    gapEnd_ += removeCount;
    if (!insert.empty()) {
        Reserve(insert.size());
        std::memcpy(data_.data() + gapStart_, insert.data(), insert.size());
        gapStart_ += static_cast<int32_t>(insert.size());
    }
    LinesDirtyFrom(offset);
}

// Plays a step and carries the marks along. Replacing 3 bytes at 10 by 5 moves a mark at 13 to 15,
// pulls one at 12 back to 10 and leaves one at 10. A pure insertion at a mark leaves it before the
// new text.
void TEditBuffer::Play(const std::vector<TTextEdit>& step, bool forward) {
    auto one = [this](const TTextEdit& e, const std::string& removed, const std::string& inserted) {
        int32_t r = static_cast<int32_t>(removed.size());
        int32_t i = static_cast<int32_t>(inserted.size());
        Replace(e.Offset, r, inserted);
        for (TTextMark* m : marks_) {
            if (m->Offset >= e.Offset + r && (r > 0 || m->Offset > e.Offset))
                m->Offset += i - r;
            else if (m->Offset > e.Offset) {
                m->Offset = e.Offset;
                m->Beyond = 0;
            }
        }
    };
    // Each offset assumes the step's earlier edits are in place, so undo runs backwards with the
    // removed and inserted texts exchanged.
    if (forward)
        for (const TTextEdit& e : step) one(e, e.Removed, e.Inserted);
    else
        for (auto it = step.rbegin(); it != step.rend(); ++it) one(*it, it->Inserted, it->Removed);
    ++changeCount_;
}

// Offsets refer to the text before the step. The whole list is checked first, so a refused step
// changes nothing; touching changes are accepted.
void TEditBuffer::Apply(const std::vector<TTextChange>& changes) {
    int32_t len = Length();
    int32_t last = 0;
    for (const TTextChange& c : changes) {
        if (c.Offset < last || c.RemoveCount < 0 || c.Offset + c.RemoveCount > len)
            throw rtl::Exception("Edit outside the text or out of order at offset " + rtl::IntToStr(c.Offset));
        last = c.Offset + c.RemoveCount;
    }
    std::vector<TTextEdit> step;
    int32_t delta = 0;
    for (const TTextChange& c : changes) {
        if (c.RemoveCount == 0 && c.Inserted.empty()) continue;
        TTextEdit e;
        // Shifts the offset by what earlier changes added: after 3 bytes inserted at 5, a change
        // given at 10 is played at 13.
        e.Offset = c.Offset + delta;
        e.Removed = Slice(c.Offset, c.RemoveCount);  // offsets before the step: the text is unchanged so far
        e.Inserted = c.Inserted;
        delta += static_cast<int32_t>(c.Inserted.size()) - c.RemoveCount;
        step.push_back(std::move(e));
    }
    if (step.empty()) return;
    // Removed bytes were read from the text before the step; the edits are played after.
    steps_.resize(static_cast<size_t>(undoCount_));
    // If the saved state was among the undone steps just dropped, no undo or redo can reach it
    // again. Otherwise the same depth on the new branch would pass for it.
    if (savedAt_ > undoCount_) savedAt_ = -1;
    Play(step, true);
    steps_.push_back(std::move(step));
    ++undoCount_;
}

// The step stays in steps_ for Redo until Apply cuts the list back to undoCount_.
bool TEditBuffer::Undo() {
    if (!CanUndo()) return false;
    --undoCount_;
    Play(steps_[static_cast<size_t>(undoCount_)], false);
    return true;
}

bool TEditBuffer::Redo() {
    if (!CanRedo()) return false;
    Play(steps_[static_cast<size_t>(undoCount_)], true);
    ++undoCount_;
    return true;
}

void TEditBuffer::MarkSaved() {
    savedAt_ = undoCount_;
    forcedModified_ = false;
}

void TEditBuffer::RemoveMark(TTextMark* mark) { std::erase(marks_, mark); }

// ---- lines ----------------------------------------------------------------------------

void TEditBuffer::LinesDirtyFrom(int32_t offset) {
    // Line starts at or before the change stay; the ones after it are found again.
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    // A line start equal to the offset survives because it depends on the byte before it, which
    // did not change.
    lineStarts_.erase(it, lineStarts_.end());
    linesComplete_ = false;
}

// Scanning resumes at the last line start still known. Empty text has one line, and a closing LF
// opens an empty last one.
void TEditBuffer::EnsureLines() {
    if (linesComplete_) return;
    if (lineStarts_.empty()) lineStarts_.push_back(0);
    int32_t len = Length();
    for (int32_t p = lineStarts_.back(); p < len; ++p)
        if (At(p) == '\n') lineStarts_.push_back(p + 1);
    linesComplete_ = true;
}

int32_t TEditBuffer::LineCount() {
    EnsureLines();
    return static_cast<int32_t>(lineStarts_.size());
}

int32_t TEditBuffer::LineStart(int32_t line) {
    EnsureLines();
    line = std::clamp(line, 1, static_cast<int32_t>(lineStarts_.size()));
    return lineStarts_[static_cast<size_t>(line - 1)];
}

int32_t TEditBuffer::LineEnd(int32_t line) {
    EnsureLines();
    line = std::clamp(line, 1, static_cast<int32_t>(lineStarts_.size()));
    if (line == static_cast<int32_t>(lineStarts_.size())) return Length();
    int32_t end = lineStarts_[static_cast<size_t>(line)] - 1;  // the LF
    if (end > lineStarts_[static_cast<size_t>(line - 1)] && At(end - 1) == '\r') --end;
    return end;
}

// Positions outside the text or past a line's end are pulled back to the nearest end.
int32_t TEditBuffer::OffsetOf(int32_t line, int32_t charIndex) {
    if (line < 1) return 0;
    if (line > LineCount()) return Length();
    int32_t start = LineStart(line);
    int32_t end = LineEnd(line);
    if (charIndex < 0) charIndex = 0;
    return charIndex >= end - start ? end : start + charIndex;
}

void TEditBuffer::PositionOf(int32_t offset, int32_t& line, int32_t& charIndex) {
    EnsureLines();
    offset = std::clamp(offset, 0, Length());
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    line = static_cast<int32_t>(it - lineStarts_.begin());
    charIndex = offset - lineStarts_[static_cast<size_t>(line - 1)];
}

TTextMark TEditBuffer::MarkAt(int32_t line, int32_t charIndex) {
    TTextMark m;
    m.Set = true;
    m.Offset = OffsetOf(line, charIndex);
    if (line >= 1 && line <= LineCount()) {
        int32_t width = LineEnd(line) - LineStart(line);
        if (charIndex > width) m.Beyond = charIndex - width;
    }
    return m;
}

void TEditBuffer::MarkPosition(const TTextMark& mark, int32_t& line, int32_t& charIndex) {
    PositionOf(mark.Offset, line, charIndex);
    charIndex += mark.Beyond;
}

}  // namespace headless
