/*
 * Splits Object Pascal source into words, strings, numbers and symbols in one pass from left to
 * right, each token with its offset, length and line. White space and comments yield no tokens,
 * but a brace comment can travel on the token that follows it. A closing token is appended after
 * the last real one, even for empty text, so a returned list is never empty. IsWord then lets
 * callers look for keywords without regard to letter case.
 */
#include "headless/projects/PascalScanner.h"

#include <cctype>

#include "headless/projects/ProjectFiles.h"
#include "platform/SysUtils.h"

namespace headless {

bool TPasToken::IsWord(std::string_view word) const {
    return Type == TPasTokenType::ptWord && rtl::SameText(Text, word);
}

namespace {

// The cast keeps bytes above 127 from reaching isalpha as negative values, for which its behaviour
// is undefined.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

std::vector<TPasToken> ScanPascal(std::string_view text, const std::string& fileName, std::string_view stopAfter) {
    std::vector<TPasToken> tokens;
    size_t n = text.size();
    size_t i = 0;
    int32_t line = 1;
    std::string brace;
    // Counts the line breaks of a skipped comment. It runs after the search for the comment's end,
    // so an unterminated one is reported at the line where it opens.
    auto newline = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k)
            if (text[k] == '\n') ++line;
    };
    while (i < n) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (static_cast<unsigned char>(c) <= ' ') {
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = text.find('}', i + 1);
            if (close == std::string_view::npos) throw EProjectFileError(fileName, line, "unterminated comment");
            // The first brace comment that says something and is no directive: a unit's
            // "{MainForm}" stays its form's name whatever other comments follow it.
            if (brace.empty()) {
                brace = rtl::Trim(std::string(text.substr(i + 1, close - i - 1)));
                if (!brace.empty() && brace[0] == '$') brace.clear();
            }
            newline(i, close);
            i = close + 1;
            continue;
        }
        if (c == '(' && i + 1 < n && text[i + 1] == '*') {
            // The search starts past the star, so "(*)" does not close itself.
            size_t close = text.find("*)", i + 2);
            if (close == std::string_view::npos) throw EProjectFileError(fileName, line, "unterminated comment");
            newline(i, close);
            i = close + 2;
            continue;
        }
        // Stops on the line break, which the top of the loop then counts.
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        TPasToken t;
        t.Offset = static_cast<int32_t>(i);
        t.Line = line;
        // The comment goes to this token alone; clear is needed because a moved-from string has an
        // unspecified value.
        t.BraceComment = std::move(brace);
        brace.clear();
        if (IsIdentStart(c)) {
            size_t j = i;
            while (j < n && IsIdentChar(text[j])) ++j;
            t.Type = TPasTokenType::ptWord;
            t.Text = std::string(text.substr(i, j - i));
            i = j;
        } else if (c == '\'' || c == '#') {
            // A string: quoted pieces and #nn characters, joined.
            t.Type = TPasTokenType::ptString;
            // 'it''s'#33 gives the single text it's! because the doubled quote adds one quote and
            // #33 adds the character with that code.
            while (i < n && (text[i] == '\'' || text[i] == '#')) {
                if (text[i] == '#') {
                    size_t j = i + 1;
                    while (j < n && (std::isxdigit(static_cast<unsigned char>(text[j])) || text[j] == '$')) ++j;
                    t.Text += static_cast<char>(rtl::StrToIntDef(text.substr(i + 1, j - i - 1), 0));
                    i = j;
                    continue;
                }
                size_t j = i + 1;
                for (;;) {
                    if (j >= n || text[j] == '\n') throw EProjectFileError(fileName, line, "unterminated string");
                    if (text[j] == '\'') {
                        if (j + 1 < n && text[j + 1] == '\'') {
                            t.Text += '\'';
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    t.Text += text[j++];
                }
                i = j + 1;
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '$') {
            size_t j = i + 1;
            while (j < n && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
            t.Type = TPasTokenType::ptNumber;
            t.Text = std::string(text.substr(i, j - i));
            i = j;
        } else {
            t.Type = TPasTokenType::ptSymbol;
            static const char* const pairs[] = {":=", "..", "<=", ">=", "<>"};
            t.Text = std::string(1, c);
            // A matching pair replaces the single character, and i then advances by the length of
            // Text: 2 for ":=", 1 for ":".
            for (const char* p : pairs)
                if (text.substr(i, 2) == p) t.Text = p;
            i += t.Text.size();
        }
        t.Length = static_cast<int32_t>(i) - t.Offset;
        tokens.push_back(std::move(t));
        // The stop word itself stays in the list, just before the closing token.
        if (!stopAfter.empty() && tokens.back().IsWord(stopAfter)) break;
    }
    // Its offset is where the scan ended: the text's size, or just past the stop word.
    TPasToken end;
    end.Offset = static_cast<int32_t>(i);
    end.Line = line;
    tokens.push_back(end);
    return tokens;
}

}  // namespace headless
