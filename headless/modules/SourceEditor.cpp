/*
 * Holds one source file's text for the open tools interfaces: its buffer, marked block, views and
 * the objects that read and edit it. A reader copies straight from the buffer, while a writer
 * collects changes against the text as it stood and hands them to ApplyStep when its last
 * reference goes. One writer may exist at a time, and Undo and Redo refuse while it lives, because
 * its offsets refer to the unedited text. The block is two marks registered with the buffer, from
 * which BlockRemoval and BlockText work out ranges. Close takes the views down first, then tells
 * the notifiers, then marks the editor closed.
 */
#include "headless/modules/SourceEditor.h"

#include <algorithm>
#include <utility>

#include "headless/modules/EditView.h"
#include "headless/modules/Modules.h"
#include "platform/Classes.h"

namespace headless {

namespace {

// Holds a counted reference, so the editor outlives its readers. Nothing is cached: each call
// reads the buffer as it is then, including steps applied since the reader was made.
class TEditReader : public rtl::TInterfacedObject, public virtual ota::IOTAEditReader {
public:
    explicit TEditReader(TSourceEditor* editor) : editor_(editor) {}
    int32_t GetText(ota::TOTABufferOffset offset, char* buffer, int32_t count) override {
        if (offset < 0 || count < 0) throw rtl::Exception("Invalid reader offset or count");
        return editor_->Buffer().CopyOut(offset, buffer, count);
    }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAEditReader>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    rtl::IPtr<TSourceEditor> editor_;
};

// Collects the changes of one pass over the original text; they become the buffer's
// text, as one undo step, when the last reference goes. The list is the editor's, empty
// between writers and kept from one to the next (an editor has one writer at a time).
class TEditWriter : public rtl::TInterfacedObject, public virtual ota::IOTAEditWriter {
public:
    TEditWriter(TSourceEditor* editor, std::vector<TTextChange>& changes)
        : editor_(editor), length_(editor->Buffer().Length()), changes_(changes) {}
    // Changes are dropped when the editor closed before the writer was released. An exception must
    // not leave a destructor, so a failed step is reported instead. The list is emptied before
    // WriterEnded because the next writer is given the same one and must find it empty.
    ~TEditWriter() override {
        try {
            if (!changes_.empty() && !editor_->Closed()) editor_->ApplyStep(changes_);
        } catch (...) {
            ReportNotifierError();
        }
        changes_.clear();
        editor_->WriterEnded();
    }
    void CopyTo(ota::TOTABufferOffset offset) override {
        Check(offset);
        pos_ = offset;
    }
    // Text between the position and the offset goes. A change that ends at the position is
    // extended instead of a new one being added: after Insert("ab") at 10, DeleteTo(15) turns {10,
    // 0, "ab"} into {10, 5, "ab"}.
    void DeleteTo(ota::TOTABufferOffset offset) override {
        Check(offset);
        if (offset == pos_) return;
        if (!changes_.empty() && changes_.back().Offset + changes_.back().RemoveCount == pos_)
            changes_.back().RemoveCount += offset - pos_;
        else
            changes_.push_back({pos_, offset - pos_, {}});
        pos_ = offset;
    }
    // The position stays put, since it counts original text only, so successive inserts join in
    // call order. After DeleteTo moved from 10 to 15, the last change ends at 15 and takes the
    // text, making one replacement.
    void Insert(const std::string& text) override {
        if (text.empty()) return;
        if (!changes_.empty() && changes_.back().Offset + changes_.back().RemoveCount == pos_)
            changes_.back().Inserted += text;
        else
            changes_.push_back({pos_, 0, text});
    }
    // A place in the original text: the buffer is untouched until the writer goes, so text
    // inserted so far does not count.
    ota::TOTACharPos GetCurrentPos() override {
        int32_t line = 0, ch = 0;
        editor_->Buffer().PositionOf(pos_, line, ch);
        return {ota::ClampColumn(ch), line};
    }
    ota::TOTABufferOffset GetPosition() override { return pos_; }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAEditWriter>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    void Check(ota::TOTABufferOffset offset) const {
        // Moving only forward keeps the collected changes in ascending order and free of overlaps.
        if (offset < pos_)
            throw rtl::Exception("Edit writer: offset " + rtl::IntToStr(offset) + " is behind the position " +
                                 rtl::IntToStr(pos_));
        // An offset equal to the length is allowed, so text can be appended at the very end.
        if (offset > length_)
            throw rtl::Exception("Edit writer: offset " + rtl::IntToStr(offset) + " is past the end of the text (" +
                                 rtl::IntToStr(length_) + ")");
    }

    // Also keeps changes_ valid, as that list is a member of the editor.
    rtl::IPtr<TSourceEditor> editor_;
    int32_t length_;
    int32_t pos_ = 0;
    std::vector<TTextChange>& changes_;
};

}  // namespace

TSourceEditor::TSourceEditor(TModule& module, std::string fileName, std::string bytes)
    : module_(&module), fileName_(std::move(fileName)), buffer_(bytes), diskVersion_(rtl::FileVersionOf(bytes)) {
    // The buffer keeps the addresses of these two marks, so they are assigned in place from here
    // on and taken out again in the destructor.
    buffer_.AddMark(&block_.Start);
    buffer_.AddMark(&block_.After);
}

TSourceEditor::~TSourceEditor() {
    buffer_.RemoveMark(&block_.Start);
    buffer_.RemoveMark(&block_.After);
}

bool TSourceEditor::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAEditor, ota::IOTASourceEditor>(this, iid, obj) ||
           rtl::TInterfacedObject::GetInterface(iid, obj);
}

rtl::IPtr<ota::IOTAModule> TSourceEditor::GetModule() { return rtl::IPtr<ota::IOTAModule>(module_.get()); }

void TSourceEditor::Show() {
    if (!closed_) module_->Services().ShowModule(*module_, false);
}

rtl::IPtr<ota::IOTAEditReader> TSourceEditor::CreateReader() {
    return rtl::IPtr<ota::IOTAEditReader>(new TEditReader(this));
}

rtl::IPtr<ota::IOTAEditWriter> TSourceEditor::CreateUndoableWriter() {
    if (writerAlive_) throw rtl::Exception("Another writer of " + fileName_ + " is still open");
    rtl::IPtr<ota::IOTAEditWriter> w(new TEditWriter(this, writerChanges_));
    // Set only once the writer exists: if making it throws, the editor is not left locked.
    writerAlive_ = true;
    return w;
}

rtl::IPtr<ota::IOTAEditView> TSourceEditor::GetEditView(int index) {
    if (index < 0 || index >= GetEditViewCount()) throw rtl::EListError::IndexOutOfBounds(index);
    return rtl::IPtr<ota::IOTAEditView>(views_[static_cast<size_t>(index)].get());
}

void TSourceEditor::SetFileName(std::string fileName) {
    fileName_ = std::move(fileName);
    // Bringing a window's front page forward again makes it read its tab names anew.
    for (const auto& v : views_)
        if (TEditWindow* w = v->Window()) w->BringToFront(w->FrontPage());
}

// The two ends are set independently and may be in either order; BlockRemoval and BlockText sort
// them.
void TSourceEditor::SetBlockStart(const ota::TOTACharPos& pos) { block_.Start = MarkOf(pos); }
void TSourceEditor::SetBlockAfter(const ota::TOTACharPos& pos) { block_.After = MarkOf(pos); }

ota::TOTACharPos TSourceEditor::CharPosOf(const TTextMark& mark) {
    if (!mark.Set) return {0, 0};
    int32_t line = 0, ch = 0;
    buffer_.MarkPosition(mark, line, ch);
    return {ota::ClampColumn(ch), line};
}

TTextMark TSourceEditor::MarkOf(const ota::TOTACharPos& pos) {
    if (pos.Line < 1) return {};
    int32_t line = std::min(pos.Line, buffer_.LineCount());
    return buffer_.MarkAt(line, pos.CharIndex < 0 ? 0 : pos.CharIndex);
}

bool TSourceEditor::Undo() {
    // An undo here would shift the text under the offsets and the length that the open writer
    // works with.
    if (writerAlive_) throw rtl::Exception("Cannot undo while a writer of " + fileName_ + " is open");
    return buffer_.Undo();
}

bool TSourceEditor::Redo() {
    if (writerAlive_) throw rtl::Exception("Cannot redo while a writer of " + fileName_ + " is open");
    return buffer_.Redo();
}

void TSourceEditor::ApplyStep(const std::vector<TTextChange>& changes) { buffer_.Apply(changes); }

void TSourceEditor::PopBlock() {
    if (blockSaves_.empty()) return;
    // Copies into the existing marks, so the addresses registered with the buffer stay right.
    block_ = blockSaves_.back();
    blockSaves_.pop_back();
}

// ---- the block ----------------------------------------------------------------------

namespace {

struct TColumnSpan {
    int32_t FirstLine, LastLine, Left, Right;
};

}  // namespace

// Works out what deleting the block would remove, without changing the buffer. The result is empty
// for a hidden, unset or zero-width block; otherwise its changes ascend and refer to the current
// text, the form ApplyStep takes.
std::vector<TTextChange> TSourceEditor::BlockRemoval() {
    std::vector<TTextChange> out;
    if (!block_.Visible || !block_.Start.Set || !block_.After.Set) return out;
    ota::TOTACharPos s = CharPosOf(block_.Start), a = CharPosOf(block_.After);
    if (block_.Style == ota::btColumn) {
        int32_t first = std::min(s.Line, a.Line), last = std::max(s.Line, a.Line);
        int32_t left = std::min(s.CharIndex, a.CharIndex), right = std::max(s.CharIndex, a.CharIndex);
        for (int32_t line = first; line <= last; ++line) {
            int32_t start = buffer_.LineStart(line), width = buffer_.LineEnd(line) - start;
            if (left >= width) continue;
            int32_t to = std::min(right, width);
            if (to > left) out.push_back({start + left, to - left, {}});
        }
        return out;
    }
    int32_t from = std::min(block_.Start.Offset, block_.After.Offset);
    int32_t to = std::max(block_.Start.Offset, block_.After.Offset);
    if (block_.Style == ota::btLine) {
        // Whole lines go, whatever columns the marks have, together with the break after the last
        // one. The buffer's last line has no following line start, so the range then runs to the
        // end of the text.
        int32_t firstLine = std::min(s.Line, a.Line), lastLine = std::max(s.Line, a.Line);
        from = buffer_.LineStart(firstLine);
        to = lastLine < buffer_.LineCount() ? buffer_.LineStart(lastLine + 1) : buffer_.Length();
    } else if (block_.Style == ota::btInclusive && to < buffer_.Length()) {
        // The character at the later end belongs to an inclusive block: marks at 5 and 9 cover
        // five characters, not four. At the end of the text there is none to add.
        ++to;
    }
    if (to > from) out.push_back({from, to - from, {}});
    return out;
}

// The non-column styles reuse the ranges of BlockRemoval, so the text copied is exactly the text a
// removal would take.
std::string TSourceEditor::BlockText() {
    if (!block_.Visible) return {};
    if (block_.Style == ota::btColumn) {
        ota::TOTACharPos s = CharPosOf(block_.Start), a = CharPosOf(block_.After);
        if (s.Line < 1 || a.Line < 1) return {};
        int32_t first = std::min(s.Line, a.Line), last = std::max(s.Line, a.Line);
        int32_t left = std::min(s.CharIndex, a.CharIndex), right = std::max(s.CharIndex, a.CharIndex);
        std::string text;
        for (int32_t line = first; line <= last; ++line) {
            int32_t start = buffer_.LineStart(line), width = buffer_.LineEnd(line) - start;
            if (left < width) buffer_.AppendSlice(text, start + left, std::min(right, width) - left);
            // Lines too short for the rectangle still add an empty row, so the copied text has as
            // many rows as the block has lines.
            text += "\r\n";
        }
        return text;
    }
    std::string text;
    for (const TTextChange& c : BlockRemoval()) buffer_.AppendSlice(text, c.Offset, c.RemoveCount);
    return text;
}

// ---- views --------------------------------------------------------------------------

TEditView* TSourceEditor::AddView(TEditWindow& window) {
    rtl::IPtr<TEditView> view(new TEditView(*this, window));
    // Views are kept in the order of their edit windows.
    auto at = std::find_if(views_.begin(), views_.end(),
                           [&](const rtl::IPtr<TEditView>& v) { return v->Window()->Number() > window.Number(); });
    // The list holds the counted reference; the pointer returned is a plain one that does not keep
    // the view alive.
    views_.insert(at, view);
    return view.get();
}

void TSourceEditor::RemoveView(TEditView& view) {
    // The list may hold the last reference, and the view is still needed for Detach after it has
    // been erased.
    rtl::IPtr<TEditView> keep(&view);
    std::erase_if(views_, [&](const rtl::IPtr<TEditView>& v) { return v.get() == &view; });
    view.Detach();
}

TEditView* TSourceEditor::ViewIn(const TEditWindow& window) const {
    for (const auto& v : views_)
        if (v->Window() == &window) return v.get();
    return nullptr;
}

// A second call does nothing. The self reference keeps the editor alive should its last outside
// reference go during the notifications. Each view is announced through ViewClosing while still
// listed and attached, and closed_ is set last, so notifiers still see an open editor.
void TSourceEditor::Close() {
    if (closed_) return;
    rtl::IPtr<TSourceEditor> self(this);
    // The last view is fetched afresh on each pass instead of iterating, because RemoveView alters
    // the list.
    while (!views_.empty()) {
        TEditView* v = views_.back().get();
        module_->Services().ViewClosing(*v);
        RemoveView(*v);
    }
    notifiers_.DestroyAll();
    closed_ = true;
}

}  // namespace headless
