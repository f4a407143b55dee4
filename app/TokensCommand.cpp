// fernhold tokens: the token stream of an Object Pascal file as the add-in's tokenizer
// cuts it, or a count per kind with the tokenizer's throughput.
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>

#include "app/Cli.h"
#include "ide/FHPasParser.h"

namespace app {

namespace {

// Tokens up to this many bytes are printed with their text.
constexpr std::int32_t kMaxShownLength = 40;

std::string ReadSource(const std::string& file) {
    std::error_code error;
    // A folder opens as a file but cannot be read.
    if (std::filesystem::is_directory(file, error)) throw UsageError{"cannot read " + file + ": it is a folder"};
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UsageError{"cannot read " + file + ": " + std::strerror(errno)};
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) throw UsageError{"cannot read " + file};
    // Token offsets are 32-bit.
    if (text.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw UsageError{file + " is too large (2 GB or more)"};
    return text;
}

// The token's bytes as a C string literal: quotes, backslashes, control characters and
// bytes above 126 escaped, so every token shows on one line whatever the file's code page.
std::string Quoted(const char* bytes, std::int32_t length) {
    std::string s = "\"";
    for (std::int32_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        switch (c) {
            case '\r': s += "\\r"; break;
            case '\n': s += "\\n"; break;
            case '\t': s += "\\t"; break;
            case '"': s += "\\\""; break;
            case '\\': s += "\\\\"; break;
            default:
                if (c < 32 || c > 126) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02x", c);
                    s += hex;
                } else {
                    s += static_cast<char>(c);
                }
        }
    }
    return s + "\"";
}

void PrintTokens(const std::string& file, const std::string& text, fh::TCommentNesting nesting, std::ostream& out) {
    fh::TFHPasParser parser;
    parser.SetCommentNesting(nesting);
    parser.SetIncludeReader(fh::IncludeFilesBeside(file));
    parser.SetBuffer(text.c_str());
    char line[64];
    do {
        parser.Next();
        const fh::TFHPasToken& t = parser.Token();
        std::snprintf(line, sizeof line, "%-20s %6d %9d %6d", fh::PasTokenKindName(t.Kind()), t.LineNumber() + 1,
                      t.Start(), t.Length());
        out << line;
        if (t.Length() > 0 && t.Length() <= kMaxShownLength)
            out << "  " << Quoted(text.c_str() + t.Start(), t.Length());
        if (t.Ambiguous()) out << "  (ambiguous)";
        out << '\n';
    } while (parser.Token().Kind() != fh::pkEndOfText);
}

void PrintCounts(const std::string& file, const std::string& text, fh::TCommentNesting nesting, std::ostream& out) {
    std::array<std::int64_t, fh::pkKindCount_> counts{};
    std::int64_t tokens = 0;
    fh::TFHPasParser parser;
    parser.SetCommentNesting(nesting);
    parser.SetIncludeReader(fh::IncludeFilesBeside(file));
    const auto started = std::chrono::steady_clock::now();
    parser.SetBuffer(text.c_str());
    do {
        parser.Next();
        ++counts[parser.Token().Kind()];
        ++tokens;
    } while (parser.Token().Kind() != fh::pkEndOfText);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;

    char line[96];
    for (int kind = 0; kind < fh::pkKindCount_; ++kind) {
        if (counts[kind] == 0) continue;
        std::snprintf(line, sizeof line, "%-20s %10lld\n", fh::PasTokenKindName(static_cast<fh::TPasTokenKind>(kind)),
                      static_cast<long long>(counts[kind]));
        out << line;
    }
    const std::int32_t bytes = parser.Token().Start();  // the end of text stands on the NUL
    const double seconds = elapsed.count();
    std::snprintf(line, sizeof line, "\n%d bytes, %lld tokens, %.3f ms", bytes, static_cast<long long>(tokens),
                  seconds * 1e3);
    out << line;
    if (seconds > 0) {
        std::snprintf(line, sizeof line, ", %.1f MB/s", bytes / seconds / 1e6);
        out << line;
    }
    out << '\n';
}

struct TTokensOptions {
    std::string File;
    std::optional<std::string> Mode;
    bool Summary = false;
};

void DeclareTokens(CLI::App& app, TTokensOptions& o) {
    app.add_option("FILE", o.File, "the Object Pascal file to cut into tokens")->required();
    AddModeOption(app, o.Mode, "the syntax mode the file starts in (default: none, read flat)");
    app.add_flag("--summary", o.Summary,
                 "print instead the number of tokens of each kind that occurs, and the tokenizer's throughput: "
                 "bytes, tokens, milliseconds and MB/s (10^6 bytes per second)");
}

int RunTokens(TTokensOptions& o) {
    const std::string& file = o.File;
    const std::string text = ReadSource(file);
    if (const void* nul = std::memchr(text.data(), 0, text.size()))
        std::cerr << "fernhold tokens: " << file << " holds a NUL byte at offset "
                  << static_cast<const char*>(nul) - text.data() << "; the text ends there\n";
    fh::TCommentNesting nesting = fh::cnUnknown;
    if (const std::string mode = ModeOption(o.Mode); !mode.empty()) fh::ModeCommentNesting(mode, nesting);
    if (o.Summary)
        PrintCounts(file, text, nesting, std::cout);
    else
        PrintTokens(file, text, nesting, std::cout);
    return ExitOk;
}

}  // namespace

Command TokensCommand() {
    return DeclareCommand<TTokensOptions>(
        "tokens", "print the tokens of an Object Pascal file as the add-in's tokenizer sees them",
        "Cuts FILE into tokens with the add-in's Object Pascal tokenizer and prints one line per token: its "
        "kind, its line (from 1), its start offset and its length in bytes, and for tokens of up to 40 bytes "
        "their text as a quoted string (control characters, quotes, backslashes and bytes above 126 escaped: "
        "\"\\r\\n\", \"\\x8e\"). Comments, line breaks and spaces are tokens too; the last token, pkEndOfText, "
        "stands on the end of the text. The text ends at the file's first NUL byte, if it holds one.\n"
        "\n"
        "Comments nest as the compiler's syntax mode says: --mode gives the mode the file starts in (as fpc -M "
        "names it: delphi, tp, fpc, objfpc, macpas, ...), and the file's {$mode} and {$modeswitch "
        "nestedcomments} directives change it where they stand, and so may a file it includes before its "
        "{$mode} (read from beside FILE). A comment piece that holds an opener of its own kind while no mode "
        "is known is marked \"(ambiguous)\": Free Pascal's fpc and objfpc modes read a nested comment there.\n"
        "\n"
        "Exit status 2 when FILE cannot be read.",
        DeclareTokens, RunTokens);
}

}  // namespace app
