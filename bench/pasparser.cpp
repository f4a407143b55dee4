// Throughput of the Object Pascal tokenizer over large real sources (the Free Pascal
// sources of the Debian package fpc-source), in bytes per second: single files, and the
// whole source tree held in memory beside a bare memchr pass over the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ide/FHPasParser.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = "/usr/share/fpcsrc/3.2.2";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Hand-written compiler code, generated declarations, generated code and a table file.
void BM_Tokenize(benchmark::State& state, const char* relativePath) {
    const std::string text = ReadFile(kSourceRoot / relativePath);
    if (text.empty()) {
        state.SkipWithError((std::string(relativePath) + " is missing (package fpc-source)").c_str());
        return;
    }
    fh::TFHPasParser parser;
    std::int64_t tokens = 0;
    for (auto _ : state) {
        parser.SetBuffer(text.c_str());
        do {
            parser.Next();
            ++tokens;
        } while (parser.Token().Kind() != fh::pkEndOfText);
        benchmark::DoNotOptimize(parser.Token().Start());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}

// Every .pas, .pp, .inc and .lpr file of the Free Pascal tree, each NUL-terminated, in
// one buffer loaded on first use (about 209 MB in 9,200 files); empty when the tree is
// missing.
struct TCorpus {
    std::string Bytes;                // the files one after the other, a NUL after each
    std::vector<std::size_t> Starts;  // offset of each file in Bytes
};

const TCorpus& Corpus() {
    static const TCorpus corpus = [] {
        TCorpus c;
        std::vector<fs::path> files;
        std::error_code error;
        for (fs::recursive_directory_iterator
                 it("/usr/share/fpcsrc", fs::directory_options::skip_permission_denied, error),
             end;
             !error && it != end; it.increment(error)) {
            const std::string ext = it->path().extension().string();
            if ((ext == ".pas" || ext == ".pp" || ext == ".inc" || ext == ".lpr") && it->is_regular_file())
                files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::string text = ReadFile(file);
            // The tokenizer reads up to the first NUL; a file holding one is cut there.
            text.resize(std::strlen(text.c_str()));
            c.Starts.push_back(c.Bytes.size());
            c.Bytes += text;
            c.Bytes += '\0';
        }
        return c;
    }();
    return corpus;
}

bool CorpusMissing(benchmark::State& state) {
    if (!Corpus().Starts.empty()) return false;
    state.SkipWithError("/usr/share/fpcsrc holds no Pascal sources (package fpc-source)");
    return true;
}

// Every token of every file, each scanned with Next.
void BM_TokenizeSourceTree(benchmark::State& state) {
    if (CorpusMissing(state)) return;
    const TCorpus& corpus = Corpus();
    fh::TFHPasParser parser;
    std::int64_t tokens = 0;
    for (auto _ : state) {
        for (std::size_t start : corpus.Starts) {
            parser.SetBuffer(corpus.Bytes.data() + start);
            do {
                parser.Next();
                ++tokens;
            } while (parser.Token().Kind() != fh::pkEndOfText);
        }
        benchmark::DoNotOptimize(parser.Token().Start());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(corpus.Bytes.size()));
    state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}

// The baseline: the line feeds of the same bytes counted with memchr.
void BM_MemchrLineFeeds(benchmark::State& state) {
    if (CorpusMissing(state)) return;
    const TCorpus& corpus = Corpus();
    std::int64_t lines = 0;
    for (auto _ : state) {
        const char* p = corpus.Bytes.data();
        const char* end = p + corpus.Bytes.size();
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) {
            ++lines;
            ++p;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(corpus.Bytes.size()));
    state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TokenizeSourceTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MemchrLineFeeds)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_CAPTURE(BM_Tokenize, symdef, "compiler/symdef.pas")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tokenize, pdecsub, "compiler/pdecsub.pas")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tokenize, jdk15, "rtl/java/jdk15.inc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tokenize, sharepoint, "packages/odata/src/sharepoint.pp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tokenize, cp936, "packages/rtl-unicode/src/inc/cp936.pas")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
