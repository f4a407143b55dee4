// The source editor of one file: its buffer (headless/modules/EditBuffer.h), readers, the
// undoable writer (one writer, one undo step), the block shared by its views, and the
// views themselves in the order of their edit windows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "headless/NotifierList.h"
#include "headless/modules/EditBuffer.h"
#include "ide/host/ToolsAPI.h"

namespace headless {

class TModule;
class TModuleServices;
class TEditView;
class TEditWindow;

class TSourceEditor : public rtl::TInterfacedObject, public virtual ota::IOTASourceEditor {
    FH_CLASSINFO(TSourceEditor, rtl::TInterfacedObject)
public:
    // The block: its bounds (moving with the text), style and visibility.
    struct TBlockState {
        TTextMark Start;
        TTextMark After;
        ota::TOTABlockType Style = ota::btNonInclusive;
        bool Visible = false;
    };

    TSourceEditor(TModule& module, std::string fileName, std::string bytes);
    ~TSourceEditor() override;

    // IOTAEditor
    std::string GetFileName() override { return fileName_; }
    rtl::IPtr<ota::IOTAModule> GetModule() override;
    void MarkModified() override { buffer_.MarkModified(); }
    void Show() override;
    // IOTASourceEditor
    rtl::IPtr<ota::IOTAEditReader> CreateReader() override;
    rtl::IPtr<ota::IOTAEditWriter> CreateUndoableWriter() override;
    int GetEditViewCount() override { return static_cast<int>(views_.size()); }
    rtl::IPtr<ota::IOTAEditView> GetEditView(int index) override;
    ota::TOTACharPos GetBlockStart() override { return CharPosOf(block_.Start); }
    void SetBlockStart(const ota::TOTACharPos& pos) override;
    ota::TOTACharPos GetBlockAfter() override { return CharPosOf(block_.After); }
    void SetBlockAfter(const ota::TOTACharPos& pos) override;
    ota::TOTABlockType GetBlockType() override { return block_.Style; }
    bool GetBlockVisible() override { return block_.Visible; }
    void SetBlockVisible(bool visible) override { block_.Visible = visible; }
    int AddNotifier(const rtl::IPtr<ota::IOTAEditorNotifier>& notifier) override { return notifiers_.Add(notifier); }
    void RemoveNotifier(int index) override { notifiers_.Remove(index); }

    // ---- the IDE's side --------------------------------------------------------------
    TEditBuffer& Buffer() { return buffer_; }
    std::string Text() const { return buffer_.Text(); }
    bool Modified() const { return buffer_.Modified(); }
    bool Closed() const { return closed_; }
    TModule* Module() const { return module_.get(); }
    // The version of the file the buffer was read from or last saved to: a save finds out
    // by it whether the file was changed outside the IDE.
    const rtl::TFileVersion& DiskVersion() const { return diskVersion_; }
    void SetDiskVersion(const rtl::TFileVersion& version) { diskVersion_ = version; }
    // The module's Save As gives the buffer its new file (TModule::SaveAs); the tabs of
    // its views follow.
    void SetFileName(std::string fileName);
    // The IDE's Undo and Redo commands: a step at a time; false when there is none.
    // Raise rtl::Exception while a writer is alive.
    bool Undo();
    bool Redo();
    // Changes the text as one undo step (the writer's commit, typing, block replacement).
    void ApplyStep(const std::vector<TTextChange>& changes);
    bool WriterAlive() const { return writerAlive_; }
    void WriterEnded() { writerAlive_ = false; }

    TBlockState& Block() { return block_; }
    void SetBlockStyle(ota::TOTABlockType style) { block_.Style = style; }
    // The marked text (empty while the block is hidden); a column block's lines each
    // end with CR LF.
    std::string BlockText();
    // The bytes the block covers as changes that remove them (column: a piece per line).
    std::vector<TTextChange> BlockRemoval();
    void PushBlock() { blockSaves_.push_back(block_); }
    void PopBlock();
    ota::TOTACharPos CharPosOf(const TTextMark& mark);
    TTextMark MarkOf(const ota::TOTACharPos& pos);

    // Views: added by the module services with the window that shows them.
    TEditView* AddView(TEditWindow& window);
    void RemoveView(TEditView& view);
    TEditView* ViewIn(const TEditWindow& window) const;
    const std::vector<rtl::IPtr<TEditView>>& Views() const { return views_; }
    TNotifierList<ota::IOTAEditorNotifier>& Notifiers() { return notifiers_; }

    // Ends the editor with its module: views gone, notifiers told; the buffer stays
    // readable for whoever still holds the editor.
    void Close();

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    rtl::IPtr<TModule> module_;  // the module lets its editors go when it closes
    std::string fileName_;
    TEditBuffer buffer_;
    rtl::TFileVersion diskVersion_;
    TBlockState block_;
    std::vector<TBlockState> blockSaves_;
    std::vector<rtl::IPtr<TEditView>> views_;
    TNotifierList<ota::IOTAEditorNotifier> notifiers_;
    std::vector<TTextChange> writerChanges_;  // the open writer's changes
    bool writerAlive_ = false;
    bool closed_ = false;
};

}  // namespace headless
