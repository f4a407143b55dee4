// A small Object Pascal scanner for the IDE's own reading of project sources and units:
// words, strings, numbers and symbols with their offsets and lines; comments are
// skipped, but a brace comment's text is kept on the token after it (the IDE reads a
// unit's form name from the "{FormName}" after its "in" clause): of the brace comments
// between two tokens, the first whose text, blanks trimmed, is not empty and does not
// begin with "$" (a directive). An unterminated comment
// or string raises rtl::Exception naming the file and the line it starts on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

enum class TPasTokenType { ptWord, ptString, ptNumber, ptSymbol, ptEnd };

struct TPasToken {
    TPasTokenType Type = TPasTokenType::ptEnd;
    std::string Text;          // a string's value without quotes; a word as written
    int32_t Offset = 0;        // of its first byte
    int32_t Length = 0;        // the bytes it spans in the text (a string's quotes included)
    int32_t Line = 1;          // from 1
    std::string BraceComment;  // trimmed text of that brace comment before it, if any

    bool IsWord(std::string_view word) const;  // letter case ignored
    bool IsSymbol(std::string_view symbol) const { return Type == TPasTokenType::ptSymbol && Text == symbol; }
};

// Every token of `text`, ending with one ptEnd token. `fileName` names the text in errors.
// With `stopAfter`, the tokens end after the first word of that spelling (letter case
// ignored), at which the ptEnd token stands.
std::vector<TPasToken> ScanPascal(std::string_view text, const std::string& fileName, std::string_view stopAfter = {});

}  // namespace headless
