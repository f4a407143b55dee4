// FHCommentStriper: the comment striper. Removes the comments from Object Pascal source
// held in the IDE's editor buffers -- the current file, every module of the current
// project, or every module of every project of the project group -- through the
// editor's undoable writer, one undo step per deletion. Compiler directives stay, in
// brace and paren-star form alike; to-do comments stay unless RemoveTodo is on. Files on
// disk are never written: the modules the run opens stay open and modified.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/FHExpert.h"
#include "ide/host/ToolsAPI.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"

namespace fh {

// One stretch the striper deletes: one comment, or several with nothing in between.
class TComment : public rtl::TPersistent {
    FH_PUBLISHED(TComment, rtl::TPersistent)
public:
    TComment(std::string data, bool isTodo, int32_t beginPos, int32_t endPos, bool keepBlank = false);
    ~TComment() override;

    // The stretch's text, delimiters included.
    const std::string& Data() const { return FData; }
    void SetData(const std::string& v) { FData = v; }
    // A to-do comment is among it.
    bool IsTodo() const { return FIsTodo; }
    void SetIsTodo(bool v) { FIsTodo = v; }
    // Buffer offsets of its first byte and just after it.
    int32_t BeginPos() const { return FBeginPos; }
    void SetBeginPos(int32_t v) { FBeginPos = v; }
    int32_t EndPos() const { return FEndPos; }
    void SetEndPos(int32_t v) { FEndPos = v; }
    // One blank takes its place, because its two neighbours would otherwise run together
    // into another token (begin{x}end, a{x}b, :{x}=, 1{x}.5).
    bool KeepBlank() const { return FKeepBlank; }
    // The bytes the buffer loses when it goes.
    int32_t Shrink() const { return FEndPos - FBeginPos - (FKeepBlank ? 1 : 0); }

private:
    std::string FData;
    bool FIsTodo;
    int32_t FBeginPos;
    int32_t FEndPos;
    bool FKeepBlank;
};

// The choices of one strip, as the striper's dialog shows and answers them.
struct TCommentStripChoices {
    int Where = 0;  // 0 current file, 1 all files of the project, 2 of the project group, 3 a directory
    bool RemoveTodo = true;
    bool PromptOnStripe = true;
    // The Free Pascal syntax mode every file starts in, as the compiler's -M option gives
    // it ("objfpc", "delphi", ...); empty when it is not known. A file's own {$mode}
    // directives change it from where they stand.
    std::string Mode;
};

// The progress window of a running strip: the number of modules, the file in work, one
// step per module done. Showing the file lets the host process pending messages.
class TCommentStripProgress {
public:
    virtual ~TCommentStripProgress();
    virtual void SetMax(int max) = 0;
    virtual void SetFileName(const std::string& fileName) = 0;
    virtual void StepIt() = 0;
};

// The two windows of the menu command. ExecuteCommentDialog shows the dialog modally,
// loaded with `choices`; true with the user's choices in `choices` when the user pressed
// "Stripe", false when the dialog was cancelled. CreateCommentProgress makes and shows
// the progress window; it goes with the returned object.
bool ExecuteCommentDialog(TCommentStripChoices& choices);
std::unique_ptr<TCommentStripProgress> CreateCommentProgress();

// True for a file the project, group and directory scopes strip: an Object Pascal
// source by its extension (.pas, .pp, .p, .inc, .dpr, .dpk, Lazarus's .lpr; letter case
// ignored).
inline bool IsPascalSourceFile(const std::string& fileName) {
    const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(fileName));
    return ext == ".PAS" || ext == ".PP" || ext == ".P" || ext == ".INC" || ext == ".DPR" || ext == ".DPK" ||
           ext == ".LPR";
}

// True for a project or package source, whose "uses ... in '...'" (or "contains")
// clause carries the IDE's form markers: .dpr, .dpk and Lazarus's .lpr.
inline bool IsProjectSourceFile(const std::string& fileName) {
    const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(fileName));
    return ext == ".DPR" || ext == ".DPK" || ext == ".LPR";
}

class TFHCommentStriper : public TCustomFHExpert {
    FH_CLASSINFO(TFHCommentStriper, TCustomFHExpert)
public:
    TFHCommentStriper();
    ~TFHCommentStriper() override;

    std::string GetSectionName() override { return "CommentStriper"; }
    std::string GetIDString() override { return "Fernhold.CommentStriper"; }
    std::string GetName() override { return "Comment Striper"; }
    std::string GetIconName() override { return "IDI_Comment"; }
    void LoadSettings() override;
    void SaveSettings() override;

    // The menu command: asks for the choices, saves them, strips what they name while
    // the progress window shows the file in work. A click while a strip runs (the
    // progress window lets the host process messages) does nothing.
    void Run();
    // Strips by Where: 0 the current source editor, 1 the current project, 2 every
    // project of the group, 3 the files of the folder Directory that FileMask selects.
    void StripWhere();
    // The directory scope: every file below Directory that FileMask selects (masks
    // separated by ';', rtl::TFileMasks; empty: every Object Pascal source), recursively,
    // in name order, opened in the IDE as File|Open opens it and stripped when it is an
    // Object Pascal source. Folders and files that cannot be read are skipped, as the
    // modules of a project that cannot be opened are.
    void StripDirectory();
    // Strips one editor buffer. A project source keeps the form marker of each unit of
    // its uses (or contains) clause, as the IDE reads it. A buffer whose reading depends
    // on a mode nobody named (a comment opener inside a comment, read nested by Free
    // Pascal's fpc and objfpc modes and flat by the others) is left as it is. Files the
    // buffer includes are read from beside it for the mode they may set, as the compiler
    // reads them.
    void StripSourceEditor(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor);
    // Strips the Object Pascal sources of every module of the project.
    void StripProject(const rtl::IPtr<ota::IOTAProject>& project);
    // Moves every comment after `index` back by what the buffer lost with comment
    // `index`; asserts "Comment Index out of range" outside the list.
    void ShiftFollowingComments(int index);

    int Where() const { return FWhere; }
    void SetWhere(int v) { FWhere = v; }
    bool PromptOnStripe() const { return FPromptOnStripe; }
    void SetPromptOnStripe(bool v) { FPromptOnStripe = v; }
    bool RemoveTodo() const { return FRemoveTodo; }
    void SetRemoveTodo(bool v) { FRemoveTodo = v; }
    // The syntax mode of the run (TCommentStripChoices::Mode); not kept in the settings.
    const std::string& Mode() const { return FMode; }
    void SetMode(const std::string& v) { FMode = v; }
    const std::string& Directory() const { return FDirectory; }
    void SetDirectory(const std::string& v) { FDirectory = v; }
    const std::string& FileMask() const { return FFileMask; }
    void SetFileMask(const std::string& v) { FFileMask = v; }

    // The stretches found in the buffer stripped last, in ascending order.
    int CommentCount() const { return static_cast<int>(CommentList.size()); }
    TComment& Comments(int index) const;  // asserts "Comment Index out of range"
    bool Running() const { return FRunning; }

private:
    void ActionExecute(rtl::TObject* sender);
    void ActionUpdate(rtl::TObject* sender);
    void FindComments(const char* text, const std::string& fileName);
    void DeleteComments(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor);

    int FWhere = 0;
    bool FPromptOnStripe = true;
    bool FRemoveTodo = true;
    std::string FDirectory;
    std::string FFileMask;
    std::string FMode;
    std::vector<std::unique_ptr<TComment>> CommentList;
    TCommentStripProgress* FProgress = nullptr;  // the running strip's, else nil
    bool FRunning = false;
};

// Unit start-up and shut-down: the expert, registered in the expert list.
void FHCommentStriperInitialization();
void FHCommentStriperFinalization();

}  // namespace fh
