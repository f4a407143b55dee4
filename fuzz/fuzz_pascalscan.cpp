// Fuzz target for the IDE's unit scanner (the reader of project sources, unit headers and
// form classes) and the class navigation built on it: arbitrary text is scanned whole and
// up to its "implementation". Rejecting the text with EProjectFileError is a proper
// outcome, and its line lies inside the text. The tokens of a text that scans come in
// order without overlapping, each on the line its offset gives, words, numbers and symbols
// spelled as the text has them, one ptEnd token last; the scan that stops after
// "implementation" is the start of the whole one. The class navigation from the start of
// a token answers a word of the text or nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "headless/modules/ClassNavigation.h"
#include "headless/projects/PascalScanner.h"
#include "headless/projects/ProjectFiles.h"

namespace {

using headless::TPasToken;
using headless::TPasTokenType;

void Check(bool condition) {
    if (!condition) std::abort();
}

std::optional<std::vector<TPasToken>> Scan(std::string_view text, std::string_view stopAfter, int32_t lines) {
    try {
        return headless::ScanPascal(text, "fuzz.pas", stopAfter);
    } catch (const headless::EProjectFileError& e) {
        Check(e.FileName() == "fuzz.pas" && e.Line() >= 1 && e.Line() <= lines);
        return std::nullopt;
    }
}

void CheckTokens(std::string_view text, const std::vector<TPasToken>& tokens) {
    Check(!tokens.empty() && tokens.back().Type == TPasTokenType::ptEnd);
    int32_t end = 0, line = 1, counted = 0;  // `line`: the line of offset `counted`
    for (const TPasToken& t : tokens) {
        Check(t.Offset >= end && t.Offset <= static_cast<int32_t>(text.size()));
        line += static_cast<int32_t>(std::count(text.begin() + counted, text.begin() + t.Offset, '\n'));
        counted = t.Offset;
        Check(t.Line == line);
        if (t.Type == TPasTokenType::ptEnd) {
            Check(&t == &tokens.back() && t.Length == 0);
            break;
        }
        Check(t.Length > 0 && t.Offset + t.Length <= static_cast<int32_t>(text.size()));
        if (t.Type != TPasTokenType::ptString) Check(t.Text == text.substr(t.Offset, t.Length));
        end = t.Offset + t.Length;
    }
}

bool SameTokens(const TPasToken& a, const TPasToken& b) {
    return a.Type == b.Type && a.Text == b.Text && a.Offset == b.Offset && a.Length == b.Length && a.Line == b.Line &&
           a.BraceComment == b.BraceComment;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int32_t lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::optional<std::vector<TPasToken>> all = Scan(text, {}, lines);
    std::optional<std::vector<TPasToken>> head = Scan(text, "implementation", lines);
    if (all) Check(head.has_value());
    if (head) {
        CheckTokens(text, *head);
        if (all) {
            Check(head->size() <= all->size());
            for (size_t i = 0; i + 1 < head->size(); ++i) Check(SameTokens((*head)[i], (*all)[i]));
        }
    }
    if (!all) return 0;
    CheckTokens(text, *all);

    // Eight cursors spread over the tokens (each navigation scans the text again).
    const size_t step = std::max<size_t>(1, all->size() / 8);
    for (size_t i = 0; i < all->size(); i += step) {
        const TPasToken& t = (*all)[i];
        if (std::optional<int32_t> target = headless::FindClassNavigationTarget(text, t.Offset)) {
            auto word = std::find_if(all->begin(), all->end(), [&](const TPasToken& w) { return w.Offset == *target; });
            Check(word != all->end() && word->Type == TPasTokenType::ptWord);
        }
    }
    return 0;
}
