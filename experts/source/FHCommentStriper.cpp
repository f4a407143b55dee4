#include "experts/source/FHCommentStriper.h"

#include <cctype>
#include <cstring>

#include "ide/FHOTALib.h"
#include "ide/FHPasParser.h"
#include "platform/ActnList.h"
#include "platform/FileSearch.h"
#include "platform/Registry.h"
#include "platform/TypInfo.h"

namespace fh {

namespace {

#define STRIPER_ASSERT(condition, message) ::rtl::Assert((condition), (message), "FHCommentStriper", __LINE__)

bool IsCommentKind(TPasTokenKind kind) {
    return kind == pkParenStarComment || kind == pkBraceComment || kind == pkLineComment;
}

// A token as the scan saw it.
struct TTokenAt {
    TPasTokenKind Kind = pkNone;
    int32_t Start = 0;
    int32_t Length = 0;
};

TTokenAt TokenAt(const TFHPasToken& token) { return {token.Kind(), token.Start(), token.Length()}; }

// A code token: one that removing a comment beside it could join to its other neighbour.
bool IsCodeToken(TPasTokenKind kind) {
    switch (kind) {
        case pkNone:
        case pkEndOfText:
        case pkSpace:
        case pkLineBreak:
        case pkCommentLineBreak:
        case pkParenStarComment:
        case pkBraceComment:
        case pkLineComment:
        case pkDirective: return false;
        default: return true;
    }
}

// Symbol pairs the compilers read as one token although the tokenizer keeps them apart:
// the subrange "..", Free Pascal's "**", "><", "<<", ">>" and C-style assignments, "@@",
// a doubled quote (inside one literal), and "#$" (a character code in hexadecimal).
bool IsCompoundPair(char l, char r) {
    static const char* const pairs[] = {"..", "**", "><", "<<", ">>", "+=", "-=", "*=", "/=", "@@", "''", "#$"};
    for (const char* p : pairs)
        if (p[0] == l && p[1] == r) return true;
    return false;
}

// Whether the left and the right token, once the comment between them is gone, would run
// together into other tokens: scanned side by side, they no longer come out as themselves.
bool RunTogether(const char* text, const TTokenAt& left, const TTokenAt& right) {
    if (!IsCodeToken(left.Kind) || !IsCodeToken(right.Kind) || left.Length == 0 || right.Length == 0) return false;
    if (IsCompoundPair(text[left.Start + left.Length - 1], text[right.Start])) return true;
    // The right token and the two bytes after it: the scanner looks no further ahead.
    std::string joined(text + left.Start, static_cast<size_t>(left.Length));
    const char* r = text + right.Start;
    size_t rightBytes = static_cast<size_t>(right.Length);
    while (rightBytes < static_cast<size_t>(right.Length) + 2 && r[rightBytes] != '\0') ++rightBytes;
    joined.append(r, rightBytes);
    TFHPasParser parser;
    parser.SetBuffer(joined.c_str());
    parser.Next();
    if (parser.Token().Kind() != left.Kind || parser.Token().Length() != left.Length) return true;
    parser.Next();
    return parser.Token().Kind() != right.Kind || parser.Token().Length() != right.Length;
}

// One comment of a run of adjacent comments.
struct TFoundComment {
    TPasTokenKind Kind;
    int32_t Begin;
    int32_t End;
    bool Closed;
    bool Marker = false;  // a project source's form marker
};

// The form markers of a project or package source, as the IDE's project reader finds
// them: in the first "uses" clause of a program or library (the first "contains" clause
// of a package), after the file name of a unit's "in '...'", the first brace comment
// before the next code token whose text, blanks trimmed, is not empty and does not begin
// with "$" ("{MainForm}", "{DataModule1: TDataModule}"). Fed the code tokens in order.
class TProjectMarkers {
public:
    void Code(const char* text, const TFHPasToken& token) {
        const TPasTokenKind kind = token.Kind();
        switch (FPhase) {
            case phHeader:
                FPhase = kind == pkProgram || kind == pkLibrary ? phBeforeClause
                         : IsWord(text, token, "PACKAGE")       ? phBeforePackageClause
                                                                : phDone;
                return;
            case phBeforeClause:
            case phBeforePackageClause:
                if (kind == pkBegin || kind == pkEnd)
                    FPhase = phDone;
                else if (FPhase == phBeforeClause ? kind == pkUses : IsWord(text, token, "CONTAINS"))
                    FPhase = phClause;
                return;
            case phClause:
                if (kind == pkString || kind == pkCharCode || kind == pkHexNumber) {
                    FAfterFile = FAfterIn || FAfterFile;
                } else {
                    FAfterFile = false;
                    if (kind == pkSemicolon) FPhase = phDone;
                }
                FAfterIn = kind == pkIn;
                FMarkerTaken = false;
                return;
            case phDone: return;
        }
    }
    // Whether the comment, which follows the code tokens fed so far, is a marker.
    bool Marker(const char* text, const TFoundComment& c) {
        if (!FAfterFile || FMarkerTaken || c.Kind != pkBraceComment || !c.Closed) return false;
        const std::string inner = rtl::Trim(std::string(text + c.Begin + 1, static_cast<size_t>(c.End - c.Begin - 2)));
        if (inner.empty() || inner[0] == '$') return false;
        FMarkerTaken = true;
        return true;
    }

private:
    static bool IsWord(const char* text, const TFHPasToken& token, const char* upper) {
        return token.Kind() == pkIdentifier &&
               rtl::UpperCase(std::string(text + token.Start(), static_cast<size_t>(token.Length()))) == upper;
    }
    enum { phHeader, phBeforeClause, phBeforePackageClause, phClause, phDone } FPhase = phHeader;
    bool FAfterIn = false;      // the last code token is "in"
    bool FAfterFile = false;    // the last code token is a unit's file name
    bool FMarkerTaken = false;  // its marker is found
};

// A paren-star comment that is a compiler directive: "(*$" followed by a letter.
bool IsParenStarDirective(const char* text, const TFoundComment& c) {
    return c.Kind == pkParenStarComment && c.End - c.Begin >= 4 && text[c.Begin + 2] == '$' &&
           std::isalpha(static_cast<unsigned char>(text[c.Begin + 3]));
}

// The to-do test of one comment: its text without the opener, scanned by a second
// tokenizer, begins (after blanks, and after one "%") with the word TODO. The second
// tokenizer scans the text in place; a token that does not lie inside the comment's text
// (blanks up to the end of a line comment, then the next line) is none of it.
bool IsTodoComment(TFHPasParser& second, const char* text, const TFoundComment& c) {
    const int32_t opener = c.Kind == pkBraceComment ? 1 : 2;
    const int32_t length = c.End - c.Begin - opener;
    second.SetBuffer(text + c.Begin + opener);
    second.NextNoSpace();
    if (second.Token().Start() < length && second.Token().Length() == 1 &&
        text[c.Begin + opener + second.Token().Start()] == '%')
        second.Next();
    return second.Token().Kind() == pkTodo && second.Token().Start() + second.Token().Length() <= length;
}

}  // namespace

TCommentStripProgress::~TCommentStripProgress() = default;

// ---- TComment ------------------------------------------------------------------------

TComment::TComment(std::string data, bool isTodo, int32_t beginPos, int32_t endPos, bool keepBlank)
    : FData(std::move(data)), FIsTodo(isTodo), FBeginPos(beginPos), FEndPos(endPos), FKeepBlank(keepBlank) {}

TComment::~TComment() = default;

const rtl::TTypeData* TComment::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data =
        rtl::TPublisher<TComment>(cls)
            .Property("Data", rtl::StringTypeInfo(), &TComment::Data, &TComment::SetData)
            .Property("IsTodo", rtl::BooleanTypeInfo(), &TComment::IsTodo, &TComment::SetIsTodo)
            .Property("BeginPos", rtl::IntegerTypeInfo(), &TComment::BeginPos, &TComment::SetBeginPos)
            .Property("EndPos", rtl::IntegerTypeInfo(), &TComment::EndPos, &TComment::SetEndPos)
            .Build();
    return &data;
}

// ---- TFHCommentStriper ---------------------------------------------------------------

TFHCommentStriper::TFHCommentStriper() {
    FAction->SetCaption("Comment Striper");
    FAction->SetName("CommentAction");
    FAction->SetHint("Comment Striper Expert");
    FAction->OnExecute = rtl::TNotifyEvent::Bind<&TFHCommentStriper::ActionExecute>(this);
    FAction->OnUpdate = rtl::TNotifyEvent::Bind<&TFHCommentStriper::ActionUpdate>(this);
}

TFHCommentStriper::~TFHCommentStriper() = default;

void TFHCommentStriper::LoadSettings() {
    TCustomFHExpert::LoadSettings();
    TSettingsReader settings(GetSectionName());
    FPromptOnStripe = settings.Bool(PromptOnStripeSetting);
    FRemoveTodo = settings.Bool(RemoveTodoSetting);
    FWhere = settings.Integer(WhereSetting);
    FDirectory = settings.String(DirectorySetting);
    FFileMask = settings.String(FileMaskSetting);
}

void TFHCommentStriper::SaveSettings() {
    TCustomFHExpert::SaveSettings();
    vcl::TRegIniFile ini(SettingsRootKey());
    const std::string section = GetSectionName();
    ini.WriteBool(section, std::string(PromptOnStripeSetting.Name), FPromptOnStripe);
    ini.WriteBool(section, std::string(RemoveTodoSetting.Name), FRemoveTodo);
    ini.WriteInteger(section, std::string(WhereSetting.Name), FWhere);
    ini.WriteString(section, std::string(DirectorySetting.Name), FDirectory);
    ini.WriteString(section, std::string(FileMaskSetting.Name), FFileMask);
}

void TFHCommentStriper::ActionExecute(rtl::TObject*) { Run(); }

void TFHCommentStriper::ActionUpdate(rtl::TObject*) {}

TComment& TFHCommentStriper::Comments(int index) const {
    STRIPER_ASSERT(index >= 0 && index < CommentCount(), "Comment Index out of range");
    return *CommentList[static_cast<size_t>(index)];
}

void TFHCommentStriper::Run() {
    if (FRunning) return;  // the progress window let the host run a second click
    struct TRunGuard {
        TFHCommentStriper& Self;
        ~TRunGuard() {
            Self.FProgress = nullptr;
            Self.FRunning = false;
        }
    } guard{*this};
    FRunning = true;
    TCommentStripChoices choices{FWhere, FRemoveTodo, FPromptOnStripe, ""};
    if (!ExecuteCommentDialog(choices)) return;
    FWhere = choices.Where;
    FRemoveTodo = choices.RemoveTodo;
    FPromptOnStripe = choices.PromptOnStripe;
    FMode = choices.Mode;
    SaveSettings();  // before stripping, so the choices survive a failing run
    std::unique_ptr<TCommentStripProgress> progress = CreateCommentProgress();
    FProgress = progress.get();
    StripWhere();
}

void TFHCommentStriper::StripWhere() {
    switch (FWhere) {
        case 0:
            if (FProgress) FProgress->SetMax(1);
            if (rtl::IPtr<ota::IOTASourceEditor> editor = GetCurrentSourceEditor()) StripSourceEditor(editor);
            if (FProgress) FProgress->StepIt();
            break;
        case 1:
            if (rtl::IPtr<ota::IOTAProject> project = GetCurrentProject()) StripProject(project);
            break;
        case 2:
            if (rtl::IPtr<ota::IOTAProjectGroup> group = GetProjectGroup())
                for (int i = 0; i < group->GetProjectCount(); ++i)
                    if (rtl::IPtr<ota::IOTAProject> project = group->GetProject(i)) StripProject(project);
            break;
        case 3: StripDirectory(); break;
        default: break;
    }
}

void TFHCommentStriper::StripDirectory() {
    if (rtl::Trim(FDirectory).empty()) return;
    const rtl::TFileSearchResult found = rtl::FindFiles(FDirectory, rtl::TFileMasks(FFileMask),
                                                        [](const std::string& f) { return IsPascalSourceFile(f); });
    if (FProgress) FProgress->SetMax(static_cast<int>(found.Files.size()));
    for (const std::string& fileName : found.Files) {
        if (IsPascalSourceFile(fileName))
            if (rtl::IPtr<ota::IOTAModule> module = OpenFileModule(fileName))
                for (int e = 0; e < module->GetModuleFileCount(); ++e) {
                    rtl::IPtr<ota::IOTASourceEditor> editor;
                    if (rtl::Supports(module->GetModuleFileEditor(e), editor) &&
                        rtl::SameText(editor->GetFileName(), module->GetFileName()))
                        StripSourceEditor(editor);
                }
        if (FProgress) FProgress->StepIt();
    }
}

void TFHCommentStriper::StripProject(const rtl::IPtr<ota::IOTAProject>& project) {
    const int n = project->GetModuleCount();
    if (FProgress) FProgress->SetMax(n);
    for (int i = 0; i < n; ++i) {
        rtl::IPtr<ota::IOTAModuleInfo> info = project->GetModule(i);
        const std::string fileName = info ? rtl::Trim(info->GetFileName()) : std::string();
        // Only Object Pascal is read as Object Pascal: a resource script or a text file
        // in the project would lose whatever looks like a comment.
        if (!fileName.empty() && IsPascalSourceFile(fileName)) {
            if (rtl::IPtr<ota::IOTAModule> module = info->OpenModule()) {
                for (int e = 0; e < module->GetModuleFileCount(); ++e) {
                    rtl::IPtr<ota::IOTASourceEditor> editor;
                    if (rtl::Supports(module->GetModuleFileEditor(e), editor) &&
                        IsPascalSourceFile(editor->GetFileName()))
                        StripSourceEditor(editor);
                }
            }
        }
        if (FProgress) FProgress->StepIt();
    }
}

void TFHCommentStriper::StripSourceEditor(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor) {
    if (FProgress) FProgress->SetFileName(sourceEditor->GetFileName());
    CommentList.clear();
    rtl::TMemoryStream stream;
    ReadSourceEditorText(sourceEditor, &stream);
    const char nul = '\0';
    const int64_t length = stream.Size();
    stream.Seek(0, rtl::soFromEnd);
    stream.WriteBuffer(&nul, 1);
    const char* text = reinterpret_cast<const char*>(stream.Memory());
    // A NUL byte inside the text would end the tokenizer's text there: not a source.
    if (std::memchr(text, '\0', static_cast<size_t>(length)) != nullptr) return;
    CopyBufferToClipboard(sourceEditor);
    FindComments(text, sourceEditor->GetFileName());
    DeleteComments(sourceEditor);
}

void TFHCommentStriper::FindComments(const char* text, const std::string& fileName) {
    const bool projectSource = IsProjectSourceFile(fileName);
    TFHPasParser scan;
    TFHPasParser second;  // the to-do test
    TCommentNesting nesting = cnUnknown;
    if (!FMode.empty()) ModeCommentNesting(FMode, nesting);
    scan.SetCommentNesting(nesting);
    scan.SetIncludeReader(IncludeFilesBeside(fileName));
    scan.SetBuffer(text);
    TProjectMarkers markers;
    bool ambiguous = false;
    TTokenAt left;  // the last token before the run that is no comment
    std::vector<TFoundComment> run;
    scan.Next();
    while (scan.Token().Kind() != pkEndOfText) {
        if (!IsCommentKind(scan.Token().Kind())) {
            ambiguous = ambiguous || scan.Token().Ambiguous();  // a directive's pieces
            if (projectSource && IsCodeToken(scan.Token().Kind())) markers.Code(text, scan.Token());
            left = TokenAt(scan.Token());
            scan.Next();
            continue;
        }
        // The run of comments with nothing in between, each with all its pieces; a
        // directive or any other token ends it.
        run.clear();
        while (IsCommentKind(scan.Token().Kind())) {
            const TPasTokenKind kind = scan.Token().Kind();
            TFoundComment c{kind, scan.Token().Start(), 0, false};
            for (;;) {
                ambiguous = ambiguous || scan.Token().Ambiguous();
                c.End = scan.Token().Start() + scan.Token().Length();
                // A line comment ends with its line, or with the text.
                c.Closed = kind == pkLineComment || !scan.InComment();
                scan.Next();
                if (c.Closed || (scan.Token().Kind() != pkCommentLineBreak && scan.Token().Kind() != kind)) break;
            }
            if (projectSource) c.Marker = markers.Marker(text, c);
            run.push_back(c);
        }
        const TTokenAt right = TokenAt(scan.Token());
        // Adjacent comments that go make one stretch; a comment that stays splits them.
        size_t i = 0;
        while (i < run.size()) {
            bool todo = false;
            auto stays = [&](const TFoundComment& c) {
                // An unclosed comment runs over the rest of the text: deleting it would
                // delete the code after a missing closer.
                if (!c.Closed || c.Marker || IsParenStarDirective(text, c)) return true;
                bool isTodo = IsTodoComment(second, text, c);
                if (isTodo && !FRemoveTodo) return true;
                todo = todo || isTodo;
                return false;
            };
            if (stays(run[i])) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j + 1 < run.size() && !stays(run[j + 1])) ++j;
            const int32_t begin = run[i].Begin;
            const int32_t end = run[j].End;
            const bool blank = RunTogether(text, i == 0 ? left : TTokenAt{}, j + 1 == run.size() ? right : TTokenAt{});
            CommentList.push_back(std::make_unique<TComment>(
                std::string(text + begin, static_cast<size_t>(end - begin)), todo, begin, end, blank));
            i = j + 1;
        }
    }
    // Where a comment ends depends on a mode nobody named: whatever this reading deletes
    // may be code, or comment, under the other one.
    if (ambiguous) CommentList.clear();
}

void TFHCommentStriper::DeleteComments(const rtl::IPtr<ota::IOTASourceEditor>& sourceEditor) {
    // Each stretch is deleted where it stands now: moved back by what the buffer lost
    // before it. Shifting the stretches one deletion behind, rather than all of the
    // following ones after every deletion, keeps a run over many comments linear; the
    // list ends as ShiftFollowingComments after each deletion would leave it.
    int32_t lost = 0;
    for (auto& comment : CommentList) {
        comment->SetBeginPos(comment->BeginPos() - lost);
        comment->SetEndPos(comment->EndPos() - lost);
        if (comment->KeepBlank()) {
            rtl::IPtr<ota::IOTAEditWriter> writer = GetEditWriter(sourceEditor);
            writer->CopyTo(comment->BeginPos());
            writer->DeleteTo(comment->EndPos());
            writer->Insert(" ");
        } else {
            DeleteEditorText(comment->BeginPos(), comment->EndPos() - comment->BeginPos(), sourceEditor);
        }
        lost += comment->Shrink();
    }
}

void TFHCommentStriper::ShiftFollowingComments(int index) {
    STRIPER_ASSERT(index >= 0 && index < CommentCount(), "Comment Index out of range");
    const int32_t d = CommentList[static_cast<size_t>(index)]->Shrink();
    for (size_t i = static_cast<size_t>(index) + 1; i < CommentList.size(); ++i) {
        CommentList[i]->SetBeginPos(CommentList[i]->BeginPos() - d);
        CommentList[i]->SetEndPos(CommentList[i]->EndPos() - d);
    }
}

// ---- unit start-up ---------------------------------------------------------------------

void FHCommentStriperInitialization() {
    rtl::IPtr<rtl::IInterface> expert(static_cast<IFHEWizard*>(new TFHCommentStriper()));
    RegisterExpert(expert);
}

void FHCommentStriperFinalization() {}

}  // namespace fh
