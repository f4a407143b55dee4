// Throughput of the Object Pascal tokenizer over large real sources (the Free Pascal
// sources of the Debian package fpc-source), in bytes per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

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

BENCHMARK_CAPTURE(BM_Tokenize, symdef, "compiler/symdef.pas")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tokenize, pdecsub, "compiler/pdecsub.pas")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tokenize, jdk15, "rtl/java/jdk15.inc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tokenize, sharepoint, "packages/odata/src/sharepoint.pp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tokenize, cp936, "packages/rtl-unicode/src/inc/cp936.pas")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
