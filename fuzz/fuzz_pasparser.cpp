// Fuzz target for the Object Pascal tokenizer: arbitrary bytes, NUL-terminated, the first
// byte choosing how comments nest at the start (the text's mode directives change it, and
// so do the files it includes, which are the text itself). The
// tokens must tile the text (each starts where the previous one ended, none is empty or
// runs past the end, the end of text stands on the NUL) and carry the line feeds passed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ide/FHPasParser.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > (1u << 24)) return 0;
    const auto nesting = static_cast<fh::TCommentNesting>(data[0] % 3);
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    const auto length = static_cast<std::int32_t>(std::strlen(text.data()));

    fh::TFHPasParser parser;
    parser.SetCommentNesting(nesting);
    // Included files are the text itself, or cannot be read, by the name's length.
    const std::string self(text.data());
    parser.SetIncludeReader([&self](const std::string& name) -> std::optional<std::string> {
        if (name.size() % 2 == 0) return std::nullopt;
        return self;
    });
    parser.SetBuffer(text.data());
    std::int32_t expectedStart = 0, lines = 0, lineStart = 0;
    for (std::int32_t count = 0;; ++count) {
        Check(count <= length);  // every token but the last takes at least one byte
        parser.Next();
        const fh::TFHPasToken& t = parser.Token();
        Check(t.Start() == expectedStart);
        Check(t.LineNumber() == lines && t.LineStart() == lineStart);
        if (t.Kind() == fh::pkEndOfText) {
            Check(t.Start() == length && t.Length() == 0);
            break;
        }
        Check(t.Length() > 0 && t.Start() + t.Length() <= length);
        // Only a piece of a comment read in an unknown nesting can be ambiguous (a
        // directive's own end may change the nesting).
        Check(!t.Ambiguous() || t.Kind() == fh::pkDirective ||
              ((t.Kind() == fh::pkBraceComment || t.Kind() == fh::pkParenStarComment) &&
               parser.CommentNesting() == fh::cnUnknown));
        const char* bytes = text.data() + t.Start();
        const bool lineBreak = t.Kind() == fh::pkLineBreak || t.Kind() == fh::pkCommentLineBreak;
        for (std::int32_t i = 0; i < t.Length(); ++i) {
            const bool breakByte = bytes[i] == '\r' || bytes[i] == '\n';
            Check(breakByte == lineBreak);
        }
        if (bytes[t.Length() - 1] == '\n') {
            ++lines;
            lineStart = t.Start() + t.Length();
        }
        expectedStart = t.Start() + t.Length();
    }

    // The end of text repeats, and the skipping variants end there too.
    parser.Next();
    Check(parser.Token().Kind() == fh::pkEndOfText && parser.Token().Start() == length);
    parser.SetBuffer(text.data());
    parser.NextNoJunk();
    while (parser.Token().Kind() != fh::pkEndOfText) parser.NextNoJunk();
    Check(parser.Token().Start() == length);
    return 0;
}
