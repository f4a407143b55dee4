/*
 * Finds the counterpart of the routine at a cursor from the tokens of a unit: it splits them at
 * the word implementation, gathers class method declarations before it and qualified headings
 * after it, then pairs the two lists by class and name. The cursor's side of the split decides the
 * direction. Only names are compared, so among overloads the first match in text order is taken.
 */
#include "headless/modules/ClassNavigation.h"

#include <string>
#include <vector>

#include "headless/projects/PascalScanner.h"
#include "platform/SysUtils.h"

namespace headless {

namespace {

struct TRoutine {
    std::string Class, Name;
    int32_t Offset;  // declaration: the name; implementation: the heading's first word
    int32_t Line;
};

bool IsRoutineWord(const TPasToken& t) {
    return t.IsWord("procedure") || t.IsWord("function") || t.IsWord("constructor") || t.IsWord("destructor");
}

}  // namespace

std::optional<int32_t> FindClassNavigationTarget(std::string_view text, int32_t cursor) {
    std::vector<TPasToken> tokens;
    try {
        tokens = ScanPascal(text, "");
    } catch (const rtl::Exception&) {
        return std::nullopt;
    }
    // The last index doubles as the mark for not found, so the loop leaves the last token out.
    size_t impl = tokens.size() - 1;
    for (size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i].IsWord("implementation")) {
            impl = i;
            break;
        }
    if (impl == tokens.size() - 1) return std::nullopt;

    std::vector<TRoutine> decls, impls;
    // Declarations: inside "Name = class ... end" of the interface part.
    for (size_t i = 0; i + 2 < impl; ++i) {
        if (!(tokens[i].Type == TPasTokenType::ptWord && tokens[i + 1].IsSymbol("=") && tokens[i + 2].IsWord("class")))
            continue;
        std::string cls = tokens[i].Text;
        size_t k = i + 3;
        if (tokens[k].IsSymbol(";") || tokens[k].IsWord("of")) continue;  // forward or class reference
        int depth = 1;
        // A nested record has an end of its own, so depth must reach 0 before the class is over:
        // class, record, end, end counts 1, 2, 1, 0.
        for (; k < impl && depth > 0; ++k) {
            const TPasToken& t = tokens[k];
            if (t.IsWord("record"))
                ++depth;
            else if (t.IsWord("end"))
                --depth;
            else if (IsRoutineWord(t) && tokens[k + 1].Type == TPasTokenType::ptWord)
                decls.push_back({cls, tokens[k + 1].Text, tokens[k + 1].Offset, tokens[k + 1].Line});
        }
        // The loop's ++i then resumes at k, just past the class's end.
        i = k - 1;
    }
    // Implementations: "procedure Class.Name" after the implementation keyword.
    for (size_t i = impl + 1; i + 3 < tokens.size(); ++i) {
        const TPasToken& t = tokens[i];
        if (IsRoutineWord(t) && tokens[i + 1].Type == TPasTokenType::ptWord && tokens[i + 2].IsSymbol(".") &&
            tokens[i + 3].Type == TPasTokenType::ptWord) {
            // A class method's heading starts at the word class, so the jump lands there and not
            // on the word after it.
            size_t first = i > 0 && tokens[i - 1].IsWord("class") ? i - 1 : i;
            impls.push_back({tokens[i + 1].Text, tokens[i + 3].Text, tokens[first].Offset, t.Line});
        }
    }
    auto same = [](const TRoutine& a, const TRoutine& b) {
        return rtl::SameText(a.Class, b.Class) && rtl::SameText(a.Name, b.Name);
    };
    // The cursor's line.
    int32_t line = 1;
    for (int32_t p = 0; p < cursor && p < static_cast<int32_t>(text.size()); ++p)
        if (text[static_cast<size_t>(p)] == '\n') ++line;
    if (cursor < tokens[impl].Offset) {
        for (const TRoutine& d : decls)
            if (d.Line == line)
                for (const TRoutine& m : impls)
                    if (same(d, m)) return m.Offset;
        return std::nullopt;
    }
    const TRoutine* inside = nullptr;
    // impls is in text order, so the last hit is the nearest heading above the cursor. The line
    // test also takes in a cursor left of an indented heading.
    for (const TRoutine& m : impls)
        if (m.Offset <= cursor || m.Line == line) inside = &m;
    if (!inside) return std::nullopt;
    for (const TRoutine& d : decls)
        if (same(d, *inside)) return d.Offset;
    return std::nullopt;
}

}  // namespace headless
