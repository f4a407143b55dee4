// The edit buffer: a gap buffer with undo steps and a lazily rebuilt line index.
#include "headless/modules/EditBuffer.h"

#include <algorithm>
#include <cstring>

#include "platform/SysUtils.h"

namespace headless {

TEditBuffer::TEditBuffer(std::string_view text) : data_(text) {
    // The gap starts empty at the end of the text, so the first insertion makes Reserve build one.
    gapStart_ = gapEnd_ = static_cast<int32_t>(data_.size());
}

std::string TEditBuffer::Text() const {
    std::string s;
    s.reserve(static_cast<size_t>(Length()));
    s.append(data_, 0, static_cast<size_t>(gapStart_));
    s.append(data_, static_cast<size_t>(gapEnd_), std::string::npos);
    return s;
}

// Copies in up to two pieces, one from each side of the gap, and returns the number of bytes
// written. A negative offset gives 0 here, where Slice starts at 0 instead.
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

std::string TEditBuffer::Slice(int32_t offset, int32_t count) const {
    std::string s;
    int32_t len = Length();
    // A negative offset moves to 0 without shortening count: Slice(-2, 5) gives the first five
    // bytes.
    if (offset < 0) offset = 0;
    if (count <= 0 || offset >= len) return s;
    s.reserve(static_cast<size_t>(std::min(count, len - offset)));
    AppendSlice(s, offset, count);
    return s;
}

void TEditBuffer::AppendSlice(std::string& out, int32_t offset, int32_t count) const {
    int32_t len = Length();
    if (offset < 0) offset = 0;
    if (count <= 0 || offset >= len) return;
    count = std::min(count, len - offset);
    if (offset < gapStart_) {
        int32_t n = std::min(count, gapStart_ - offset);
        out.append(data_, static_cast<size_t>(offset), static_cast<size_t>(n));
        offset += n;
        count -= n;
    }
    if (count > 0) out.append(data_, static_cast<size_t>(offset) + gapLength(), static_cast<size_t>(count));
}

// Slides the bytes between the old and the new gap position across to the other side; the gap's
// length stays. With gapStart_ 4 and gapEnd_ 7, MoveGap(1) moves bytes 1 to 3 to 4 to 6 and leaves
// the gap from 1 to 4. Source and target can overlap, hence memmove.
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

void TEditBuffer::Reserve(size_t extra) {
    if (gapLength() >= extra) return;
    size_t tail = data_.size() - static_cast<size_t>(gapEnd_);
    // Growing by half the storage plus 4096 bytes keeps repeated typing from copying the whole
    // text at each insertion.
    size_t newGap = std::max(extra, data_.size() / 2 + 4096);
    // Built aside and swapped in last, so a failed allocation leaves data_ and the gap as they
    // were.
    std::string grown;
    grown.reserve(static_cast<size_t>(gapStart_) + newGap + tail);
    grown.append(data_, 0, static_cast<size_t>(gapStart_));
    grown.append(newGap, '\0');
    grown.append(data_, static_cast<size_t>(gapEnd_), tail);
    data_.swap(grown);
    gapEnd_ = gapStart_ + static_cast<int32_t>(newGap);
}

// After MoveGap the bytes to remove lie right behind the gap, so moving gapEnd_ over them deletes
// them. On "hello", Replace(1, 3, "a") gives "hao". The range must lie inside the text, and insert
// must not point into data_, whose bytes may move.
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

namespace {

// Grows a container geometrically to hold `count` elements, so that growing it again and
// again stays linear.
template <class C>
void ReserveFor(C& c, size_t count) {
    if (count > c.capacity()) c.reserve(std::max(count, c.capacity() * 2));
}

}  // namespace

void TEditBuffer::Play(size_t index, bool forward, bool roomMade) {
    const bool lastStep = index + 1 == steps_.size();
    const TTextEdit* first = undoEdits_.data() + steps_[index].Edit;
    const TTextEdit* last = undoEdits_.data() + (lastStep ? undoEdits_.size() : steps_[index + 1].Edit);
    // The gap the whole step needs, made before anything changes: the edits then fit.
    if (!roomMade) {
        // need is the peak of the running growth, not its final sum: edits that grow the text by
        // 5, -8 and 10 reach 5, -3 and 7, so a gap of 7 does. Undo plays the edits from the last
        // to the first, so its peak is taken in that order.
        int64_t need = 0, grow = 0;
        for (size_t k = 0, n = static_cast<size_t>(last - first); k < n; ++k) {
            const TTextEdit& e = forward ? first[k] : last[-1 - static_cast<ptrdiff_t>(k)];
            grow += forward ? e.InsertCount - e.RemoveCount : e.RemoveCount - e.InsertCount;
            need = std::max(need, grow);
        }
        Reserve(static_cast<size_t>(need));
    }
    auto one = [this](const TTextEdit& e, int32_t r, size_t insertedAt, int32_t i) {
        Replace(e.Offset, r, std::string_view(undoBytes_.data() + insertedAt, static_cast<size_t>(i)));
        for (TTextMark* m : marks_) {
            if (m->Offset <= e.Offset) continue;  // before the edit, or at an insertion
            // For an edit at 10 that takes 4 bytes and puts 1, a mark at 14 goes to 11 and one at
            // 12 to 10.
            if (m->Offset >= e.Offset + r)
                m->Offset += i - r;
            else {
                m->Offset = e.Offset;
                m->Beyond = 0;
            }
        }
    };
    if (forward) {
        size_t bytes = steps_[index].Bytes;
        for (const TTextEdit* e = first; e != last; ++e) {
            one(*e, e->RemoveCount, bytes + static_cast<size_t>(e->RemoveCount), e->InsertCount);
            bytes += static_cast<size_t>(e->RemoveCount) + static_cast<size_t>(e->InsertCount);
        }
    } else {
        // Undo reads the step's bytes from their end backward. The reverse order matters, because
        // an edit's offset counts in the text as the edits before it left it.
        size_t bytes = lastStep ? undoBytes_.size() : steps_[index + 1].Bytes;
        for (const TTextEdit* e = last; e != first;) {
            --e;
            bytes -= static_cast<size_t>(e->RemoveCount) + static_cast<size_t>(e->InsertCount);
            one(*e, e->InsertCount, bytes, e->RemoveCount);
        }
    }
    ++changeCount_;
}

void TEditBuffer::Apply(const std::vector<TTextChange>& changes) {
    int32_t len = Length();
    int32_t last = 0;
    size_t edits = 0, bytes = 0;
    int64_t need = 0, grow = 0;  // the gap the step needs, as Play finds it
    for (const TTextChange& c : changes) {
        // last starts at 0, so this also catches a negative offset. The whole list is checked
        // before the first change is stored.
        if (c.Offset < last || c.RemoveCount < 0 || c.Offset + c.RemoveCount > len)
            throw rtl::Exception("Edit outside the text or out of order at offset " + rtl::IntToStr(c.Offset));
        last = c.Offset + c.RemoveCount;
        if (c.RemoveCount == 0 && c.Inserted.empty()) continue;
        ++edits;
        bytes += static_cast<size_t>(c.RemoveCount) + c.Inserted.size();
        grow += static_cast<int64_t>(c.Inserted.size()) - c.RemoveCount;
        need = std::max(need, grow);
    }
    if (edits == 0) return;
    // The redo list goes; the room for the step, in the text and in the undo list, is
    // made before anything changes.
    Reserve(static_cast<size_t>(need));
    const size_t keep = static_cast<size_t>(undoCount_);
    const size_t keepEdits = keep < steps_.size() ? steps_[keep].Edit : undoEdits_.size();
    const size_t keepBytes = keep < steps_.size() ? steps_[keep].Bytes : undoBytes_.size();
    // The appends below fit the capacity made here, so a failed allocation cannot leave half a
    // step recorded.
    ReserveFor(steps_, keep + 1);
    ReserveFor(undoEdits_, keepEdits + edits);
    ReserveFor(undoBytes_, keepBytes + bytes);
    if (keep < steps_.size()) {
        steps_.resize(keep);
        undoEdits_.resize(keepEdits);
        undoBytes_.resize(keepBytes);
    }
    // The saved state lay in the dropped redo steps, so no undo or redo can lead back to it.
    if (savedAt_ > undoCount_) savedAt_ = -1;
    steps_.push_back({keepEdits, keepBytes});
    // Turns offsets of the old text into offsets after the earlier edits: if 2 bytes at 10 become
    // 5, a change at 20 is recorded at 23.
    int32_t delta = 0;
    for (const TTextChange& c : changes) {
        if (c.RemoveCount == 0 && c.Inserted.empty()) continue;
        const int32_t inserted = static_cast<int32_t>(c.Inserted.size());
        undoEdits_.push_back({c.Offset + delta, c.RemoveCount, inserted});
        // Offsets before the step: the text is unchanged until the step is played.
        AppendSlice(undoBytes_, c.Offset, c.RemoveCount);
        undoBytes_.append(c.Inserted);
        delta += inserted - c.RemoveCount;
    }
    Play(keep, true, true);
    ++undoCount_;
}

bool TEditBuffer::Undo() {
    if (!CanUndo()) return false;
    // Play makes its room before it changes the text, so if that raises, undoCount_ still fits the
    // text.
    Play(static_cast<size_t>(undoCount_ - 1), false);
    --undoCount_;
    return true;
}

bool TEditBuffer::Redo() {
    if (!CanRedo()) return false;
    Play(static_cast<size_t>(undoCount_), true);
    ++undoCount_;
    return true;
}

void TEditBuffer::MarkSaved() {
    // Modified compares against this count, so undoing away from it and redoing back turns the
    // flag on and off again.
    savedAt_ = undoCount_;
    forcedModified_ = false;
}

void TEditBuffer::RemoveMark(TTextMark* mark) { std::erase(marks_, mark); }

// ---- lines ----------------------------------------------------------------------------

void TEditBuffer::LinesDirtyFrom(int32_t offset) {
    // Line starts at or before the change stay; the ones after it are found again.
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    // A start equal to offset stays too, because it depends on the line break before it, which the
    // change does not touch.
    lineStarts_.erase(it, lineStarts_.end());
    linesComplete_ = false;
}

void TEditBuffer::EnsureLines() {
    if (linesComplete_) return;
    if (lineStarts_.empty()) lineStarts_.push_back(0);
    // The line breaks from the last known line start on, in the text before the gap and
    // in the text after it; base[p] is the byte at offset p of the text.
    auto scan = [this](const char* base, int32_t from, int32_t to) {
        while (from < to) {
            const void* hit = std::memchr(base + from, '\n', static_cast<size_t>(to - from));
            if (!hit) break;
            from = static_cast<int32_t>(static_cast<const char*>(hit) - base) + 1;
            lineStarts_.push_back(from);
        }
    };
    const int32_t from = lineStarts_.back();
    if (from < gapStart_) scan(data_.data(), from, gapStart_);
    // Adding the gap's length makes offset gapStart_ fall on gapEnd_; max keeps the scan from
    // going over text before the last known line start.
    scan(data_.data() + gapLength(), std::max(from, gapStart_), Length());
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
