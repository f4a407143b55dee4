#include "ide/FHPasParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace fh {

namespace {

// ---- Byte classes ---------------------------------------------------------------------

enum TCharClass : std::uint8_t {
    ccNul,
    ccSpace,
    ccCR,
    ccLF,
    ccDigit,
    ccWord,
    ccQuote,
    ccHash,
    ccDollar,
    ccParenOpen,
    ccSlash,
    ccBraceOpen,
    ccPoint,
    ccColon,
    ccLess,
    ccGreater,
    ccSingle,
    ccUnknown
};

struct TByteTables {
    std::array<TCharClass, 256> Class{};
    std::array<TPasTokenKind, 256> Single{};  // the kind of a one-byte token (ccSingle)
    std::array<std::uint8_t, 256> Upper{};    // ASCII letters upper-cased, others as they are
    std::array<bool, 256> WordChar{};
    std::array<bool, 256> HexDigit{};
};

constexpr TByteTables MakeByteTables() {
    TByteTables t{};
    for (int c = 0; c < 256; ++c) {
        t.Class[c] = ccUnknown;  // the vertical bar, '}', 127 and 128-255
        t.Single[c] = pkUnknown;
        t.Upper[c] = static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        t.WordChar[c] = letter || digit || c == '_';
        t.HexDigit[c] = digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (c >= 1 && c <= 32) t.Class[c] = ccSpace;
        if (letter || c == '_') t.Class[c] = ccWord;
        if (digit) t.Class[c] = ccDigit;
    }
    t.Class[0] = ccNul;
    t.Class['\r'] = ccCR;
    t.Class['\n'] = ccLF;
    t.Class['\''] = ccQuote;
    t.Class['#'] = ccHash;
    t.Class['$'] = ccDollar;
    t.Class['('] = ccParenOpen;
    t.Class['/'] = ccSlash;
    t.Class['{'] = ccBraceOpen;
    t.Class['.'] = ccPoint;
    t.Class[':'] = ccColon;
    t.Class['<'] = ccLess;
    t.Class['>'] = ccGreater;
    const std::pair<char, TPasTokenKind> singles[] = {
        {')', pkRoundClose}, {'*', pkStar},   {'+', pkPlus},       {',', pkComma},       {'-', pkMinus},
        {';', pkSemicolon},  {'=', pkEqual},  {'[', pkSquareOpen}, {']', pkSquareClose}, {'!', pkSymbol},
        {'"', pkSymbol},     {'%', pkSymbol}, {'&', pkSymbol},     {'?', pkSymbol},      {'\\', pkSymbol},
        {'^', pkSymbol},     {'~', pkSymbol}, {'@', pkSymbol},     {'`', pkSymbol}};
    for (const auto& [c, kind] : singles) {
        t.Class[static_cast<unsigned char>(c)] = ccSingle;
        t.Single[static_cast<unsigned char>(c)] = kind;
    }
    return t;
}

constexpr TByteTables kBytes = MakeByteTables();

// The bytes that end a comment piece, may close the comment or may open a nested one, by
// comment state.
struct TStopTables {
    std::array<bool, 256> ParenStar{}, Brace{}, Line{};
};

constexpr TStopTables MakeStopTables() {
    TStopTables t{};
    for (auto* table : {&t.ParenStar, &t.Brace, &t.Line}) {
        (*table)[0] = (*table)['\r'] = (*table)['\n'] = true;
    }
    t.ParenStar['*'] = t.ParenStar['('] = true;
    t.Brace['}'] = t.Brace['{'] = true;
    return t;
}

constexpr TStopTables kStops = MakeStopTables();

// ---- Keyword table --------------------------------------------------------------------

struct TKeyword {
    std::string_view Word;
    TPasTokenKind Kind;
};

#define FH_PAS_KEYWORD_ENTRY_(name, word) TKeyword{word, pk##name},
constexpr TKeyword kKeywords[] = {FH_PAS_KEYWORDS(FH_PAS_KEYWORD_ENTRY_)};
#undef FH_PAS_KEYWORD_ENTRY_

constexpr std::size_t kKeywordCount = std::size(kKeywords);
static_assert(kKeywordCount == 105);
static_assert(pkKindCount_ - pkAbsolute == kKeywordCount);

constexpr std::size_t kMaxKeywordLength = 14;
constexpr std::size_t kSumLimit = kMaxKeywordLength * 'Z' + 1;  // sums of longer or odd words miss
constexpr std::size_t kBucketSize = 3;
constexpr std::uint8_t kNoKeyword = 0xFF;

// The keyword hash: the sum of the upper-cased word's character codes selects a bucket
// of at most three candidates, which are then compared exactly.
struct TKeywordBuckets {
    std::array<std::array<std::uint8_t, kBucketSize>, kSumLimit> Index{};
    bool Fits = true;
};

constexpr TKeywordBuckets MakeKeywordBuckets() {
    TKeywordBuckets b{};
    for (auto& bucket : b.Index) bucket.fill(kNoKeyword);
    for (std::size_t i = 0; i < kKeywordCount; ++i) {
        std::size_t sum = 0;
        for (char c : kKeywords[i].Word) sum += static_cast<unsigned char>(c);
        if (kKeywords[i].Word.size() > kMaxKeywordLength || sum >= kSumLimit) {
            b.Fits = false;
            continue;
        }
        auto& bucket = b.Index[sum];
        std::size_t slot = 0;
        while (slot < kBucketSize && bucket[slot] != kNoKeyword) ++slot;
        if (slot == kBucketSize) {
            b.Fits = false;
            continue;
        }
        bucket[slot] = static_cast<std::uint8_t>(i);
    }
    return b;
}

constexpr TKeywordBuckets kBuckets = MakeKeywordBuckets();
static_assert(kBuckets.Fits, "a keyword is too long or its bucket is full");

// The word's kind; the comparison runs in place, letter case ignored.
TPasTokenKind LookUpWord(const unsigned char* word, std::size_t length, std::size_t sum) {
    if (length < 2 || length > kMaxKeywordLength || sum >= kSumLimit) return pkIdentifier;
    for (std::uint8_t index : kBuckets.Index[sum]) {
        if (index == kNoKeyword) break;
        const TKeyword& keyword = kKeywords[index];
        if (keyword.Word.size() != length) continue;
        std::size_t i = 0;
        while (i < length && kBytes.Upper[word[i]] == static_cast<unsigned char>(keyword.Word[i])) ++i;
        if (i == length) return keyword.Kind;
    }
    return pkIdentifier;
}

bool IsLetter(unsigned char c) { return kBytes.Class[c] == ccWord && c != '_'; }

// The word at `p` (letters, digits, '_'), upper-cased; `p` moves past it.
std::string ReadWord(const unsigned char* b, std::int32_t& p) {
    std::string word;
    while (kBytes.WordChar[b[p]]) word += static_cast<char>(kBytes.Upper[b[p++]]);
    return word;
}

void SkipBlanks(const unsigned char* b, std::int32_t& p) {
    while (b[p] == ' ' || b[p] == '\t') ++p;
}

std::string TrimBlanks(std::string_view s) {
    std::size_t from = 0, to = s.size();
    while (from < to && static_cast<unsigned char>(s[from]) <= ' ') ++from;
    while (to > from && static_cast<unsigned char>(s[to - 1]) <= ' ') --to;
    return std::string(s.substr(from, to - from));
}

}  // namespace

bool ModeCommentNesting(std::string_view mode, TCommentNesting& nesting) {
    static constexpr std::pair<std::string_view, TCommentNesting> modes[] = {
        {"DEFAULT", cnNested}, {"FPC", cnNested},         {"OBJFPC", cnNested},
        {"DELPHI", cnFlat},    {"DELPHIUNICODE", cnFlat}, {"TP", cnFlat},
        {"MACPAS", cnFlat},    {"ISO", cnFlat},           {"EXTENDEDPASCAL", cnFlat},
    };
    for (const auto& [name, n] : modes) {
        if (name.size() != mode.size()) continue;
        std::size_t i = 0;
        while (i < mode.size() &&
               kBytes.Upper[static_cast<unsigned char>(mode[i])] == static_cast<unsigned char>(name[i]))
            ++i;
        if (i == mode.size()) {
            nesting = n;
            return true;
        }
    }
    return false;
}

std::function<std::optional<std::string>(const std::string& name)> IncludeFilesBeside(const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    return [folder](const std::string& name) -> std::optional<std::string> {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::vector<std::string> candidates{name, lower};
        if (std::filesystem::path(name).extension().empty())
            for (const char* ext : {".inc", ".pp", ".pas"}) {
                candidates.push_back(name + ext);
                candidates.push_back(lower + ext);
            }
        for (const std::string& candidate : candidates) {
            std::string path = candidate;
            for (char& c : path)
                if (c == '\\') c = '/';
            const std::filesystem::path full = folder / path;  // an absolute name stands for itself
            std::error_code error;
            if (!std::filesystem::is_regular_file(full, error)) continue;
            std::ifstream in(full, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (in.bad()) return std::nullopt;
            return text;
        }
        return std::nullopt;
    };
}

const char* PasTokenKindName(TPasTokenKind kind) {
#define FH_PAS_KIND_NAME_(name) "pk" #name,
#define FH_PAS_KEYWORD_NAME_(name, word) "pk" #name,
    static constexpr const char* names[] = {FH_PAS_TOKEN_KINDS(FH_PAS_KIND_NAME_)
                                                FH_PAS_KEYWORDS(FH_PAS_KEYWORD_NAME_)};
#undef FH_PAS_KIND_NAME_
#undef FH_PAS_KEYWORD_NAME_
    return kind < pkKindCount_ ? names[kind] : "pk?";
}

// ---- Parser ---------------------------------------------------------------------------

// A new text starts afresh: offset, state, line number and line start all go back to
// the beginning, and the old token (which points into the old text) is dropped.
void TFHPasParser::SetBuffer(const char* text) {
    FBuffer = text ? text : "";
    FOffset = 0;
    FTextLength = -1;
    FLineNumber = 0;
    FLineStart = 0;
    FState = TScanState::Normal;
    FInDirective = false;
    FNesting = FStartNesting;
    FLevel = 0;
    FModeSeen = false;
    FSawAmbiguous = false;
    FIncluded.reset();
    FToken = TFHPasToken{};
    FToken.FBuffer = FBuffer;
}

void TFHPasParser::SetCommentNesting(TCommentNesting nesting) { FStartNesting = FNesting = nesting; }

void TFHPasParser::SetPosition(std::int32_t offset) {
    // An offset outside the text would read outside the caller's buffer; keep it inside.
    if (FTextLength < 0) FTextLength = static_cast<std::int32_t>(std::strlen(FBuffer));
    FOffset = std::clamp(offset, std::int32_t{0}, FTextLength);
    Next();
}

void TFHPasParser::Finish(TPasTokenKind kind, std::int32_t end) {
    FToken.FKind = kind;
    FToken.FLength = end - FToken.FStart;
    FOffset = end;
}

// A line break token at the offset (a carriage return or a line feed). A carriage return
// with a line feed after it is one token of two bytes. A lone carriage return (also the
// last byte before the terminating NUL) and a lone line feed are line breaks of one byte,
// so tokens never overlap nor run past the end. The offset always moves to the token's
// end; the line is counted when its line feed has been passed, so the break itself still
// carries the number of the line it ends.
void TFHPasParser::ScanLineBreak(TPasTokenKind kind) {
    const auto* b = reinterpret_cast<const unsigned char*>(FBuffer);
    std::int32_t end = FOffset + 1;
    if (b[FOffset] == '\r' && b[end] == '\n') ++end;
    Finish(kind, end);
    if (b[end - 1] == '\n') {
        ++FLineNumber;
        FLineStart = end;
    }
}

// One line's piece of the open comment, from the token's start; scanning for the end
// begins at `from` (after the opener on the comment's first piece). A piece ends before
// a carriage return or a line feed, or after the closing characters of the comment's
// outermost level (then the state is normal again); an unclosed comment runs to the end
// of the text. An opener of the comment's own kind inside it opens a deeper level when
// comments nest; either way the piece records that it holds one.
void TFHPasParser::ScanComment(std::int32_t from) {
    const auto* b = reinterpret_cast<const unsigned char*>(FBuffer);
    const bool nested = FNesting == cnNested;
    bool inner = false;
    std::int32_t p = from;
    TPasTokenKind kind = pkBraceComment;
    switch (FState) {
        case TScanState::InLineComment:
            // A lone line feed ends a line comment as a carriage return does: files with
            // bare line feeds would otherwise be one comment from "//" to their end.
            while (!kStops.Line[b[p]]) ++p;
            if (b[p] != 0) FState = TScanState::Normal;
            Finish(pkLineComment, p);
            return;
        case TScanState::InBraceComment:
            for (;;) {
                while (!kStops.Brace[b[p]]) ++p;
                if (b[p] == '{') {
                    inner = true;
                    if (nested) ++FLevel;
                    ++p;
                    continue;
                }
                if (b[p] != '}') break;  // a line break or the end of the text
                ++p;
                if (!nested || --FLevel == 0) {
                    FState = TScanState::Normal;
                    break;
                }
            }
            // Every piece of a directive is a directive piece, so that the tail of a
            // directive written over several lines is never taken for a comment.
            kind = FInDirective ? pkDirective : pkBraceComment;
            break;
        case TScanState::InParenStarComment:
            for (;;) {
                while (!kStops.ParenStar[b[p]]) ++p;
                if (b[p] == '(') {
                    // "(*" opens unless a ")" follows: "(*)" closes with the star it
                    // shares, as the compiler reads it inside a comment.
                    if (b[p + 1] == '*' && b[p + 2] != ')') {
                        inner = true;
                        if (nested) ++FLevel;
                        p += 2;
                    } else {
                        ++p;
                    }
                    continue;
                }
                if (b[p] != '*') break;
                ++p;
                if (b[p] == ')') {
                    ++p;
                    if (!nested || --FLevel == 0) {
                        FState = TScanState::Normal;
                        break;
                    }
                }
            }
            kind = pkParenStarComment;
            break;
        case TScanState::Normal: break;
    }
    if (p == FToken.FStart) {
        // The piece is empty: the offset stands on a line break inside the comment. A lone
        // line feed is one as well, so the text of its line stays in the piece before it.
        ScanLineBreak(pkCommentLineBreak);
        return;
    }
    FToken.FAmbiguous = inner && FNesting == cnUnknown;
    FSawAmbiguous = FSawAmbiguous || FToken.FAmbiguous;
    Finish(kind, p);
    if (FState == TScanState::Normal) {
        const bool directive = FInDirective || (kind == pkParenStarComment && b[FCommentStart + 2] == '$' &&
                                                IsLetter(b[FCommentStart + 3]));
        FInDirective = false;
        if (directive) FollowDirective(FCommentStart, p);
    }
}

// A directive that changes the syntax mode or its nested-comments switch changes the
// nesting from here on, as it does for the compiler, and so may a file it includes;
// `begin` stands on the directive's opener, `end` just after its closer.
void TFHPasParser::FollowDirective(std::int32_t begin, std::int32_t end) {
    const auto* b = reinterpret_cast<const unsigned char*>(FBuffer);
    const bool brace = b[begin] == '{';
    std::int32_t p = begin + (brace ? 2 : 3);
    const std::int32_t closer = end - (brace ? 1 : 2);
    const std::string name = ReadWord(b, p);
    if (name == "I" || name == "INCLUDE") {
        // {$I+} and {$I-} switch I/O checks; {$I %DATE%} inserts a text.
        if (FModeSeen || b[p] == '+' || b[p] == '-') return;
        SkipBlanks(b, p);
        std::int32_t from = p, to = closer;
        if (b[p] == '\'') {
            ++from;
            to = from;
            while (to < closer && b[to] != '\'') ++to;
        }
        const std::string file = TrimBlanks(std::string_view(FBuffer + from, static_cast<std::size_t>(to - from)));
        if (!file.empty() && file[0] != '%') FollowInclude(file);
        return;
    }
    if (name != "MODE" && name != "MODESWITCH") return;
    SkipBlanks(b, p);
    const std::string value = ReadWord(b, p);
    if (p >= end) return;
    if (name == "MODE") {
        if (ModeCommentNesting(value, FNesting)) FModeSeen = true;
        return;
    }
    if (value != "NESTEDCOMMENTS") return;
    bool on = true;
    if (b[p] == '+' || b[p] == '-') {
        on = b[p] == '+';
    } else {
        SkipBlanks(b, p);
        const std::string state = ReadWord(b, p);
        if (state == "OFF")
            on = false;
        else if (state != "ON" && !state.empty())
            return;  // not a state the compiler takes
    }
    FNesting = on ? cnNested : cnFlat;
}

// The included file is read in the nesting in force here; the scan goes on in the nesting
// its end leaves, as the compiler's does.
void TFHPasParser::FollowInclude(const std::string& name) {
    constexpr int kMaxIncludeDepth = 8;
    if (!FIncludeReader || FIncludeDepth >= kMaxIncludeDepth) {
        FNesting = cnUnknown;
        return;
    }
    if (!FIncluded) FIncluded = std::make_shared<std::map<std::pair<std::string, TCommentNesting>, TIncluded>>();
    const auto key = std::make_pair(name, FNesting);
    if (auto it = FIncluded->find(key); it != FIncluded->end()) {
        FNesting = it->second.Done ? it->second.Nesting : cnUnknown;
        FModeSeen = FModeSeen || (it->second.Done && it->second.ModeSeen);
        return;
    }
    (*FIncluded)[key] = TIncluded{};
    TIncluded result;
    if (std::optional<std::string> text = FIncludeReader(name)) {
        TFHPasParser included;
        included.FIncludeReader = FIncludeReader;
        included.FIncludeDepth = FIncludeDepth + 1;
        included.SetCommentNesting(FNesting);
        included.SetBuffer(text->c_str());
        included.FIncluded = FIncluded;
        do included.Next();
        while (included.Token().Kind() != pkEndOfText);
        // What cannot be read for sure leaves the nesting unknown.
        result.Nesting = included.FSawAmbiguous ? cnUnknown : included.FNesting;
        result.ModeSeen = included.FModeSeen;
    }
    result.Done = true;
    (*FIncluded)[key] = result;
    FNesting = result.Nesting;
    FModeSeen = FModeSeen || result.ModeSeen;
}

void TFHPasParser::Next() {
    const auto* b = reinterpret_cast<const unsigned char*>(FBuffer);
    const std::int32_t p = FOffset;
    FToken.FBuffer = FBuffer;
    FToken.FLineNumber = FLineNumber;
    FToken.FLineStart = FLineStart;
    FToken.FStart = p;
    FToken.FAmbiguous = false;

    const unsigned char c = b[p];
    if (c == 0) {
        Finish(pkEndOfText, p);  // in any state; the state stays
        return;
    }
    if (FState == TScanState::InLineComment && (c == '\r' || c == '\n'))
        FState = TScanState::Normal;  // only after a SetPosition onto a line's end
    if (FState != TScanState::Normal) {
        ScanComment(p);
        return;
    }

    switch (kBytes.Class[c]) {
        case ccNul:  // not reached: the end of the text is taken above
            Finish(pkEndOfText, p);
            return;
        case ccCR:
        case ccLF:
            // A lone line feed is a line break of its own, as a carriage return is.
            ScanLineBreak(pkLineBreak);
            return;
        case ccSpace: {
            std::int32_t q = p + 1;
            while (kBytes.Class[b[q]] == ccSpace) ++q;
            Finish(pkSpace, q);
            return;
        }
        case ccHash: {  // '#' and decimal digits only: "#$0D" is '#' and a hex number
            std::int32_t q = p + 1;
            while (kBytes.Class[b[q]] == ccDigit) ++q;
            Finish(pkCharCode, q);
            return;
        }
        case ccDollar: {
            std::int32_t q = p + 1;
            while (kBytes.HexDigit[b[q]]) ++q;
            Finish(pkHexNumber, q);
            return;
        }
        case ccQuote: {
            // A doubled quote splits a literal into adjacent string tokens, except that a
            // literal opening with three quotes keeps them together ("''''" is one token).
            std::int32_t q = p;
            if (b[q + 1] == '\'' && b[q + 2] == '\'') q += 2;
            TPasTokenKind kind = pkString;
            for (;;) {
                const unsigned char s = b[q];
                if (s == 0 || s == '\r' || s == '\n') {
                    // Unterminated: stop before the line break, which stays a token.
                    kind = pkUnterminatedString;
                    break;
                }
                ++q;
                if (b[q] == '\'') {
                    ++q;
                    break;
                }
            }
            Finish(kind, q);
            return;
        }
        case ccParenOpen:
            if (b[p + 1] == '*') {
                // The closing "*)" is looked for only after the two-byte opener, as the
                // compiler does: "(*)" opens a comment and does not close it.
                FState = TScanState::InParenStarComment;
                FCommentStart = p;
                FLevel = 1;
                ScanComment(p + 2);
            } else if (b[p + 1] == '.') {
                Finish(pkSquareOpen, p + 2);
            } else {
                Finish(pkRoundOpen, p + 1);
            }
            return;
        case ccSlash:
            if (b[p + 1] == '/') {
                FState = TScanState::InLineComment;
                ScanComment(p + 2);
            } else {
                Finish(pkSymbol, p + 1);
            }
            return;
        case ccBraceOpen:
            FState = TScanState::InBraceComment;
            FInDirective = b[p + 1] == '$' && IsLetter(b[p + 2]);
            FCommentStart = p;
            FLevel = 1;
            ScanComment(p + 1);
            return;
        case ccDigit: {
            // Digits, 'E', 'e' and fraction points; a point before another point ends
            // the number ("1..9"); signs are never taken.
            std::int32_t q = p + 1;
            TPasTokenKind kind = pkNumber;
            for (;;) {
                const unsigned char d = b[q];
                if (kBytes.Class[d] == ccDigit || d == 'E' || d == 'e') {
                    ++q;
                } else if (d == '.' && b[q + 1] != '.') {
                    kind = pkFloat;
                    ++q;
                } else {
                    break;
                }
            }
            Finish(kind, q);
            return;
        }
        case ccWord: {
            std::int32_t q = p;
            std::size_t sum = 0;
            while (kBytes.WordChar[b[q]]) sum += kBytes.Upper[b[q++]];
            Finish(LookUpWord(b + p, static_cast<std::size_t>(q - p), sum), q);
            return;
        }
        case ccPoint:
            if (b[p + 1] == ')')
                Finish(pkSquareClose, p + 2);
            else
                Finish(pkPoint, p + 1);
            return;
        case ccColon:
            if (b[p + 1] == '=')
                Finish(pkAssign, p + 2);
            else
                Finish(pkColon, p + 1);
            return;
        case ccLess:
            if (b[p + 1] == '=')
                Finish(pkLessEqual, p + 2);
            else if (b[p + 1] == '>')
                Finish(pkNotEqual, p + 2);
            else
                Finish(pkLess, p + 1);
            return;
        case ccGreater:
            if (b[p + 1] == '=')
                Finish(pkGreaterEqual, p + 2);
            else
                Finish(pkGreater, p + 1);
            return;
        case ccSingle: Finish(kBytes.Single[c], p + 1); return;
        case ccUnknown: Finish(pkUnknown, p + 1); return;
    }
}

namespace {

bool IsCommentPiece(TPasTokenKind k) {
    return k == pkParenStarComment || k == pkBraceComment || k == pkLineComment || k == pkCommentLineBreak;
}
bool IsBlank(TPasTokenKind k) { return k == pkLineBreak || k == pkCommentLineBreak || k == pkSpace; }
bool IsJunk(TPasTokenKind k) { return IsCommentPiece(k) || IsBlank(k); }

}  // namespace

void TFHPasParser::NextSkipping(bool (*skip)(TPasTokenKind)) {
    do Next();
    while (skip(FToken.FKind));
}

void TFHPasParser::NextNoComments() { NextSkipping(IsCommentPiece); }
void TFHPasParser::NextNoJunk() { NextSkipping(IsJunk); }
void TFHPasParser::NextNoSpace() { NextSkipping(IsBlank); }

}  // namespace fh
