// The source editor side of the IDE: editors, the buffer of a source file with its
// reader and undoable writer, its views, and per view the cursor, the block, the
// bookmarks and the editor commands.
//
// Positions. A buffer offset is the zero-based byte offset into the buffer's text, line
// breaks counted as the bytes they are; the reader, the writer and the views' conversions
// all use it. A char position (block bounds, bookmarks) has a zero-based CharIndex and a
// one-based Line; an edit position (cursor, top of view) a one-based Col and a one-based
// Line. A buffer has one block, shared by the source editor and all its views; each view
// has its own cursor, top line and bookmarks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "ide/host/Notifiers.h"

namespace vcl {
class TCustomForm;
struct TSize;  // platform/Graphics.h
}  // namespace vcl

namespace ota {

struct IOTAModule;
struct IOTASourceEditor;

using TOTABufferOffset = int32_t;

struct TOTACharPos {
    int16_t CharIndex = 0;  // zero-based column
    int32_t Line = 0;       // one-based
    friend bool operator==(const TOTACharPos&, const TOTACharPos&) = default;
};

struct TOTAEditPos {
    int16_t Col = 0;   // one-based
    int32_t Line = 0;  // one-based
    friend bool operator==(const TOTAEditPos&, const TOTAEditPos&) = default;
};

// A column as a CharIndex or a Col holds it: one that the 16-bit field cannot represent
// (a line longer than 32,767 bytes) stands at the largest one it can, never wraps round.
// Whatever needs the whole of such a line works with buffer offsets instead.
constexpr int16_t ClampColumn(int32_t column) {
    return static_cast<int16_t>(std::clamp<int32_t>(column, INT16_MIN, INT16_MAX));
}

// The shape of the block: a stream of text from start to end (inclusive or not of the
// character at the end), whole lines, or a column (the same columns on every line).
enum TOTABlockType : int {
    btInclusive = 0,
    btLine = 1,
    btColumn = 2,
    btNonInclusive = 3,
    btUnknown = 4,
};

// Reads a buffer's text as it is at the time of each call. GetText copies up to `count`
// bytes from `offset` into `buffer` and returns how many it copied: fewer than `count`
// only at the end of the text, 0 at or past it. A negative offset or count raises
// rtl::Exception. The reader holds no lock; it may outlive writers of the same buffer.
struct IOTAEditReader : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{56FAD1DE-5F5C-422D-A6E6-B10C12931937}");
    virtual int32_t GetText(TOTABufferOffset offset, char* buffer, int32_t count) = 0;
};

// Rewrites a buffer in one pass over its original text. CopyTo keeps the original text
// from the running position up to `offset`, DeleteTo drops it, Insert puts new text at
// the running position; offsets are offsets of the original text and never go back.
// GetCurrentPos and GetPosition tell the running position in the original text. When
// the last reference goes the rest of the original is kept and the whole change becomes
// the buffer's text as one undo step (nothing happens for a writer that changed
// nothing). An offset behind the running position or past the end of the text raises
// rtl::Exception and leaves the writer as it was.
struct IOTAEditWriter : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{0FF04B3D-E60B-4674-BB2A-998AE0F59C15}");
    virtual void CopyTo(TOTABufferOffset offset) = 0;
    virtual void DeleteTo(TOTABufferOffset offset) = 0;
    virtual void Insert(const std::string& text) = 0;
    virtual TOTACharPos GetCurrentPos() = 0;
    virtual TOTABufferOffset GetPosition() = 0;
};

// A view's cursor as an object (IOTAEditView::GetPosition); moving it moves the view's
// cursor. Column and row count from 1; a column may stand past the end of its line.
// Move returns False and leaves the cursor when the row is outside 1..GetLastRow; a
// column below 1 counts as 1. MoveBOL and MoveEOL go to the start or just past the end
// of the cursor's line. InsertText inserts at the cursor as one undo step, replacing
// the buffer's block when one is marked and visible, and leaves the cursor after the
// inserted text. Save pushes the cursor position, Restore pops the last saved one
// (nothing when none is saved).
struct IOTAEditPosition : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{6F62FC79-AD55-422C-BB8C-86FC172701F8}");
    virtual int32_t GetColumn() = 0;
    virtual int32_t GetRow() = 0;
    virtual int32_t GetLastRow() = 0;
    virtual bool Move(int32_t row, int32_t col) = 0;
    virtual bool MoveBOL() = 0;
    virtual bool MoveEOL() = 0;
    virtual void InsertText(const std::string& text) = 0;
    virtual void Save() = 0;
    virtual void Restore() = 0;
};

// The buffer's block as seen from one view (IOTAEditView::GetBlock). BeginBlock and
// EndBlock put the block's start and end at the view's cursor and make it visible.
// SetStyle changes the block's shape (btColumn marks a column block) and nothing else.
// Copy puts the block's text on the clipboard, after the clipboard's text when `append`
// is set, in place of it otherwise. GetText is the marked text; for a column block each
// line's part followed by "\r\n", the last line's too. Save pushes the block's bounds,
// style and visibility, Restore pops the last saved state (nothing when none is saved).
struct IOTAEditBlock : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{9ED6313E-9998-4213-B00E-65D178BEDD98}");
    virtual void BeginBlock() = 0;
    virtual void EndBlock() = 0;
    virtual void Copy(bool append) = 0;
    virtual TOTABlockType GetStyle() = 0;
    virtual void SetStyle(TOTABlockType style) = 0;
    virtual std::string GetText() = 0;
    virtual bool GetVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void Save() = 0;
    virtual void Restore() = 0;
};

// The IDE's editor commands, offered by the views that can run them (ask a view with
// rtl::Supports). ClassNavigate with 0 moves the cursor from a routine's declaration in
// its class to its implementation or back (other values are reserved; nothing happens
// when the cursor is in neither). ClosePage closes the page of the file in front in the
// view's edit window, as the page's close command does: a modified file is offered for
// saving first, and the page stays when the user cancels. ToggleFormUnit brings the form
// of the file in front forward, or its unit when the form is in front.
struct IOTAEditActions : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{4CF69864-01B3-4B21-84C2-A5AAB7DFC5C8}");
    virtual void ClassNavigate(int reserved) = 0;
    virtual void ClosePage() = 0;
    virtual void ToggleFormUnit() = 0;
};

// One view of a source buffer in an edit window. Setting the cursor or the top position
// takes a line past the end as the last line and a line or column below 1 as 1. The view
// size is in characters (cx columns, cy lines). CharPosToPos gives the offset of a char
// position (a CharIndex past its line's end gives the offset of the line break, a line
// past the end the text's length); PosToCharPos the reverse. Bookmarks 0 to 19 belong to
// the view: GetBookmarkPos reads {0, 0} for one that is not set, BookmarkRecord sets one
// at the cursor, BookmarkToggle sets it there or clears it when it is on the cursor's
// line, BookmarkGoto moves the cursor to it (nothing when not set); another number raises
// rtl::Exception. GetBuffer is the view's source editor; GetEditWindow the form of the
// edit window that shows the view (nil while it has none), which owns the window's
// controls ("EditorLocalMenu", "Editor", "TabControl", ...). Paint redraws the view.
struct IOTAEditView : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{64AA057D-9EF9-4C94-970E-EF3663AB9DDA}");
    virtual TOTAEditPos GetCursorPos() = 0;
    virtual void SetCursorPos(const TOTAEditPos& pos) = 0;
    virtual TOTAEditPos GetTopPos() = 0;
    virtual void SetTopPos(const TOTAEditPos& pos) = 0;
    virtual vcl::TSize GetViewSize() = 0;
    virtual TOTABufferOffset CharPosToPos(const TOTACharPos& charPos) = 0;
    virtual TOTACharPos PosToCharPos(TOTABufferOffset pos) = 0;
    virtual void BookmarkGoto(int bookmarkID) = 0;
    virtual void BookmarkRecord(int bookmarkID) = 0;
    virtual void BookmarkToggle(int bookmarkID) = 0;
    virtual TOTACharPos GetBookmarkPos(int bookmarkID) = 0;
    virtual IPtr<IOTASourceEditor> GetBuffer() = 0;
    virtual vcl::TCustomForm* GetEditWindow() = 0;
    virtual IPtr<IOTAEditBlock> GetBlock() = 0;
    virtual IPtr<IOTAEditPosition> GetPosition() = 0;
    virtual void Paint() = 0;
};

// One file of a module as the IDE edits it: a source editor or a form editor (ask with
// rtl::Supports). GetFileName is the file's full path; GetModule is never nil. Show
// brings the editor forward (the source page, or the form). MarkModified marks the
// file as changed, so that the IDE offers to save it.
struct IOTAEditor : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{D27F1AAD-B99C-41EB-9636-6F1343C2E3D1}");
    virtual std::string GetFileName() = 0;
    virtual IPtr<IOTAModule> GetModule() = 0;
    virtual void MarkModified() = 0;
    virtual void Show() = 0;
};

// The buffer of a source file. Each call of CreateReader and CreateUndoableWriter makes a
// new object owned by the caller; CreateUndoableWriter gives nil for a read-only buffer
// and raises rtl::Exception while another writer of the buffer is alive. The views are in
// the order of their edit windows; a buffer that is not shown has none. The block bounds
// are char positions (BlockAfter is the position just after the block's last character);
// setting them does not change the style or the visibility. AddNotifier returns the index
// that RemoveNotifier takes, or -1 when the notifier is refused.
struct IOTASourceEditor : virtual IOTAEditor {
    static constexpr TGUID IID = TGUID::Parse("{6D8D32A8-6C27-45CD-BF6C-F2E4F142931B}");
    virtual IPtr<IOTAEditReader> CreateReader() = 0;
    virtual IPtr<IOTAEditWriter> CreateUndoableWriter() = 0;
    virtual int GetEditViewCount() = 0;
    virtual IPtr<IOTAEditView> GetEditView(int index) = 0;
    virtual TOTACharPos GetBlockStart() = 0;
    virtual void SetBlockStart(const TOTACharPos& pos) = 0;
    virtual TOTACharPos GetBlockAfter() = 0;
    virtual void SetBlockAfter(const TOTACharPos& pos) = 0;
    virtual TOTABlockType GetBlockType() = 0;
    virtual bool GetBlockVisible() = 0;
    virtual void SetBlockVisible(bool visible) = 0;
    virtual int AddNotifier(const IPtr<IOTAEditorNotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
};

}  // namespace ota
