// The Object Pascal tokenizer: token streams, the keyword table, states carried across
// calls, SetPosition and the skipping Next variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ide/FHPasParser.h"

namespace fh {

// Runs the tokenizer over short texts held in memory and compares what it yields with tables
// written by hand. The helpers give a parser a buffer, step it until pkEndOfText and gather the
// tokens as plain values, so the tests can compare whole vectors. A parser stands before its first
// token after SetBuffer, so Next, one of its variants or SetPosition has to run before a token is
// read. Later tests replay the comment striper's loop, then change how comments nest through the
// set mode, directives and include files. The printers here make a failed comparison show kind
// names instead of numbers.
void PrintTo(TPasTokenKind kind, std::ostream* os) { *os << PasTokenKindName(kind); }

namespace {

// A token as plain values that outlive the parser's next step. Equality is the defaulted one over
// the four fields, so a right kind at a wrong offset or on a wrong line still fails. In "a\r\nb"
// the second word is {pkIdentifier, 3, 1, 1}.
struct Tok {
    TPasTokenKind Kind;
    int Start;
    int Length;
    int Line;
    bool operator==(const Tok&) const = default;
};

// Prints the fields in the order the tables write them, so a failed row can be held directly
// against its expected tokens. It stands beside Tok in the unnamed namespace, where
// argument-dependent lookup from the test library finds it.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << "{" << PasTokenKindName(t.Kind) << ", " << t.Start << ", " << t.Length << ", " << t.Line << "}";
}

// Copies the values out while the parser stands on the token; the next step would change what
// Token() reports.
Tok Current(const TFHPasParser& parser) {
    const TFHPasToken& t = parser.Token();
    return {t.Kind(), t.Start(), t.Length(), t.LineNumber()};
}

// Every token up to and including pkEndOfText (bounded, so a scanner that stops moving
// fails instead of hanging).
std::vector<Tok> Scan(const std::string& text) {
    TFHPasParser parser;
    // No length is passed, so the terminating NUL marks the end. A test text with a NUL in its
    // middle would be scanned up to that byte and no further.
    parser.SetBuffer(text.c_str());
    std::vector<Tok> tokens;
    // Apart from the end mark a token covers at least one byte, so n bytes give at most n + 1
    // tokens; the loop allows n + 2 steps. A scanner that stands still leaves a vector without
    // pkEndOfText, which then fails the comparison.
    for (std::size_t i = 0; i <= text.size() + 1; ++i) {
        parser.Next();
        tokens.push_back(Current(parser));
        if (parser.Token().Kind() == pkEndOfText) break;
    }
    return tokens;
}

// One row of the stream table: a text and its complete token stream. Nothing is left out of the
// stream, blanks and line breaks included, so a token starts where the one before it ends and a
// gap or an overlap shows up as a wrong start.
struct StreamCase {
    const char* Name;
    // A std::string rather than a literal pointer, so that a row can hold control bytes with an
    // explicit length, as the row of blank bytes does with 9.
    std::string Text;
    // Closes with pkEndOfText of length 0, whose start is the text's length in bytes. For
    // "x:=1.5;" the lengths 1, 2, 3 and 1 add up to the end at 7.
    std::vector<Tok> Expected;
};

// clang-format off
const StreamCase kStreamCases[] = {
    {"empty text", "", {{pkEndOfText, 0, 0, 0}}},
    {"blank bytes are one space run", std::string(" \t\x01\x0b\x0c\x0e\x1f x", 9),
     {{pkSpace, 0, 8, 0}, {pkIdentifier, 8, 1, 0}, {pkEndOfText, 9, 0, 0}}},
    {"carriage return and line feed", "a\r\nb",
     {{pkIdentifier, 0, 1, 0}, {pkLineBreak, 1, 2, 0}, {pkIdentifier, 3, 1, 1}, {pkEndOfText, 4, 0, 1}}},
    {"lone line feeds are line breaks of one byte", "a\nb\n",
     {{pkIdentifier, 0, 1, 0}, {pkLineBreak, 1, 1, 0}, {pkIdentifier, 2, 1, 1}, {pkLineBreak, 3, 1, 1},
      {pkEndOfText, 4, 0, 2}}},
    {"lone carriage returns are line breaks of one byte, not counted as lines", "a\rb\r",
     {{pkIdentifier, 0, 1, 0}, {pkLineBreak, 1, 1, 0}, {pkIdentifier, 2, 1, 0}, {pkLineBreak, 3, 1, 0},
      {pkEndOfText, 4, 0, 0}}},
    {"an empty line after a carriage return and line feed", "\r\n\n",
     {{pkLineBreak, 0, 2, 0}, {pkLineBreak, 2, 1, 1}, {pkEndOfText, 3, 0, 2}}},
    {"char codes take decimal digits only", "#13#$0D$FFz$",
     {{pkCharCode, 0, 3, 0}, {pkCharCode, 3, 1, 0}, {pkHexNumber, 4, 3, 0}, {pkHexNumber, 7, 3, 0},
      {pkIdentifier, 10, 1, 0}, {pkHexNumber, 11, 1, 0}, {pkEndOfText, 12, 0, 0}}},
    {"a range stops the number before its points", "1..9",
     {{pkNumber, 0, 1, 0}, {pkPoint, 1, 1, 0}, {pkPoint, 2, 1, 0}, {pkNumber, 3, 1, 0}, {pkEndOfText, 4, 0, 0}}},
    {"signs are not part of a number", "1.5e-3 12E5",
     {{pkFloat, 0, 4, 0}, {pkMinus, 4, 1, 0}, {pkNumber, 5, 1, 0}, {pkSpace, 6, 1, 0}, {pkNumber, 7, 4, 0},
      {pkEndOfText, 11, 0, 0}}},
    {"an assignment", "x:=1.5;",
     {{pkIdentifier, 0, 1, 0}, {pkAssign, 1, 2, 0}, {pkFloat, 3, 3, 0}, {pkSemicolon, 6, 1, 0},
      {pkEndOfText, 7, 0, 0}}},
    {"brackets", "()[](..)",
     {{pkRoundOpen, 0, 1, 0}, {pkRoundClose, 1, 1, 0}, {pkSquareOpen, 2, 1, 0}, {pkSquareClose, 3, 1, 0},
      {pkSquareOpen, 4, 2, 0}, {pkSquareClose, 6, 2, 0}, {pkEndOfText, 8, 0, 0}}},
    {"operators", "*+,-;=:=:<=<>< >=>.",
     {{pkStar, 0, 1, 0}, {pkPlus, 1, 1, 0}, {pkComma, 2, 1, 0}, {pkMinus, 3, 1, 0}, {pkSemicolon, 4, 1, 0},
      {pkEqual, 5, 1, 0}, {pkAssign, 6, 2, 0}, {pkColon, 8, 1, 0}, {pkLessEqual, 9, 2, 0},
      {pkNotEqual, 11, 2, 0}, {pkLess, 13, 1, 0}, {pkSpace, 14, 1, 0}, {pkGreaterEqual, 15, 2, 0},
      {pkGreater, 17, 1, 0}, {pkPoint, 18, 1, 0}, {pkEndOfText, 19, 0, 0}}},
    {"symbols", "/!\"%&?\\^~@`",
     {{pkSymbol, 0, 1, 0}, {pkSymbol, 1, 1, 0}, {pkSymbol, 2, 1, 0}, {pkSymbol, 3, 1, 0}, {pkSymbol, 4, 1, 0},
      {pkSymbol, 5, 1, 0}, {pkSymbol, 6, 1, 0}, {pkSymbol, 7, 1, 0}, {pkSymbol, 8, 1, 0}, {pkSymbol, 9, 1, 0},
      {pkSymbol, 10, 1, 0}, {pkEndOfText, 11, 0, 0}}},
    {"unknown bytes", "|}\x7f\x80\xff",
     {{pkUnknown, 0, 1, 0}, {pkUnknown, 1, 1, 0}, {pkUnknown, 2, 1, 0}, {pkUnknown, 3, 1, 0},
      {pkUnknown, 4, 1, 0}, {pkEndOfText, 5, 0, 0}}},
    {"a word ends at a byte above 127", "_a1\xe9",
     {{pkIdentifier, 0, 3, 0}, {pkUnknown, 3, 1, 0}, {pkEndOfText, 4, 0, 0}}},
    {"keywords in any letter case; longer words are identifiers", "Begin BEGIN begin Beginner Todo on",
     {{pkBegin, 0, 5, 0}, {pkSpace, 5, 1, 0}, {pkBegin, 6, 5, 0}, {pkSpace, 11, 1, 0}, {pkBegin, 12, 5, 0},
      {pkSpace, 17, 1, 0}, {pkIdentifier, 18, 8, 0}, {pkSpace, 26, 1, 0}, {pkTodo, 27, 4, 0},
      {pkSpace, 31, 1, 0}, {pkIdentifier, 32, 2, 0}, {pkEndOfText, 34, 0, 0}}},

    {"a string", "'abc'", {{pkString, 0, 5, 0}, {pkEndOfText, 5, 0, 0}}},
    {"a doubled quote splits a string", "'it''s'", {{pkString, 0, 4, 0}, {pkString, 4, 3, 0}, {pkEndOfText, 7, 0, 0}}},
    {"four quotes are one string", "''''", {{pkString, 0, 4, 0}, {pkEndOfText, 4, 0, 0}}},
    {"an empty string", "''", {{pkString, 0, 2, 0}, {pkEndOfText, 2, 0, 0}}},
    {"comment openers inside a string", "'{ not (* a // comment }'", {{pkString, 0, 25, 0}, {pkEndOfText, 25, 0, 0}}},
    {"an unterminated string stops before a carriage return", "'abc\r\nx",
     {{pkUnterminatedString, 0, 4, 0}, {pkLineBreak, 4, 2, 0}, {pkIdentifier, 6, 1, 1}, {pkEndOfText, 7, 0, 1}}},
    {"an unterminated string stops before a line feed", "'abc\nx",
     {{pkUnterminatedString, 0, 4, 0}, {pkLineBreak, 4, 1, 0}, {pkIdentifier, 5, 1, 1}, {pkEndOfText, 6, 0, 1}}},
    {"an unterminated string at the end", "'abc", {{pkUnterminatedString, 0, 4, 0}, {pkEndOfText, 4, 0, 0}}},
    {"three quotes at the end", "'''", {{pkUnterminatedString, 0, 3, 0}, {pkEndOfText, 3, 0, 0}}},

    {"a line comment at the end of the text", "x // c",
     {{pkIdentifier, 0, 1, 0}, {pkSpace, 1, 1, 0}, {pkLineComment, 2, 4, 0}, {pkEndOfText, 6, 0, 0}}},
    {"a line comment ends before a carriage return", "// a\r\nb",
     {{pkLineComment, 0, 4, 0}, {pkLineBreak, 4, 2, 0}, {pkIdentifier, 6, 1, 1}, {pkEndOfText, 7, 0, 1}}},
    {"a line comment ends before a lone line feed", "// a\nb",
     {{pkLineComment, 0, 4, 0}, {pkLineBreak, 4, 1, 0}, {pkIdentifier, 5, 1, 1}, {pkEndOfText, 6, 0, 1}}},
    {"a line comment ends before a lone carriage return at the end", "// x\r",
     {{pkLineComment, 0, 4, 0}, {pkLineBreak, 4, 1, 0}, {pkEndOfText, 5, 0, 0}}},
    {"a brace comment over three lines", "{ a\r\n b\r\n c }x",
     {{pkBraceComment, 0, 3, 0}, {pkCommentLineBreak, 3, 2, 0}, {pkBraceComment, 5, 2, 1},
      {pkCommentLineBreak, 7, 2, 1}, {pkBraceComment, 9, 4, 2}, {pkIdentifier, 13, 1, 2}, {pkEndOfText, 14, 0, 2}}},
    {"a lone line feed in a brace comment", "{ a\n b }x",
     {{pkBraceComment, 0, 3, 0}, {pkCommentLineBreak, 3, 1, 0}, {pkBraceComment, 4, 4, 1},
      {pkIdentifier, 8, 1, 1}, {pkEndOfText, 9, 0, 1}}},
    {"empty lines in a brace comment", "{\r\n\n}",
     {{pkBraceComment, 0, 1, 0}, {pkCommentLineBreak, 1, 2, 0}, {pkCommentLineBreak, 3, 1, 1},
      {pkBraceComment, 4, 1, 2}, {pkEndOfText, 5, 0, 2}}},
    {"a lone carriage return in a brace comment", "{a\rb}",
     {{pkBraceComment, 0, 2, 0}, {pkCommentLineBreak, 2, 1, 0}, {pkBraceComment, 3, 2, 0}, {pkEndOfText, 5, 0, 0}}},
    {"a carriage return as the last byte inside a comment", "{a\r",
     {{pkBraceComment, 0, 2, 0}, {pkCommentLineBreak, 2, 1, 0}, {pkEndOfText, 3, 0, 0}}},
    {"a paren-star comment over two lines", "(* a\r\n b *)x",
     {{pkParenStarComment, 0, 4, 0}, {pkCommentLineBreak, 4, 2, 0}, {pkParenStarComment, 6, 5, 1},
      {pkIdentifier, 11, 1, 1}, {pkEndOfText, 12, 0, 1}}},
    {"a lone line feed in a paren-star comment", "(*a\n*)",
     {{pkParenStarComment, 0, 3, 0}, {pkCommentLineBreak, 3, 1, 0}, {pkParenStarComment, 4, 2, 1},
      {pkEndOfText, 6, 0, 1}}},
    {"the opener's star does not close", "(*) x *)y",
     {{pkParenStarComment, 0, 8, 0}, {pkIdentifier, 8, 1, 0}, {pkEndOfText, 9, 0, 0}}},
    {"(*) alone stays open", "(*)", {{pkParenStarComment, 0, 3, 0}, {pkEndOfText, 3, 0, 0}}},
    {"the shortest paren-star comment", "(**)x", {{pkParenStarComment, 0, 4, 0}, {pkIdentifier, 4, 1, 0}, {pkEndOfText, 5, 0, 0}}},
    {"stars inside a paren-star comment", "(* a*b **)x",
     {{pkParenStarComment, 0, 10, 0}, {pkIdentifier, 10, 1, 0}, {pkEndOfText, 11, 0, 0}}},
    {"a brace comment ends at its brace, openers inside or not", "{ (* // }x",
     {{pkBraceComment, 0, 9, 0}, {pkIdentifier, 9, 1, 0}, {pkEndOfText, 10, 0, 0}}},
    {"a paren-star comment ends at its closer, braces inside or not", "(* { *)x}",
     {{pkParenStarComment, 0, 7, 0}, {pkIdentifier, 7, 1, 0}, {pkUnknown, 8, 1, 0}, {pkEndOfText, 9, 0, 0}}},
    {"an unclosed comment runs to the end", "{ abc", {{pkBraceComment, 0, 5, 0}, {pkEndOfText, 5, 0, 0}}},

    {"a directive", "{$R *.res}", {{pkDirective, 0, 10, 0}, {pkEndOfText, 10, 0, 0}}},
    {"a dollar after a blank is a comment", "{ $R }", {{pkBraceComment, 0, 6, 0}, {pkEndOfText, 6, 0, 0}}},
    {"a lone dollar is a comment", "{$}", {{pkBraceComment, 0, 3, 0}, {pkEndOfText, 3, 0, 0}}},
    {"a dollar and a digit is a comment", "{$1}", {{pkBraceComment, 0, 4, 0}, {pkEndOfText, 4, 0, 0}}},
    {"a dollar and an underscore is a comment", "{$_x}", {{pkBraceComment, 0, 5, 0}, {pkEndOfText, 5, 0, 0}}},
    {"a paren-star directive is a comment", "(*$R+*)", {{pkParenStarComment, 0, 7, 0}, {pkEndOfText, 7, 0, 0}}},
    {"every piece of a directive over two lines is a directive", "{$IF A or\r\n B}x",
     {{pkDirective, 0, 9, 0}, {pkCommentLineBreak, 9, 2, 0}, {pkDirective, 11, 3, 1}, {pkIdentifier, 14, 1, 1},
      {pkEndOfText, 15, 0, 1}}},
    {"a comment after a directive", "{$I a}{b}",
     {{pkDirective, 0, 6, 0}, {pkBraceComment, 6, 3, 0}, {pkEndOfText, 9, 0, 0}}},
};
// clang-format on

TEST(PasParserStreams, ScansEachKind) {
    for (const StreamCase& c : kStreamCases) {
        // The rows share one assertion, so the trace is what tells which of them failed. It lasts
        // for one turn of the loop, and a failed row does not stop the later ones.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Scan(c.Text), c.Expected);
    }
}

// Checks the two values that Tok leaves out. LineStart is the offset of the first byte of the line
// the token begins on; a line break still belongs to the line it ends, and a line feed inside a
// comment starts a new line just as one outside does.
TEST(PasParserStreams, TokenTextAndLineStart) {
    TFHPasParser parser;
    const std::string text = "a\r\n  {x\ny}\n'q'";
    parser.SetBuffer(text.c_str());
    struct Expect {
        std::string Text;
        int LineStart;
    };
    // The line feeds stand at offsets 2, 7 and 10, so the lines begin at 0, 3, 8 and 11. The brace
    // comment arrives in pieces: "{x" on the line from 3, its line break on the same line, then
    // "y}" on the line from 8.
    const Expect expected[] = {{"a", 0},  {"\r\n", 0}, {"  ", 3},   {"{x", 3}, {"\n", 3},
                               {"y}", 8}, {"\n", 8},   {"'q'", 11}, {"", 11}};
    for (const Expect& e : expected) {
        parser.Next();
        EXPECT_EQ(parser.Token().Text(), e.Text);
        EXPECT_EQ(parser.Token().LineStart(), e.LineStart) << e.Text;
    }
    // The last row's empty text does not prove the end by itself, since a parser before its first
    // token also reports an empty text. The kind settles it.
    EXPECT_EQ(parser.Token().Kind(), pkEndOfText);
}

// A word and the kind it must scan to. Words are written in upper case because IsKeyword raises
// its argument to upper case and then compares exactly; a row in lower case would not be found
// there.
struct KeywordCase {
    const char* Word;
    TPasTokenKind Kind;
};

// Serves two tests: the words that must be recognised, and the words to leave out when near misses
// are built. A new row needs a kind of its own and also changes the count of 105 that the first of
// those tests expects.
const KeywordCase kKeywordCases[] = {
    {"ABSOLUTE", pkAbsolute},
    {"ABSTRACT", pkAbstract},
    {"AND", pkAnd},
    {"ARRAY", pkArray},
    {"AS", pkAs},
    {"ASM", pkAsm},
    {"ASSEMBLER", pkAssembler},
    {"AUTOMATED", pkAutomated},
    {"BEGIN", pkBegin},
    {"CASE", pkCase},
    {"CDECL", pkCdecl},
    {"CLASS", pkClass},
    {"CONST", pkConst},
    {"CONSTRUCTOR", pkConstructor},
    {"DEFAULT", pkDefault},
    {"DESTRUCTOR", pkDestructor},
    {"DISPID", pkDispid},
    {"DISPINTERFACE", pkDispinterface},
    {"DIV", pkDiv},
    {"DO", pkDo},
    {"DOWNTO", pkDownto},
    {"DYNAMIC", pkDynamic},
    {"ELSE", pkElse},
    {"END", pkEnd},
    {"EXCEPT", pkExcept},
    {"EXPORT", pkExport},
    {"EXPORTS", pkExports},
    {"EXTERNAL", pkExternal},
    {"FAR", pkFar},
    {"FILE", pkFile},
    {"FINALIZATION", pkFinalization},
    {"FINALLY", pkFinally},
    {"FOR", pkFor},
    {"FORWARD", pkForward},
    {"FUNCTION", pkFunction},
    {"GOTO", pkGoto},
    {"IF", pkIf},
    {"IMPLEMENTATION", pkImplementation},
    {"IMPLEMENTS", pkImplements},
    {"IN", pkIn},
    {"INDEX", pkIndex},
    {"INHERITED", pkInherited},
    {"INITIALIZATION", pkInitialization},
    {"INLINE", pkInline},
    {"INT64", pkInt64},
    {"INTERFACE", pkInterface},
    {"IS", pkIs},
    {"LABEL", pkLabel},
    {"LIBRARY", pkLibrary},
    {"LONGWORD", pkLongword},
    {"MESSAGE", pkMessage},
    {"MOD", pkMod},
    {"NAME", pkName},
    {"NEAR", pkNear},
    {"NIL", pkNil},
    {"NODEFAULT", pkNodefault},
    {"NOT", pkNot},
    {"OBJECT", pkObject},
    {"OF", pkOf},
    {"OR", pkOr},
    {"OUT", pkOut},
    {"OVERLOAD", pkOverload},
    {"OVERRIDE", pkOverride},
    {"PACKED", pkPacked},
    {"PASCAL", pkPascal},
    {"PRIVATE", pkPrivate},
    {"PROCEDURE", pkProcedure},
    {"PROGRAM", pkProgram},
    {"PROPERTY", pkProperty},
    {"PROTECTED", pkProtected},
    {"PUBLIC", pkPublic},
    {"PUBLISHED", pkPublished},
    {"RAISE", pkRaise},
    {"READ", pkRead},
    {"READONLY", pkReadonly},
    {"RECORD", pkRecord},
    {"REGISTER", pkRegister},
    {"REINTRODUCE", pkReintroduce},
    {"REPEAT", pkRepeat},
    {"RESIDENT", pkResident},
    {"RESOURCESTRING", pkResourcestring},
    {"SAFECALL", pkSafecall},
    {"SET", pkSet},
    {"SHL", pkShl},
    {"SHR", pkShr},
    {"STDCALL", pkStdcall},
    {"STORED", pkStored},
    {"STRING", pkStringKeyword},
    {"STRINGRESOURCE", pkStringresource},
    {"THEN", pkThen},
    {"THREADVAR", pkThreadvar},
    {"TO", pkTo},
    {"TODO", pkTodo},
    {"TRY", pkTry},
    {"TYPE", pkType},
    {"UNIT", pkUnit},
    {"UNTIL", pkUntil},
    {"USES", pkUses},
    {"VAR", pkVar},
    {"VIRTUAL", pkVirtual},
    {"WHILE", pkWhile},
    {"WITH", pkWith},
    {"WRITE", pkWrite},
    {"WRITEONLY", pkWriteonly},
    {"XOR", pkXor},
};

// The kind of a text that is a single word, or pkNone if it is not one token.
TPasTokenKind WordKind(const std::string& word) {
    const std::vector<Tok> tokens = Scan(word);
    // A single word scans to exactly two tokens, itself and the end. "a b" gives four and the
    // empty word gives one, so both come back as pkNone instead of passing for the kind of their
    // first token.
    if (tokens.size() != 2 || tokens[0].Length != static_cast<int>(word.size())) return pkNone;
    return tokens[0].Kind;
}

// Takes the word by value because it is changed in place. The characters go through unsigned char,
// as std::toupper is undefined for negative values other than EOF.
bool IsKeyword(std::string word) {
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
    return std::any_of(std::begin(kKeywordCases), std::end(kKeywordCases),
                       [&](const KeywordCase& k) { return word == k.Word; });
}

// Scans each keyword in four spellings, which a lookup that depends on letter case would not
// survive, and gathers the kinds to see that no two words share one.
TEST(PasParserKeywords, EveryKeywordInAnyLetterCase) {
    std::set<TPasTokenKind> kinds;
    for (const KeywordCase& k : kKeywordCases) {
        const std::string upper = k.Word;
        // The three copies start in upper case and are lowered in part by the loop. ELSE becomes
        // "else", "Else" and "ElSe"; the digits of INT64 pass through std::tolower unchanged.
        std::string lower = upper, first = upper, alternating = upper;
        for (std::size_t i = 0; i < upper.size(); ++i) {
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(upper[i])));
            if (i > 0) first[i] = lower[i];
            if (i % 2 == 1) alternating[i] = lower[i];
        }
        for (const std::string& word : {upper, lower, first, alternating}) EXPECT_EQ(WordKind(word), k.Kind) << word;
        kinds.insert(k.Kind);
    }
    // The set holds distinct kinds, so two rows mapped to the same kind by a copying slip would
    // make it smaller than the table's 105 rows.
    EXPECT_EQ(kinds.size(), 105u);
    // The keyword STRING has a kind apart from pkString, which is a quoted literal. The names must
    // differ too, or a failure message could not tell the two apart.
    EXPECT_STREQ(PasTokenKindName(pkStringKeyword), "pkStringKeyword");
}

// Derives seven variants of each keyword that a loose lookup might accept: one character added at
// the end, an underscore put in front, the letters reversed, the last letter dropped or the last
// letter replaced.
TEST(PasParserKeywords, NearMissesAreIdentifiers) {
    for (const KeywordCase& k : kKeywordCases) {
        const std::string word = k.Word;
        std::string reversed(word.rbegin(), word.rend());  // same character sum
        std::string shorter = word.substr(0, word.size() - 1);
        std::string changed = word;
        // Replacing the last letter keeps the length and the beginning of the word, so OR becomes
        // "OA". A lookup that trusted the length and the first letters alone would take it for the
        // keyword.
        changed.back() = static_cast<char>(changed.back() == 'A' ? 'B' : 'A');
        for (const std::string& miss : {word + "X", word + "_", word + "1", "_" + word, reversed, shorter, changed}) {
            // Some variants are no near misses. EXPORTS without its last letter is the keyword
            // EXPORT, and ASM without its last is AS. INT64 reversed is "46TNI", which begins with
            // a digit and so cannot be an identifier.
            if (IsKeyword(miss) || std::isdigit(static_cast<unsigned char>(miss[0]))) continue;
            EXPECT_EQ(WordKind(miss), pkIdentifier) << miss;
        }
    }
    for (const char* word : {"ON", "AT", "Integer", "Self", "Result", "TODOS", "DOWNTOX", "A", "X_"})
        EXPECT_EQ(WordKind(word), pkIdentifier) << word;
}

// The texts end in different situations: nothing read, a finished word, an open brace or
// paren-star comment, a line comment and an open string. Calling Next again at the end must repeat
// the same end token and not walk past the terminating NUL.
TEST(PasParserStates, EndOfTextRepeatsInEveryState) {
    for (const std::string text : {"", "x", "{ open", "(* open\r\n", "// open", "'open"}) {
        SCOPED_TRACE(text);
        TFHPasParser parser;
        parser.SetBuffer(text.c_str());
        // The longest of these streams takes three steps, so twenty is ample. If the end is not
        // reached by then, the assertion below stops the test instead of the loop running on.
        for (int i = 0; i < 20 && parser.Token().Kind() != pkEndOfText; ++i) parser.Next();
        ASSERT_EQ(parser.Token().Kind(), pkEndOfText);
        const Tok end = Current(parser);
        EXPECT_EQ(end.Start, static_cast<int>(text.size()));
        for (int i = 0; i < 3; ++i) {
            parser.Next();
            EXPECT_EQ(Current(parser), end);
        }
    }
}

// Uses one parser for three texts to show that nothing carries over: neither the line count, nor
// the offset, nor an open comment.
TEST(PasParserStates, SetBufferStartsAfresh) {
    TFHPasParser parser;
    const std::string first = "a\n\n{ open\r\n still";
    parser.SetBuffer(first.c_str());
    while (parser.Token().Kind() != pkEndOfText) parser.Next();
    EXPECT_EQ(parser.Token().LineNumber(), 3);

    // If the brace comment were still open, "x}" would be read as one comment piece that closes
    // it. Read afresh, it is an identifier and then a brace without an opener, which is pkUnknown.
    const std::string second = "x}";
    parser.SetBuffer(second.c_str());
    // Setting the buffer scans nothing. Until the first step the token is pkNone with no length
    // and no text, which callers can use as a loop's starting condition.
    EXPECT_EQ(parser.Token().Kind(), pkNone);
    EXPECT_EQ(parser.Token().Length(), 0);
    EXPECT_EQ(parser.Token().Text(), "");
    parser.Next();
    EXPECT_EQ(Current(parser), (Tok{pkIdentifier, 0, 1, 0}));
    EXPECT_EQ(parser.Token().LineStart(), 0);
    parser.Next();
    EXPECT_EQ(Current(parser), (Tok{pkUnknown, 1, 1, 0}));

    parser.SetBuffer(nullptr);
    parser.Next();
    EXPECT_EQ(Current(parser), (Tok{pkEndOfText, 0, 0, 0}));
}

// Next may be called without SetBuffer. The outcome is the same as for a null buffer, so a parser
// has something valid to scan from its construction on.
TEST(PasParserStates, ANewParserIsAtTheStartOfAnEmptyText) {
    TFHPasParser parser;
    EXPECT_EQ(parser.Token().Kind(), pkNone);
    parser.Next();
    EXPECT_EQ(Current(parser), (Tok{pkEndOfText, 0, 0, 0}));
}

TEST(PasParserSetPosition, ScansTheTokenAtTheOffset) {
    const std::string text = "x := 'a''b' + Foo(1.5, $FF) <> #9;\r\nend.";
    const std::vector<Tok> tokens = Scan(text);
    for (const Tok& t : tokens) {
        TFHPasParser parser;
        parser.SetBuffer(text.c_str());
        parser.SetPosition(t.Start);
        EXPECT_EQ(parser.Token().Kind(), t.Kind) << t;
        EXPECT_EQ(parser.Token().Start(), t.Start) << t;
        EXPECT_EQ(parser.Token().Length(), t.Length) << t;
    }

    TFHPasParser parser;
    parser.SetBuffer(text.c_str());
    // SetPosition does not look back for the beginning of a word. Foo starts at 14, so a jump to
    // 15 yields the rest, "oo", and the following step continues at the bracket at 17.
    parser.SetPosition(15);  // inside "Foo"
    EXPECT_EQ(parser.Token().Text(), "oo");
    parser.Next();
    EXPECT_EQ(parser.Token().Kind(), pkRoundOpen);
}

// SetPosition moves the offset and leaves the open comment as it was. The same jump to offset 4
// therefore gives different tokens, depending on what was scanned before it.
TEST(PasParserSetPosition, KeepsTheScanningState) {
    const std::string text = "{a\r\nb} c";
    TFHPasParser parser;
    parser.SetBuffer(text.c_str());
    parser.Next();  // "{a", the brace comment stays open
    // The jump passes over the comment's line break and lands on "b}". With the comment still open
    // this is its last piece, which closes it, so the next step finds ordinary code. The line
    // stays 0, as the skipped line feed was not scanned.
    parser.SetPosition(4);
    EXPECT_EQ(Current(parser), (Tok{pkBraceComment, 4, 2, 0}));
    parser.Next();
    EXPECT_EQ(parser.Token().Kind(), pkSpace);

    TFHPasParser fresh;
    // Without the first step no comment has been opened, so the same bytes are the identifier "b"
    // and then a stray brace.
    fresh.SetBuffer(text.c_str());
    fresh.SetPosition(4);
    EXPECT_EQ(Current(fresh), (Tok{pkIdentifier, 4, 1, 0}));
    fresh.Next();
    EXPECT_EQ(Current(fresh), (Tok{pkUnknown, 5, 1, 0}));
}

TEST(PasParserSetPosition, StaysInsideTheText) {
    const std::string text = "ab\r\ncd";
    TFHPasParser parser;
    parser.SetBuffer(text.c_str());
    // A negative offset is raised to 0, so the first word is read as after a fresh start.
    parser.SetPosition(-3);
    EXPECT_EQ(Current(parser), (Tok{pkIdentifier, 0, 2, 0}));
    // An offset past the end is lowered to the text's length, 6. The line is still 0 although a
    // line break lies before that offset, since SetPosition counts no lines.
    parser.SetPosition(1000);
    EXPECT_EQ(Current(parser), (Tok{pkEndOfText, 6, 0, 0}));
    parser.SetPosition(6);
    EXPECT_EQ(parser.Token().Kind(), pkEndOfText);
    parser.SetPosition(3);  // on the line feed of a pair
    EXPECT_EQ(parser.Token().Kind(), pkLineBreak);
    EXPECT_EQ(parser.Token().Start(), 3);
    // The carriage return at 2 is not joined again to the line feed at 3, so the break has one
    // byte where a scan from the start would report two.
    EXPECT_EQ(parser.Token().Length(), 1);
    // A new buffer has an end of its own: past a shorter text's end is that end, not the
    // bytes after its terminating NUL.
    const char shorter[] = "x\0abcdef";
    parser.SetBuffer(shorter);
    // Offset 3 falls on the "b" behind the NUL and was also inside the six bytes of the text
    // before. Had the old end been kept, the jump would have been allowed; with the new one it is
    // cut back to 1.
    parser.SetPosition(3);
    EXPECT_EQ(Current(parser), (Tok{pkEndOfText, 1, 0, 0}));
}

// Less than a Tok: kind and start are enough to tell where a skipping step stopped. Its streams
// have gaps by design, so lengths would not add up here.
struct KindAt {
    TPasTokenKind Kind;
    int Start;
    bool operator==(const KindAt&) const = default;
};

std::ostream& operator<<(std::ostream& os, const KindAt& k) { return os << PasTokenKindName(k.Kind) << "@" << k.Start; }

// Like Scan, but the caller chooses how to advance: the step receives the parser and has to move
// it forward. The same bound applies, because a variant that skips tokens needs at most as many
// steps as plain Next.
template <class Step>
std::vector<KindAt> Walk(const std::string& text, Step step) {
    TFHPasParser parser;
    parser.SetBuffer(text.c_str());
    std::vector<KindAt> seen;
    for (std::size_t i = 0; i <= text.size() + 1; ++i) {
        step(parser);
        seen.push_back({parser.Token().Kind(), parser.Token().Start()});
        if (parser.Token().Kind() == pkEndOfText) break;
    }
    return seen;
}

TEST(PasParserNextVariants, SkipWhatTheySay) {
    //                       0  3    8  11  13    19 20  22 24 27 29  31 33  35
    const std::string text = "{a}(*b*)//c\r\n{$R x} \r\n  foo{d\r\ne}\r\nbar";
    // Comments go, but blanks, line breaks outside comments and directives stay. The comment that
    // opens at 27 has a line break of its own at 29; that break is skipped with its two pieces, so
    // the walk goes from the word at 24 straight to the break at 33.
    EXPECT_EQ(Walk(text, [](TFHPasParser& p) { p.NextNoComments(); }), (std::vector<KindAt>{{pkLineBreak, 11},
                                                                                            {pkDirective, 13},
                                                                                            {pkSpace, 19},
                                                                                            {pkLineBreak, 20},
                                                                                            {pkSpace, 22},
                                                                                            {pkIdentifier, 24},
                                                                                            {pkLineBreak, 33},
                                                                                            {pkIdentifier, 35},
                                                                                            {pkEndOfText, 38}}));
    // Leaves out blanks, line breaks and comments together. A directive is not junk: it changes
    // the meaning of the code, so the walk still stops at 13.
    EXPECT_EQ(Walk(text, [](TFHPasParser& p) { p.NextNoJunk(); }),
              (std::vector<KindAt>{{pkDirective, 13}, {pkIdentifier, 24}, {pkIdentifier, 35}, {pkEndOfText, 38}}));
    // Drops blanks and both sorts of line break, the one at 29 inside the comment included, so a
    // comment over two lines appears as two pieces, at 27 and 31.
    EXPECT_EQ(Walk(text, [](TFHPasParser& p) { p.NextNoSpace(); }), (std::vector<KindAt>{{pkBraceComment, 0},
                                                                                         {pkParenStarComment, 3},
                                                                                         {pkLineComment, 8},
                                                                                         {pkDirective, 13},
                                                                                         {pkIdentifier, 24},
                                                                                         {pkBraceComment, 27},
                                                                                         {pkBraceComment, 31},
                                                                                         {pkIdentifier, 35},
                                                                                         {pkEndOfText, 38}}));
    // Texts without code: empty, a comment followed by an unclosed one, and a line comment without
    // a line break. One step must lead straight to the end, with no stop in between.
    for (const std::string junk : {"", "{a}\r\n  (* b", "// only"}) {
        EXPECT_EQ(Walk(junk, [](TFHPasParser& p) { p.NextNoJunk(); }),
                  (std::vector<KindAt>{{pkEndOfText, static_cast<int>(junk.size())}}));
    }
}

// The comment striper takes a comment from its first piece's start to the start of the
// token NextNoComments stops at, and asks a second parser whether its text is a to-do.
struct Extent {
    // A half-open range of byte offsets: End is the first byte that stays, so End - Begin is the
    // number of bytes removed.
    int Begin;
    int End;
    bool operator==(const Extent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Extent& e) { return os << "[" << e.Begin << ", " << e.End << ")"; }

std::vector<Extent> CommentExtents(const std::string& text) {
    TFHPasParser parser;
    parser.SetBuffer(text.c_str());
    std::vector<Extent> extents;
    // A parser before its first token reports pkNone, so the condition lets the first turn in.
    // Later it sees the token NextNoComments stopped at and ends there if that was the end,
    // without a further step.
    for (std::size_t i = 0; i <= text.size() && parser.Token().Kind() != pkEndOfText; ++i) {
        parser.Next();
        const TPasTokenKind kind = parser.Token().Kind();
        if (kind != pkParenStarComment && kind != pkBraceComment && kind != pkLineComment) continue;
        // Has to be read before NextNoComments, which moves the parser off the comment.
        const int begin = parser.Token().Start();
        // Skips the rest of this comment and the comments directly behind it, so "{a}{b} {c}"
        // gives [0, 6) for the first two and [7, 10) for the third. The token it stops at is no
        // comment, so the Next of the following turn may step over it unexamined.
        parser.NextNoComments();
        extents.push_back({begin, parser.Token().Start()});
    }
    return extents;
}

// The rows fix what stays in the text: blanks before a comment, the line break after a line
// comment, directives, and anything inside a string. An unclosed comment extends to the end of the
// text.
TEST(PasParserCommentExtents, WhatTheCommentStriperDeletes) {
    const struct {
        std::string Text;
        std::vector<Extent> Expected;
    } cases[] = {
        {"x := 1; // set x\r\ny", {{8, 16}}},
        {"x := 1; // set x\ny", {{8, 16}}},  // the lone line feed stays
        {"  { note }\r\n", {{2, 10}}},
        {"{a}{b} {c}", {{0, 6}, {7, 10}}},
        {"{ a\r\n b }x", {{0, 9}}},
        {"(* a\n b *)(*c*)", {{0, 15}}},
        {"{$IF A or\r\n B}x", {}},
        {"{$R *.res}(*$R+*){ $R+ }", {{10, 24}}},
        {"'{ not a comment }'", {}},
        {"x // last", {{2, 9}}},
        {"{ open\r\n end", {{0, 12}}},
    };
    for (const auto& c : cases) EXPECT_EQ(CommentExtents(c.Text), c.Expected) << c.Text;
}

TEST(PasParserCommentExtents, ToDoWordInsideACommentText) {
    // The striper hands the comment's text without its opener to a second parser.
    const struct {
        // What follows the opener, closer included. The second parser therefore reads the words as
        // ordinary code instead of as a comment, and can find the keyword.
        std::string Inner;
        bool IsTodo;
    } cases[] = {{" TODO: fix", true}, {" todo -oMe : later }", true}, {" TODO *)", true},
                 {"%TODO x}", true},   {" % TODO }", false},           {" TODOS", false},
                 {" see TODO", false}};
    for (const auto& c : cases) {
        TFHPasParser parser;
        parser.SetBuffer(c.Inner.c_str());
        parser.NextNoSpace();
        if (parser.Token().Text() == "%") parser.Next();
        EXPECT_EQ(parser.Token().Kind() == pkTodo, c.IsTodo) << c.Inner;
    }
}

// ---- comment nesting ---------------------------------------------------------------------

// A token as the nesting tests see it: its kind and text, and "?" when it is ambiguous.
std::vector<std::string> Pieces(const std::string& text, TCommentNesting nesting, TCommentNesting* after = nullptr) {
    TFHPasParser parser;
    // Set before the buffer, because a new text begins with the nesting that was set. Mode
    // directives in the text may then change it.
    parser.SetCommentNesting(nesting);
    parser.SetBuffer(text.c_str());
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        parser.Next();
        if (parser.Token().Kind() == pkEndOfText) break;
        // Blanks between tokens are left out to keep the expected lists short. Blanks inside a
        // comment are part of its text and do appear.
        if (parser.Token().Kind() == pkSpace) continue;
        pieces.push_back(std::string(PasTokenKindName(parser.Token().Kind())) + " " + parser.Token().Text() +
                         (parser.Token().Ambiguous() ? " ?" : ""));
    }
    // Read after the scan, so it is the nesting in force at the end of the text and not the one
    // passed in. Callers that want just the pieces leave the pointer null.
    if (after) *after = parser.CommentNesting();
    return pieces;
}

using Strings = std::vector<std::string>;

// Nested mode counts openers of the comment's own kind: "{ a { b } c }" goes to level 1, 2, 1 and
// 0, and ends at 0. Unknown mode ends at the first closer, as flat mode does, but marks the piece
// in which an inner opener made the two readings differ. Within a nested paren-star comment "(*)"
// counts as a closer, although the same three characters leave a comment open when they begin it.
TEST(PasParserNesting, CommentsNestAsTheModeSays) {
    const struct {
        const char* What;
        TCommentNesting Nesting;
        std::string Text;
        Strings Expected;
    } cases[] = {
        {"flat: the first closer ends it",
         cnFlat,
         "{ a { b } c }",
         {"pkBraceComment { a { b }", "pkIdentifier c", "pkUnknown }"}},
        {"nested: one comment", cnNested, "{ a { b } c }x", {"pkBraceComment { a { b } c }", "pkIdentifier x"}},
        {"unknown: read flat, the piece with the inner opener ambiguous",
         cnUnknown,
         "{ a { b } c }",
         {"pkBraceComment { a { b } ?", "pkIdentifier c", "pkUnknown }"}},
        {"nested over lines: the level carries to the next piece",
         cnNested,
         "{ a {\r\n b } c\n}x",
         {"pkBraceComment { a {", "pkCommentLineBreak \r\n", "pkBraceComment  b } c", "pkCommentLineBreak \n",
          "pkBraceComment }", "pkIdentifier x"}},
        {"nested paren-star",
         cnNested,
         "(* a (* b *) c *)x",
         {"pkParenStarComment (* a (* b *) c *)", "pkIdentifier x"}},
        {"(*) inside a comment closes a level",
         cnNested,
         "(* a (*) b",
         {"pkParenStarComment (* a (*)", "pkIdentifier b"}},
        {"an opener before a line break opens",
         cnNested,
         "(* (*\r\n*) *)x",
         {"pkParenStarComment (* (*", "pkCommentLineBreak \r\n", "pkParenStarComment *) *)", "pkIdentifier x"}},
        {"unknown paren-star", cnUnknown, "(* (* *)x", {"pkParenStarComment (* (* *) ?", "pkIdentifier x"}},
        {"the other kind's opener never nests",
         cnNested,
         "{ (* }(* { *)x",
         {"pkBraceComment { (* }", "pkParenStarComment (* { *)", "pkIdentifier x"}},
        {"the other kind's opener is not ambiguous",
         cnUnknown,
         "{ (* }(* { *)",
         {"pkBraceComment { (* }", "pkParenStarComment (* { *)"}},
        {"an unclosed nested comment runs to the end", cnNested, "{ { }x", {"pkBraceComment { { }x"}},
        {"a line comment does not nest",
         cnNested,
         "// { x\r\ny",
         {"pkLineComment // { x", "pkLineBreak \r\n", "pkIdentifier y"}},
        {"a directive nests as a comment does", cnNested, "{$I {x}}y", {"pkDirective {$I {x}}", "pkIdentifier y"}},
        {"a string holds no opener; a quote in a comment is no string",
         cnNested,
         "'{' { '{' } }x",
         {"pkString '{'", "pkBraceComment { '{' } }", "pkIdentifier x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Pieces(c.Text, c.Nesting), c.Expected) << c.What;
}

TEST(PasParserNesting, ModeDirectivesChangeTheNestingFromWhereTheyStand) {
    const struct {
        std::string Directive;
        // In the rows whose directive counts, the two values differ, so a directive that was
        // ignored could not pass. The rows for unknown modes, other switches and ordinary comments
        // expect the nesting they started with.
        TCommentNesting Start, After;
    } cases[] = {
        {"{$mode objfpc}", cnUnknown, cnNested},
        {"{$MODE FPC}", cnFlat, cnNested},
        {"{$Mode Default}", cnFlat, cnNested},
        {"{$mode delphi}", cnNested, cnFlat},
        {"{$mode tp}", cnUnknown, cnFlat},
        {"{$mode macpas}", cnNested, cnFlat},
        {"{$mode delphiunicode}", cnNested, cnFlat},
        {"(*$mode objfpc*)", cnUnknown, cnNested},  // paren-star directives count too
        {"{$modeswitch nestedcomments}", cnFlat, cnNested},
        {"{$modeswitch nestedcomments+}", cnUnknown, cnNested},
        {"{$modeswitch nestedcomments-}", cnNested, cnFlat},
        {"{$modeswitch NestedComments off}", cnNested, cnFlat},
        {"{$modeswitch nestedcomments on}", cnFlat, cnNested},
        // Not a mode the compiler knows, another switch, or no directive at all.
        {"{$mode nonsense}", cnUnknown, cnUnknown},
        {"{$modeswitch out}", cnFlat, cnFlat},
        {"{$modeswitch nestedcomments maybe}", cnFlat, cnFlat},
        {"{$modes objfpc}", cnUnknown, cnUnknown},
        {"{ $mode objfpc }", cnUnknown, cnUnknown},
        {"{$mode}", cnUnknown, cnUnknown},
    };
    for (const auto& c : cases) {
        TCommentNesting after = cnUnknown;
        // The pieces are of no interest here; the call is made for the nesting it reports at the
        // end.
        Pieces(c.Directive, c.Start, &after);
        EXPECT_EQ(after, c.After) << c.Directive;
    }
    // A comment before the directive is read in the start nesting, one after it in the new.
    EXPECT_EQ(Pieces("{ a { b }{$mode objfpc}{ c { d } }x", cnUnknown),
              (Strings{"pkBraceComment { a { b } ?", "pkDirective {$mode objfpc}", "pkBraceComment { c { d } }",
                       "pkIdentifier x"}));
    // A new text starts again from the nesting that was set.
    TFHPasParser parser;
    parser.SetCommentNesting(cnFlat);
    const std::string text = "{$mode objfpc}";
    parser.SetBuffer(text.c_str());
    // One step is enough: the directive takes effect as soon as its own token has been read,
    // before anything behind it.
    parser.Next();
    EXPECT_EQ(parser.CommentNesting(), cnNested);
    parser.SetBuffer(text.c_str());
    EXPECT_EQ(parser.CommentNesting(), cnFlat);
}

TEST(PasParserNesting, AnIncludeBeforeTheModeDirectiveMaySetTheMode) {
    // The include files, held in memory: one that sets a mode, one that does not, one whose
    // comment reads differently flat and nested, one that includes itself, and one that reaches
    // the mode through another include.
    const std::map<std::string, std::string> files = {
        {"m.inc", "{ sets the mode }{$mode objfpc}"},
        {"plain.inc", "x := 1; { no mode }"},
        {"amb.inc", "{ a { b }"},
        {"self.inc", "{$I self.inc}"},
        {"outer.inc", "{$I m.inc}"},
    };
    std::map<std::string, int> reads;
    // Stands in for the file system. An empty optional means that the file cannot be read, which
    // the parser must tell apart from a file that sets no mode.
    auto reader = [&](const std::string& name) -> std::optional<std::string> {
        ++reads[name];
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    const struct {
        std::string Text;
        // A readable file without a mode keeps the nesting, as plain.inc does from cnNested. A
        // missing one turns even a known nesting into cnUnknown, because it might have held a mode
        // directive.
        TCommentNesting Start, After;
    } cases[] = {
        {"{$I m.inc}", cnUnknown, cnNested},
        {"{$INCLUDE 'm.inc'}", cnFlat, cnNested},
        {"(*$i m.inc*)", cnFlat, cnNested},
        {"{$I outer.inc}", cnUnknown, cnNested},  // includes of includes
        {"{$I plain.inc}", cnNested, cnNested},
        {"{$I plain.inc}", cnUnknown, cnUnknown},
        // The compiler takes one mode directive: after the text's own, includes are not read.
        {"{$mode delphi}{$I m.inc}", cnUnknown, cnFlat},
        // What cannot be read, or cannot be read for sure, leaves the mode unknown.
        {"{$I missing.inc}", cnNested, cnUnknown},
        {"{$I amb.inc}", cnUnknown, cnUnknown},
        {"{$I self.inc}", cnFlat, cnUnknown},
        // No file: I/O checks and inserted texts.
        {"{$I+}{$I-}", cnNested, cnNested},
        {"{$I %DATE%}", cnNested, cnNested},
    };
    for (const auto& c : cases) {
        TFHPasParser parser;
        // The reader has to be in place before the text is scanned, since an include is looked up
        // when its directive is reached.
        parser.SetIncludeReader(reader);
        parser.SetCommentNesting(c.Start);
        parser.SetBuffer(c.Text.c_str());
        do parser.Next();
        while (parser.Token().Kind() != pkEndOfText);
        EXPECT_EQ(parser.CommentNesting(), c.After) << c.Text << " from " << int(c.Start);
    }
    // An include is read once per nesting it is read in, however often it is included: a
    // file that includes itself ten times would otherwise be read 10^8 times.
    reads.clear();
    std::string many;
    // The text and the file it includes are the same: ten includes of itself. The reader below
    // returns it whatever name is asked for, so without a limit each level would multiply the
    // reads by ten.
    for (int i = 0; i < 10; ++i) many += "{$I many.inc}";
    auto manyReader = [&](const std::string& name) -> std::optional<std::string> {
        ++reads[name];
        return many;
    };
    TFHPasParser parser;
    parser.SetIncludeReader(manyReader);
    parser.SetCommentNesting(cnNested);
    parser.SetBuffer(many.c_str());
    do parser.Next();
    while (parser.Token().Kind() != pkEndOfText);
    EXPECT_EQ(parser.CommentNesting(), cnUnknown);  // it includes itself: no mode for sure
    // Three reads allow for one in each of flat, nested and unknown. Reading the file again in a
    // nesting already tried could bring nothing new.
    EXPECT_LE(reads["many.inc"], 3);
    // Without a reader no include can be read.
    EXPECT_EQ(Pieces("{$I m.inc}{ a { b } }", cnNested),
              (Strings{"pkDirective {$I m.inc}", "pkBraceComment { a { b } ?", "pkUnknown }"}));
}

TEST(PasParserNesting, IncludedFilesAreFoundAsTheCompilerFindsThem) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "fh_includes";
    std::filesystem::create_directories(dir / "sub");
    // The unnamed streams are closed at the end of their statements, so the contents are on disk
    // before the reader looks for them.
    std::ofstream(dir / "defs.inc") << "defs";
    std::ofstream(dir / "sub" / "x.pp") << "x";
    std::ofstream(dir / "y") << "y";
    // Takes the path of the including unit. U.pas itself is not created, as its folder is what the
    // search needs.
    auto reader = IncludeFilesBeside((dir / "U.pas").string());
    EXPECT_EQ(reader("defs.inc"), "defs");
    EXPECT_EQ(reader("DEFS"), "defs");  // in lower case, with the extension added
    // The backslash counts as a folder separator here as well, and .pp is among the extensions
    // tried: the name leads to sub/x.pp.
    EXPECT_EQ(reader("sub\\x"), "x");
    EXPECT_EQ(reader("y"), "y");
    EXPECT_EQ(reader((dir / "y").string()), "y");
    EXPECT_EQ(reader("missing.inc"), std::nullopt);
    // The name exists but is not a file that can be read, so the answer is the same as for a
    // missing one.
    EXPECT_EQ(reader("sub"), std::nullopt);  // a folder
    std::filesystem::remove_all(dir);
}

TEST(PasParserNesting, ModeNames) {
    for (const char* mode : {"fpc", "OBJFPC", "Default"}) {
        // Starts as cnUnknown, so the value expected below shows that the function has set it and
        // did not merely return true.
        TCommentNesting n = cnUnknown;
        EXPECT_TRUE(ModeCommentNesting(mode, n)) << mode;
        EXPECT_EQ(n, cnNested) << mode;
    }
    for (const char* mode : {"delphi", "DelphiUnicode", "tp", "macpas", "iso", "extendedpascal"}) {
        TCommentNesting n = cnUnknown;
        EXPECT_TRUE(ModeCommentNesting(mode, n)) << mode;
        EXPECT_EQ(n, cnFlat) << mode;
    }
    // The whole name has to match: "obj" is too short for objfpc and "objfpcx" too long. For a
    // name it does not know, the function returns false and leaves the caller's nesting untouched,
    // so an unknown mode directive changes nothing.
    for (const char* mode : {"", "obj", "objfpcx", "gpc"}) {
        TCommentNesting n = cnUnknown;
        EXPECT_FALSE(ModeCommentNesting(mode, n)) << mode;
        EXPECT_EQ(n, cnUnknown) << mode;
    }
}

}  // namespace
}  // namespace fh
