// CopyBufferToClipboard over an editor whose block or cursor object fails: a failing
// clean-up never hides a copy that succeeded, a failing copy still reaches the caller,
// and the user's state is put back and the views repainted either way.
#include "ide/FHOTALib.h"
#include "platform/Graphics.h"
#include "tests/ota/OtaFixture.h"

namespace {

using namespace otatest;

// Runs fh::CopyBufferToClipboard against a fake editor whose view, block and cursor position all
// write to one shared TScript. Each scripted call adds its name to the list, and the call named in
// FailOn raises after it has been recorded. CopyWith builds the editor, runs the copy and hands
// back the list and the message that reached the caller, and the tests judge the copy by those
// two. The fakes hold the script by reference, so it has to outlive the editor built on it.
struct TScript {
    std::vector<std::string> Calls;
    // Has to equal the recorded name exactly, arguments included, for example "Move 1,1" or
    // "Block.Save".
    std::string FailOn;  // the call that raises
    void Call(const std::string& name) {
        // Recorded before the raise, so a failing call counts as called too: with FailOn set to
        // "Copy", Called("Copy") still answers true.
        Calls.push_back(name);
        if (name == FailOn) throw rtl::Exception(name + " failed");
    }
    // Tells only that a call was made, not when or how often; the order is checked by comparing
    // the whole list.
    bool Called(const std::string& name) const {
        return std::find(Calls.begin(), Calls.end(), name) != Calls.end();
    }
};

// A throw needs no return value, so one macro can be the body of methods with different return
// types.
#define UNUSED_CALL throw rtl::Exception("not used here")

// Marks and copies nothing. It poses as a visible column block and records the calls that would
// change or use the block.
class TScriptBlock : public rtl::TInterfacedObject, public virtual ota::IOTAEditBlock {
public:
    explicit TScriptBlock(TScript& s) : s_(s) {}
    void BeginBlock() override { s_.Call("BeginBlock"); }
    void EndBlock() override { s_.Call("EndBlock"); }
    // An appending copy gets a name of its own, so it can't pass for the plain "Copy" the tests
    // look for.
    void Copy(bool append) override { s_.Call(append ? "Copy(append)" : "Copy"); }
    // Not recorded, so reading the style leaves no trace in the expected list. The answer stays
    // btColumn even after SetStyle.
    ota::TOTABlockType GetStyle() override { return ota::btColumn; }
    void SetStyle(ota::TOTABlockType style) override { s_.Call("SetStyle " + std::to_string(style)); }
    std::string GetText() override { UNUSED_CALL; }
    bool GetVisible() override { return true; }
    void SetVisible(bool) override { UNUSED_CALL; }
    // The prefix keeps this apart from Position.Save, since both objects write to the same list.
    void Save() override { s_.Call("Block.Save"); }
    void Restore() override { s_.Call("Block.Restore"); }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAEditBlock>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    TScript& s_;
};

// A cursor fixed at row 1, column 1 of a text with nine rows. Moves are recorded but change
// nothing.
class TScriptPosition : public rtl::TInterfacedObject, public virtual ota::IOTAEditPosition {
public:
    explicit TScriptPosition(TScript& s) : s_(s) {}
    int32_t GetColumn() override { return 1; }
    int32_t GetRow() override { return 1; }
    // The last row turns up in the expected calls: the end of the text is reached by "Move 9,1"
    // and then MoveEOL.
    int32_t GetLastRow() override { return 9; }
    // The name gives the row first and then the column, so row 9, column 1 is recorded as "Move
    // 9,1".
    bool Move(int32_t row, int32_t col) override {
        s_.Call("Move " + std::to_string(row) + "," + std::to_string(col));
        return true;
    }
    bool MoveBOL() override { UNUSED_CALL; }
    bool MoveEOL() override {
        s_.Call("MoveEOL");
        return true;
    }
    void InsertText(const std::string&) override { UNUSED_CALL; }
    void Save() override { s_.Call("Position.Save"); }
    void Restore() override { s_.Call("Position.Restore"); }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAEditPosition>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    TScript& s_;
};

// Hands out the scripted block and position; of its own calls only Paint is recorded.
class TScriptView : public rtl::TInterfacedObject, public virtual ota::IOTAEditView {
public:
    explicit TScriptView(TScript& s) : s_(s) {}
    ota::TOTAEditPos GetCursorPos() override { UNUSED_CALL; }
    void SetCursorPos(const ota::TOTAEditPos&) override { UNUSED_CALL; }
    ota::TOTAEditPos GetTopPos() override { UNUSED_CALL; }
    void SetTopPos(const ota::TOTAEditPos&) override { UNUSED_CALL; }
    vcl::TSize GetViewSize() override { UNUSED_CALL; }
    ota::TOTABufferOffset CharPosToPos(const ota::TOTACharPos&) override { UNUSED_CALL; }
    ota::TOTACharPos PosToCharPos(ota::TOTABufferOffset) override { UNUSED_CALL; }
    void BookmarkGoto(int) override { UNUSED_CALL; }
    void BookmarkRecord(int) override { UNUSED_CALL; }
    void BookmarkToggle(int) override { UNUSED_CALL; }
    ota::TOTACharPos GetBookmarkPos(int) override { UNUSED_CALL; }
    rtl::IPtr<ota::IOTASourceEditor> GetBuffer() override { UNUSED_CALL; }
    vcl::TCustomForm* GetEditWindow() override { return nullptr; }
    // Makes a new block for each call. All of them write to the same script, so the list doesn't
    // depend on how often the block is asked for.
    rtl::IPtr<ota::IOTAEditBlock> GetBlock() override { return rtl::IPtr<ota::IOTAEditBlock>(new TScriptBlock(s_)); }
    rtl::IPtr<ota::IOTAEditPosition> GetPosition() override {
        return rtl::IPtr<ota::IOTAEditPosition>(new TScriptPosition(s_));
    }
    void Paint() override { s_.Call("Paint"); }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAEditView>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    TScript& s_;
};

// An editor with exactly one view. It records nothing itself and only passes the script on to that
// view.
class TScriptEditor : public rtl::TInterfacedObject, public virtual ota::IOTASourceEditor {
public:
    explicit TScriptEditor(TScript& s) : view_(new TScriptView(s)) {}
    std::string GetFileName() override { return "/ota/Script.pas"; }
    rtl::IPtr<ota::IOTAModule> GetModule() override { UNUSED_CALL; }
    void MarkModified() override { UNUSED_CALL; }
    void Show() override { UNUSED_CALL; }
    rtl::IPtr<ota::IOTAEditReader> CreateReader() override { UNUSED_CALL; }
    rtl::IPtr<ota::IOTAEditWriter> CreateUndoableWriter() override { UNUSED_CALL; }
    int GetEditViewCount() override { return 1; }
    rtl::IPtr<ota::IOTAEditView> GetEditView(int index) override {
        // A loop that runs past the single view raises here instead of getting a null view.
        if (index != 0) throw rtl::EListError::IndexOutOfBounds(index);
        return view_;
    }
    ota::TOTACharPos GetBlockStart() override { UNUSED_CALL; }
    void SetBlockStart(const ota::TOTACharPos&) override { UNUSED_CALL; }
    ota::TOTACharPos GetBlockAfter() override { UNUSED_CALL; }
    void SetBlockAfter(const ota::TOTACharPos&) override { UNUSED_CALL; }
    ota::TOTABlockType GetBlockType() override { UNUSED_CALL; }
    bool GetBlockVisible() override { UNUSED_CALL; }
    void SetBlockVisible(bool) override { UNUSED_CALL; }
    int AddNotifier(const rtl::IPtr<ota::IOTAEditorNotifier>&) override { return -1; }
    void RemoveNotifier(int) override {}

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAEditor, ota::IOTASourceEditor>(this, iid, obj) ||
               rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    rtl::IPtr<ota::IOTAEditView> view_;
};

// Runs one copy and returns the calls it made. `error` receives the message of an rtl::Exception
// that left the helper, or becomes empty when none did.
std::vector<std::string> CopyWith(TScript& script, std::string& error) {
    // The editor is local, so this reference to it is gone before the caller's script goes out of
    // scope.
    rtl::IPtr<ota::IOTASourceEditor> editor(new TScriptEditor(script));
    error = MessageOf([&] { fh::CopyBufferToClipboard(editor); });
    return script.Calls;
}

TEST(CopyBufferCleanUp, MarksTheWholeTextAsAStreamBlock) {
    TScript script;
    std::string error;
    std::vector<std::string> calls = CopyWith(script, error);
    EXPECT_EQ(error, "");
    // Both states are saved before the style and the cursor change. The block then runs from 1,1
    // to the end of row 9, and the clean-up restores the cursor, then the block, and paints last.
    const std::vector<std::string> expected = {
        "Block.Save", "Position.Save", "SetStyle " + std::to_string(ota::btNonInclusive), "Move 1,1", "BeginBlock",
        "Move 9,1",   "MoveEOL",       "EndBlock", "Copy", "Position.Restore", "Block.Restore", "Paint"};
    EXPECT_EQ(calls, expected);
}

TEST(CopyBufferCleanUp, AFailingCleanUpIsNotRaised) {
    // These are the three clean-up steps in the order they run, each failing in a round of its
    // own.
    for (const char* failing : {"Position.Restore", "Block.Restore", "Paint"}) {
        TScript script;
        script.FailOn = failing;
        std::string error;
        CopyWith(script, error);
        EXPECT_EQ(error, "") << failing;
        EXPECT_TRUE(script.Called("Copy")) << failing;
        // The later steps of the clean-up still run.
        EXPECT_TRUE(script.Called("Block.Restore")) << failing;
        // When Paint itself is the failing step this still holds, because the call is recorded
        // before it raises.
        EXPECT_TRUE(script.Called("Paint")) << failing;
    }
}

TEST(CopyBufferCleanUp, AFailingCopyReachesTheCallerAfterTheCleanUp) {
    // BeginBlock fails while the text is still being marked, Copy once the block is complete; the
    // clean-up has to run in full after either.
    for (const char* failing : {"BeginBlock", "Copy"}) {
        TScript script;
        script.FailOn = failing;
        std::string error;
        CopyWith(script, error);
        EXPECT_EQ(error, std::string(failing) + " failed");
        EXPECT_TRUE(script.Called("Position.Restore")) << failing;
        EXPECT_TRUE(script.Called("Block.Restore")) << failing;
        EXPECT_TRUE(script.Called("Paint")) << failing;
    }
}

}  // namespace
