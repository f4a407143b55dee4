// FHPasParser: cuts Object Pascal source text into tokens, one per call, in a single
// forward pass. Comments, line breaks and spaces are tokens like any other, so a caller
// sees the exact extent of every comment; no tree is built.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace fh {

// The keyword table: kind suffix and the word as the look-up compares it (upper case).
// The tables are packed by hand.
// clang-format off
#define FH_PAS_KEYWORDS(K)                                                                       \
    K(Absolute, "ABSOLUTE") K(Abstract, "ABSTRACT") K(And, "AND") K(Array, "ARRAY")               \
    K(As, "AS") K(Asm, "ASM") K(Assembler, "ASSEMBLER") K(Automated, "AUTOMATED")                 \
    K(Begin, "BEGIN") K(Case, "CASE") K(Cdecl, "CDECL") K(Class, "CLASS") K(Const, "CONST")       \
    K(Constructor, "CONSTRUCTOR") K(Default, "DEFAULT") K(Destructor, "DESTRUCTOR")               \
    K(Dispid, "DISPID") K(Dispinterface, "DISPINTERFACE") K(Div, "DIV") K(Do, "DO")               \
    K(Downto, "DOWNTO") K(Dynamic, "DYNAMIC") K(Else, "ELSE") K(End, "END")                       \
    K(Except, "EXCEPT") K(Export, "EXPORT") K(Exports, "EXPORTS") K(External, "EXTERNAL")         \
    K(Far, "FAR") K(File, "FILE") K(Finalization, "FINALIZATION") K(Finally, "FINALLY")           \
    K(For, "FOR") K(Forward, "FORWARD") K(Function, "FUNCTION") K(Goto, "GOTO") K(If, "IF")       \
    K(Implementation, "IMPLEMENTATION") K(Implements, "IMPLEMENTS") K(In, "IN")                   \
    K(Index, "INDEX") K(Inherited, "INHERITED") K(Initialization, "INITIALIZATION")               \
    K(Inline, "INLINE") K(Int64, "INT64") K(Interface, "INTERFACE") K(Is, "IS")                   \
    K(Label, "LABEL") K(Library, "LIBRARY") K(Longword, "LONGWORD") K(Message, "MESSAGE")         \
    K(Mod, "MOD") K(Name, "NAME") K(Near, "NEAR") K(Nil, "NIL") K(Nodefault, "NODEFAULT")         \
    K(Not, "NOT") K(Object, "OBJECT") K(Of, "OF") K(Or, "OR") K(Out, "OUT")                       \
    K(Overload, "OVERLOAD") K(Override, "OVERRIDE") K(Packed, "PACKED") K(Pascal, "PASCAL")       \
    K(Private, "PRIVATE") K(Procedure, "PROCEDURE") K(Program, "PROGRAM")                         \
    K(Property, "PROPERTY") K(Protected, "PROTECTED") K(Public, "PUBLIC")                         \
    K(Published, "PUBLISHED") K(Raise, "RAISE") K(Read, "READ") K(Readonly, "READONLY")           \
    K(Record, "RECORD") K(Register, "REGISTER") K(Reintroduce, "REINTRODUCE")                     \
    K(Repeat, "REPEAT") K(Resident, "RESIDENT") K(Resourcestring, "RESOURCESTRING")               \
    K(Safecall, "SAFECALL") K(Set, "SET") K(Shl, "SHL") K(Shr, "SHR") K(Stdcall, "STDCALL")       \
    K(Stored, "STORED") K(StringKeyword, "STRING") K(Stringresource, "STRINGRESOURCE")            \
    K(Then, "THEN") K(Threadvar, "THREADVAR") K(To, "TO") K(Todo, "TODO") K(Try, "TRY")           \
    K(Type, "TYPE") K(Unit, "UNIT") K(Until, "UNTIL") K(Uses, "USES") K(Var, "VAR")               \
    K(Virtual, "VIRTUAL") K(While, "WHILE") K(With, "WITH") K(Write, "WRITE")                     \
    K(Writeonly, "WRITEONLY") K(Xor, "XOR")

// The kinds that are not keywords.
#define FH_PAS_TOKEN_KINDS(X)                                                                    \
    X(None) X(EndOfText) X(Space) X(LineBreak) X(CommentLineBreak) X(ParenStarComment)            \
    X(BraceComment) X(LineComment) X(Directive) X(Identifier) X(String) X(UnterminatedString)     \
    X(CharCode) X(HexNumber) X(Number) X(Float) X(RoundOpen) X(RoundClose) X(SquareOpen)          \
    X(SquareClose) X(Star) X(Plus) X(Minus) X(Comma) X(Point) X(Semicolon) X(Equal) X(Colon)      \
    X(Assign) X(Less) X(LessEqual) X(NotEqual) X(Greater) X(GreaterEqual) X(Symbol) X(Unknown)

#define FH_PAS_KIND_ENUM_(name) pk##name,
#define FH_PAS_KEYWORD_ENUM_(name, word) pk##name,
enum TPasTokenKind : std::uint8_t {
    FH_PAS_TOKEN_KINDS(FH_PAS_KIND_ENUM_)
    FH_PAS_KEYWORDS(FH_PAS_KEYWORD_ENUM_)
    pkKindCount_
};
// clang-format on
#undef FH_PAS_KIND_ENUM_
#undef FH_PAS_KEYWORD_ENUM_

// The kind's name as written in code ("pkBegin"), for messages and test output.
const char* PasTokenKindName(TPasTokenKind kind);

// How a comment opener inside a brace or paren-star comment is read ("{" in a brace
// comment, "(*" in a paren-star one; the other kind's opener never counts):
enum TCommentNesting : std::uint8_t {
    cnUnknown,  // the mode is not known: read flat, and such an opener makes the token Ambiguous
    cnFlat,     // Delphi, Turbo Pascal, Mac Pascal, ISO: the first closer ends the comment
    cnNested,   // Free Pascal's fpc and objfpc modes: each inner opener needs a closer of its own
};

// The nesting of a Free Pascal syntax mode as {$mode} and the compiler's -M option name
// it (letter case ignored): "fpc", "objfpc" and "default" nest; "delphi",
// "delphiunicode", "tp", "macpas", "iso" and "extendedpascal" do not. False for a name
// that is no mode.
bool ModeCommentNesting(std::string_view mode, TCommentNesting& nesting);

// The current token; the parser owns it and overwrites it on every call.
class TFHPasToken {
public:
    TPasTokenKind Kind() const { return FKind; }
    // Line feeds passed before the token (0 on the first line).
    std::int32_t LineNumber() const { return FLineNumber; }
    // Offset just after the last line feed passed.
    std::int32_t LineStart() const { return FLineStart; }
    // Zero-based offset of the token's first byte, and its byte count.
    std::int32_t Start() const { return FStart; }
    std::int32_t Length() const { return FLength; }
    // The token's bytes.
    std::string Text() const { return std::string(FBuffer + FStart, static_cast<std::size_t>(FLength)); }
    // A piece of a comment or directive that holds an opener of its own kind while the
    // nesting is cnUnknown: Free Pascal's fpc and objfpc modes read a nested comment
    // there, Delphi and the other modes do not, so where the comment ends depends on the
    // mode the file is compiled in.
    bool Ambiguous() const { return FAmbiguous; }

private:
    friend class TFHPasParser;
    TPasTokenKind FKind = pkNone;
    std::int32_t FLineNumber = 0;
    std::int32_t FLineStart = 0;
    std::int32_t FStart = 0;
    std::int32_t FLength = 0;
    bool FAmbiguous = false;
    const char* FBuffer = "";
};

// An include reader for a file (see TFHPasParser::SetIncludeReader) that finds included
// files as the compiler does, in the file's folder: the name as written, then in lower
// case; a name without an extension also with ".inc", ".pp" and ".pas".
std::function<std::optional<std::string>(const std::string& name)> IncludeFilesBeside(const std::string& file);

// The tokenizer. The text is NUL-terminated (its first NUL ends it), owned by the caller
// and kept alive while the parser runs; positions are zero-based byte offsets into it.
// Every byte belongs to exactly one token: each token starts where the previous one
// ended and the last (pkEndOfText, length 0) stands on the terminating NUL.
class TFHPasParser {
public:
    TFHPasParser() = default;

    // The text to scan, from offset 0 in the normal state, line 0, with the nesting set
    // by SetCommentNesting. Scans no token; the token is reset to pkNone. A null text is
    // an empty one.
    void SetBuffer(const char* text);
    // How comments nest from the start of the text (cnUnknown unless set), as the
    // compiler's mode option sets it. The text's own directives change it from where they
    // stand, as they do for the compiler: {$mode NAME} (see ModeCommentNesting) and
    // {$modeswitch nestedcomments} with "+", "-", " on" or " off" (also in paren-star form).
    // So can a file included ({$I name}, {$INCLUDE name}) before the text's first {$mode}
    // (the compiler takes one mode directive only): the scanner reads it through the
    // include reader and goes on in the nesting it ends in; an include it cannot read, or
    // whose own reading is ambiguous, leaves the nesting cnUnknown.
    void SetCommentNesting(TCommentNesting nesting);
    // The text of an included file, by the name the directive gives; nothing when it
    // cannot be read. Without a reader no include can be read.
    using TIncludeReader = std::function<std::optional<std::string>(const std::string& name)>;
    void SetIncludeReader(TIncludeReader reader) { FIncludeReader = std::move(reader); }
    // The nesting in force at the current offset.
    TCommentNesting CommentNesting() const { return FNesting; }
    // The last token left a comment open: its next piece follows. (A line comment at the
    // end of the text counts as open.)
    bool InComment() const { return FState != TScanState::Normal; }
    // Continues at the given offset (kept inside the text) and scans one token there.
    // The scanning state and the line count stay as they were.
    void SetPosition(std::int32_t offset);

    // Scans one token.
    void Next();
    // Next until the token is no comment piece and no comment line break (a directive
    // stops it).
    void NextNoComments();
    // Next until the token is none of those, nor a line break, nor a space.
    void NextNoJunk();
    // Next until the token is no line break, comment line break or space.
    void NextNoSpace();

    const TFHPasToken& Token() const { return FToken; }

private:
    enum class TScanState : std::uint8_t { Normal, InParenStarComment, InBraceComment, InLineComment };

    // Next until `skip` lets the token through (the end of the text always does).
    void NextSkipping(bool (*skip)(TPasTokenKind));
    void ScanComment(std::int32_t from);
    void FollowDirective(std::int32_t begin, std::int32_t end);
    void FollowInclude(const std::string& name);
    void ScanLineBreak(TPasTokenKind kind);
    void Finish(TPasTokenKind kind, std::int32_t end);

    TFHPasToken FToken;
    const char* FBuffer = "";
    std::int32_t FOffset = 0;
    std::int32_t FTextLength = -1;  // found on the first SetPosition
    std::int32_t FLineNumber = 0;
    std::int32_t FLineStart = 0;
    TScanState FState = TScanState::Normal;
    bool FInDirective = false;  // the open brace comment is a directive
    TCommentNesting FStartNesting = cnUnknown;
    TCommentNesting FNesting = cnUnknown;
    std::int32_t FCommentStart = 0;  // offset of the open comment's opener
    std::int32_t FLevel = 0;         // openers of the open comment not closed yet
    bool FModeSeen = false;          // a {$mode} directive was read
    bool FSawAmbiguous = false;      // a token was ambiguous
    TIncludeReader FIncludeReader;
    int FIncludeDepth = 0;  // of this parser's text, when it reads an included file
    // What each include gave, by name and the nesting it was read in, for one text and the
    // files it includes: each is read once however often it is included (a file that
    // includes itself twice would otherwise be read an exponential number of times).
    struct TIncluded {
        TCommentNesting Nesting = cnUnknown;
        bool ModeSeen = false;
        bool Done = false;  // false while it is being read: an include of itself
    };
    std::shared_ptr<std::map<std::pair<std::string, TCommentNesting>, TIncluded>> FIncluded;
};

}  // namespace fh
