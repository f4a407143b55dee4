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
#include "app/SourceFiles.h"
#include "ide/FHPasParser.h"

namespace app {

namespace {

// Tokens up to this many bytes are printed with their text.
constexpr std::int32_t kMaxShownLength = 40;

std::string ReadSource(const std::string& file) {
    // Standard input gets a limit of 2147483646 bytes, the largest size that the check on files
    // below lets through as well.
    if (file == "-") return ReadInput(file, std::numeric_limits<std::int32_t>::max() - 1);
    // With an error code passed in, is_directory returns false for a missing path instead of
    // throwing, so such a path goes on to the open below and is reported with the system's own
    // reason.
    std::error_code error;
    // A folder opens as a file but cannot be read.
    if (std::filesystem::is_directory(file, error)) throw UsageError{"cannot read " + file + ": it is a folder"};
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UsageError{"cannot read " + file + ": " + std::strerror(errno)};
    // The empty braces stand for the end iterator, so this copies the stream to its end. Binary
    // mode keeps CR LF pairs as they are, which makes an index into the string the byte offset in
    // the file.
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
        // Unsigned, so that a byte such as 0x8e compares as 142 and prints as \x8e. As a negative
        // char it would be widened with its sign and print as more than two digits.
        const auto c = static_cast<unsigned char>(bytes[i]);
        switch (c) {
            case '\r': s += "\\r"; break;
            case '\n': s += "\\n"; break;
            case '\t': s += "\\t"; break;
            case '"': s += "\\\""; break;
            case '\\': s += "\\\\"; break;
            default:
                if (c < 32 || c > 126) {
                    // Exactly one escape: backslash, x, two hex digits and the closing NUL.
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

// Pulls one token at a time from the parser and writes a line for each. The parser is given a bare
// pointer into the text and a token's start serves as an index into that same string, so the text
// must stay alive and unchanged until the loop ends.
void PrintTokens(const std::string& file, const std::string& text, fh::TCommentNesting nesting, std::ostream& out) {
    fh::TFHPasParser parser;
    parser.SetCommentNesting(nesting);
    parser.SetIncludeReader(fh::IncludeFilesBeside(file));
    parser.SetBuffer(text.c_str());
    char line[64];
    // The end is tested after printing, so pkEndOfText gets its own line and an empty file still
    // yields one.
    do {
        parser.Next();
        const fh::TFHPasToken& t = parser.Token();
        // The parser counts lines from 0, the output from 1. The widths are minimums: longer
        // values push the columns to the right, and snprintf cuts what would overrun the buffer.
        std::snprintf(line, sizeof line, "%-20s %6d %9d %6d", fh::PasTokenKindName(t.Kind()), t.LineNumber() + 1,
                      t.Start(), t.Length());
        out << line;
        // A token of 40 bytes is shown, one of 41 has only its position and length. Tokens of no
        // length get no empty pair of quotes.
        if (t.Length() > 0 && t.Length() <= kMaxShownLength)
            out << "  " << Quoted(text.c_str() + t.Start(), t.Length());
        if (t.Ambiguous()) out << "  (ambiguous)";
        out << '\n';
    } while (parser.Token().Kind() != fh::pkEndOfText);
}

// The counts of every kind over the files, and the tokenizer's time for them.
struct TCounts {
    // Indexed directly by token kind, hence sized by pkKindCount_. The braces start each count at
    // zero.
    std::array<std::int64_t, fh::pkKindCount_> Kinds{};
    // 64-bit because these are sums over all files: each file stays below 2 GB, but together they
    // may pass it.
    std::int64_t Tokens = 0, Bytes = 0;
    std::chrono::duration<double> Elapsed{};
    int Files = 0;
};

// Adds one file to the running totals. The nesting comes by value and the parser is new for each
// file, so a mode directive in one file has no effect on the next.
void CountTokens(const std::string& file, const std::string& text, fh::TCommentNesting nesting, TCounts& counts) {
    fh::TFHPasParser parser;
    parser.SetCommentNesting(nesting);
    parser.SetIncludeReader(fh::IncludeFilesBeside(file));
    // The clock starts once the parser is set up and the file is in memory, so the throughput
    // leaves out disk reads. Setting the buffer and the counting itself are inside the measured
    // span.
    const auto started = std::chrono::steady_clock::now();
    parser.SetBuffer(text.c_str());
    do {
        parser.Next();
        ++counts.Kinds[parser.Token().Kind()];
        ++counts.Tokens;
    } while (parser.Token().Kind() != fh::pkEndOfText);
    counts.Elapsed += std::chrono::steady_clock::now() - started;
    // For a file with a NUL byte this counts only the bytes before it, which are the ones the
    // tokenizer went through, so the rate stays true.
    counts.Bytes += parser.Token().Start();  // the end of text stands on the NUL
    ++counts.Files;
}

// Lists the kinds in the order of their enumeration, then one line of totals put together from up
// to three pieces.
void PrintCounts(const TCounts& counts, std::ostream& out) {
    char line[128];
    for (int kind = 0; kind < fh::pkKindCount_; ++kind) {
        if (counts.Kinds[kind] == 0) continue;
        std::snprintf(line, sizeof line, "%-20s %10lld\n", fh::PasTokenKindName(static_cast<fh::TPasTokenKind>(kind)),
                      static_cast<long long>(counts.Kinds[kind]));
        out << line;
    }
    const double seconds = counts.Elapsed.count();
    std::snprintf(line, sizeof line, "\n%lld bytes, %lld tokens, %.3f ms", static_cast<long long>(counts.Bytes),
                  static_cast<long long>(counts.Tokens), seconds * 1e3);
    out << line;
    // A clock too coarse to see a tiny input leaves zero seconds. The rate is then left out rather
    // than divided by zero.
    if (seconds > 0) {
        // Bytes per second over 10^6: 5,000,000 bytes in 0.05 s give 100.0 MB/s.
        std::snprintf(line, sizeof line, ", %.1f MB/s", counts.Bytes / seconds / 1e6);
        out << line;
    }
    if (counts.Files > 1) out << ", " << counts.Files << " files";
    out << '\n';
}

// Filled while the command line is parsed and read afterwards by RunTokens. The flag is bound to
// its field by reference, so the object has to outlive the parse.
struct TTokensOptions {
    std::vector<std::string> Paths;
    TPathOptions Filter;
    std::optional<std::string> Mode;
    bool Summary = false;
};

void DeclareTokens(CLI::App& app, TTokensOptions& o) {
    AddPaths(app, o.Paths,
             "the Object Pascal file to cut into tokens, a folder (its Object Pascal sources, recursively), or - "
             "for standard input");
    AddPathFilter(app, o.Filter);
    AddModeOption(app, o.Mode, "the syntax mode the file starts in (default: none, read flat)");
    app.add_flag("--summary", o.Summary,
                 "print instead the number of tokens of each kind that occurs, and the tokenizer's throughput: "
                 "bytes, tokens, milliseconds and MB/s (10^6 bytes per second)");
}

int RunTokens(TTokensOptions& o) {
    // Stays unknown when no mode is given. That is the state in which the parser can mark a
    // comment as ambiguous.
    fh::TCommentNesting nesting = fh::cnUnknown;
    if (const std::string mode = ModeOption(o.Mode); !mode.empty()) fh::ModeCommentNesting(mode, nesting);
    // The predicate narrows sources and forms down to sources alone, since forms are not Pascal
    // text to tokenize.
    const TPathList list = ExpandPaths("tokens", o.Paths, o.Filter,
                                       [](const std::string& f) { return IsSourceOrForm(f) && !IsFormFile(f); });
    bool failed = list.Failed;
    TCounts counts;
    for (const std::string& file : list.Files) {
        std::string text;
        try {
            text = ReadSource(file);
        } catch (const UsageError& e) {
            // With a single file and no earlier failure the error goes up to main, which adds the
            // hint about --help. Otherwise it is reported here and the remaining files still run.
            if (list.Files.size() == 1 && !failed) throw;
            std::cerr << "fernhold tokens: " << e.Message << "\n";
            failed = true;
            continue;
        }
        const std::string shown = file == "-" ? "standard input" : file;
        // The parser takes a C string and would stop at this byte without a word, so the user is
        // told where the output ends.
        if (const void* nul = std::memchr(text.data(), 0, text.size()))
            std::cerr << "fernhold tokens: " << shown << " holds a NUL byte at offset "
                      << static_cast<const char*>(nul) - text.data() << "; the text ends there\n";
        if (o.Summary) {
            CountTokens(file, text, nesting, counts);
            continue;
        }
        // Written only after a successful read, so an unreadable file leaves no heading without
        // tokens.
        if (list.Files.size() > 1) std::cout << "==> " << shown << " <==\n";
        PrintTokens(file, text, nesting, std::cout);
    }
    // When no file could be read there is nothing to sum up, and a line of zeros is not printed.
    if (o.Summary && counts.Files > 0) PrintCounts(counts, std::cout);
    return failed ? ExitUsage : ExitOk;
}

}  // namespace

Command TokensCommand() {
    return DeclareCommand<TTokensOptions>(
        "tokens", "print the tokens of an Object Pascal file as the add-in's tokenizer sees them",
        "Cuts each file into tokens with the add-in's Object Pascal tokenizer and prints one line per token: its "
        "kind, its line (from 1), its start offset and its length in bytes, and for tokens of up to 40 bytes "
        "their text as a quoted string (control characters, quotes, backslashes and bytes above 126 escaped: "
        "\"\\r\\n\", \"\\x8e\"). Comments, line breaks and spaces are tokens too; the last token, pkEndOfText, "
        "stands on the end of the text. The text ends at the file's first NUL byte, if it holds one.\n"
        "\n"
        "Comments nest as the compiler's syntax mode says: --mode gives the mode the file starts in (as fpc -M "
        "names it: delphi, tp, fpc, objfpc, macpas, ...), and the file's {$mode} and {$modeswitch "
        "nestedcomments} directives change it where they stand, and so may a file it includes before its "
        "{$mode} (read from beside the file). A comment piece that holds an opener of its own kind while no mode "
        "is known is marked \"(ambiguous)\": Free Pascal's fpc and objfpc modes read a nested comment there.\n"
        "\n"
        "With several files, each file's tokens follow a line ==> FILE <==; --summary counts them all together. "
        "Exit status 2 when a file cannot be read (the others are still shown).",
        DeclareTokens, RunTokens);
}

}  // namespace app
