// The tokenizer over real Object Pascal: the Free Pascal sources (Debian package
// fpc-source). Every file must be tiled by its tokens and carry true line numbers, its
// comments read flat or nested.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ide/FHPasParser.h"

namespace fh {
namespace {

namespace fs = std::filesystem;

// The test is skipped, not failed, when this directory does not exist.
const fs::path kSourceRoot = "/usr/share/fpcsrc";
constexpr std::size_t kMaxFiles = 500;

std::vector<fs::path> PascalFiles() {
    std::vector<fs::path> files;
    std::error_code error;
    // The error_code forms of the constructor and increment do not throw; an error ends the walk
    // and keeps the files found so far.
    for (fs::recursive_directory_iterator it(kSourceRoot, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        const std::string ext = it->path().extension().string();
        if ((ext == ".pas" || ext == ".pp" || ext == ".inc") && it->is_regular_file()) files.push_back(it->path());
    }
    // Directory iteration order is unspecified, so sorting keeps the sample below the same from
    // run to run on the same tree.
    std::sort(files.begin(), files.end());
    // An even spread over the whole tree (compiler, run-time library, packages).
    if (files.size() > kMaxFiles) {
        std::vector<fs::path> picked;
        // Multiplying before dividing spreads the picks: with 1200 files, i = 1, 2, 3 gives
        // indices 2, 4, 7, and i = 499 gives 1197, inside the list.
        for (std::size_t i = 0; i < kMaxFiles; ++i) picked.push_back(files[i * files.size() / kMaxFiles]);
        files.swap(picked);
    }
    return files;
}

// Empty when the tokens tile the text and carry the right line numbers; else what broke.
std::string CheckTiling(const char* text, TCommentNesting nesting) {
    // The length stops at the first NUL, so a file holding one is checked only up to there.
    const auto length = static_cast<std::int32_t>(std::strlen(text));
    TFHPasParser parser;
    parser.SetCommentNesting(nesting);
    parser.SetBuffer(text);
    std::int32_t expectedStart = 0, lines = 0, lineStart = 0;
    // Each token before the end must cover at least one byte, so length + 1 calls are enough: "a;"
    // needs at most two tokens and the end token.
    for (std::int32_t count = 0; count <= length; ++count) {
        parser.Next();
        const TFHPasToken& t = parser.Token();
        const auto fail = [&](const std::string& what) {
            std::ostringstream message;
            message << PasTokenKindName(t.Kind()) << " at " << t.Start() << " length " << t.Length() << " line "
                    << t.LineNumber() << " (" << t.LineStart() << "): " << what;
            return message.str();
        };
        if (t.Start() != expectedStart) return fail("does not start where the previous token ended");
        // Both counters are zero-based, and a line break token still belongs to the line it ends.
        if (t.LineNumber() != lines || t.LineStart() != lineStart)
            return fail("counted line " + std::to_string(lines) + " starting at " + std::to_string(lineStart));
        if (t.Kind() == pkEndOfText)
            return t.Start() == length && t.Length() == 0 ? "" : fail("end of text before the end");
        if (t.Length() <= 0 || t.Start() + t.Length() > length) return fail("empty or past the end");
        const std::string_view bytes(text + t.Start(), static_cast<std::size_t>(t.Length()));
        const bool lineBreak = t.Kind() == pkLineBreak || t.Kind() == pkCommentLineBreak;
        // A comment spanning lines must therefore arrive in pieces, with pkCommentLineBreak tokens
        // between them.
        if (lineBreak ? (bytes != "\r\n" && bytes != "\n" && bytes != "\r")
                      : bytes.find_first_of("\r\n") != std::string_view::npos)
            return fail("line break bytes outside a line break token");
        if (bytes.back() == '\n') {
            ++lines;
            lineStart = t.Start() + t.Length();
        }
        expectedStart = t.Start() + t.Length();
    }
    return "no end of text";
}

TEST(PasParserRealSources, TokensTileEveryFile) {
    if (!fs::is_directory(kSourceRoot)) GTEST_SKIP() << kSourceRoot << " is missing (package fpc-source)";
    const std::vector<fs::path> files = PascalFiles();
    // Without this, a tree with no Pascal files would pass with nothing checked.
    ASSERT_FALSE(files.empty());
    std::size_t bytes = 0;
    for (const fs::path& file : files) {
        // Binary mode keeps "\r\n" untranslated, so the line break checks see the bytes as stored.
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes += text.size();
        // Read flat, and nested as Free Pascal's own modes read them.
        for (TCommentNesting nesting : {cnUnknown, cnNested})
            EXPECT_EQ(CheckTiling(text.c_str(), nesting), "") << file << " nesting " << int(nesting);
    }
    RecordProperty("files", static_cast<int>(files.size()));
    RecordProperty("bytes", static_cast<int>(bytes));
}

}  // namespace
}  // namespace fh
