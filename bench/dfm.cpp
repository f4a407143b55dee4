// Throughput of the form file readers and writers over Lazarus's own form files (Debian
// lazarus-src-2.2, its packages left out; the example project's forms when it is missing), held in memory:
// text read, text written, text to binary and binary to text, beside Free Pascal's
// ObjectTextToBinary on the same bytes in the same run (a small program built with fpc
// into a temporary folder; that benchmark is skipped without fpc). The Free Pascal
// benchmark also times a pass of our text to binary after each of its passes and reports
// "ratio": our text to binary rate divided by Free Pascal's, from the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/BinaryForms.h"
#include "platform/Streaming.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::vector<fs::path>& Files() {
    static const std::vector<fs::path> files = [] {
        std::vector<fs::path> out;
        const fs::path lazarus = "/usr/lib/lazarus/2.2.6";
        // Its packages (components/) are left out: some of them are add-ins of its IDE,
        // whose files this project does not read.
        if (fs::exists(lazarus))
            for (auto it = fs::recursive_directory_iterator(lazarus); it != fs::recursive_directory_iterator(); ++it) {
                if (it.depth() == 0 && it->is_directory() && it->path().filename() == "components") {
                    it.disable_recursion_pending();
                    continue;
                }
                if (it->is_regular_file() && it->path().extension() == ".lfm") out.push_back(it->path());
            }
        if (out.empty())
            for (const char* f : {"examples/Notepad/About.dfm", "examples/Notepad/Main.dfm"})
                out.push_back(fs::path(FH_SOURCE_DIR) / f);
        std::sort(out.begin(), out.end());
        return out;
    }();
    return files;
}

// The texts that read (a file holding two forms is left out), their designs and streams.
struct TCorpus {
    std::vector<std::string> Texts;
    std::vector<rtl::TDfmObject> Designs;
    std::vector<std::string> Streams;
    size_t TextBytes = 0, StreamBytes = 0;
};
const TCorpus& Corpus() {
    static const TCorpus corpus = [] {
        TCorpus c;
        for (const fs::path& f : Files()) {
            std::string text = ReadFile(f);
            try {
                c.Designs.push_back(rtl::ParseTextForm(text, f.string()));
            } catch (const rtl::Exception&) {
                continue;
            }
            c.Streams.push_back(rtl::WriteBinaryStream(c.Designs.back()));
            c.TextBytes += text.size();
            c.StreamBytes += c.Streams.back().size();
            c.Texts.push_back(std::move(text));
        }
        return c;
    }();
    return corpus;
}

void BM_ReadText(benchmark::State& state) {
    const TCorpus& c = Corpus();
    for (auto _ : state)
        for (size_t i = 0; i < c.Texts.size(); ++i) benchmark::DoNotOptimize(rtl::ParseTextForm(c.Texts[i], "f"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.TextBytes));
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);

void BM_WriteText(benchmark::State& state) {
    const TCorpus& c = Corpus();
    for (auto _ : state)
        for (const rtl::TDfmObject& d : c.Designs) benchmark::DoNotOptimize(rtl::WriteTextForm(d));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.TextBytes));
}
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);

// Text bytes in, stream out: the figure to set beside Free Pascal's converter.
void TextToBinaryPass(const TCorpus& c) {
    for (const std::string& t : c.Texts) benchmark::DoNotOptimize(rtl::WriteBinaryStream(rtl::ParseTextForm(t, "f")));
}
void BM_TextToBinary(benchmark::State& state) {
    const TCorpus& c = Corpus();
    for (auto _ : state) TextToBinaryPass(c);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.TextBytes));
}
BENCHMARK(BM_TextToBinary)->Unit(benchmark::kMillisecond);

void BM_BinaryToText(benchmark::State& state) {
    const TCorpus& c = Corpus();
    for (auto _ : state)
        for (const std::string& s : c.Streams)
            benchmark::DoNotOptimize(rtl::WriteTextForm(rtl::ParseBinaryForm(s, "f")));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.StreamBytes));
}
BENCHMARK(BM_BinaryToText)->Unit(benchmark::kMillisecond);

// Free Pascal's ObjectTextToBinary over the same texts, loaded into memory streams by the
// program itself; it prints the seconds of one pass, which this benchmark reports as the
// iteration's time. Each of its passes is followed by a timed pass of ours over the same
// texts, so that "ratio" (Free Pascal's seconds over ours: our rate over its rate)
// compares the two under the same load.
void BM_FpcObjectTextToBinary(benchmark::State& state) {
    if (std::system("command -v fpc >/dev/null 2>&1") != 0) {
        state.SkipWithError("fpc is not installed");
        return;
    }
    const TCorpus& c = Corpus();
    const fs::path dir = fs::temp_directory_path() / ("fh_bench_dfm_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream list(dir / "list.txt");
        for (const fs::path& f : Files()) {
            std::string text = ReadFile(f);
            if (std::find(c.Texts.begin(), c.Texts.end(), text) != c.Texts.end()) list << f.string() << "\n";
        }
    }
    std::ofstream(dir / "t2bbench.pas") << R"(program t2bbench;
{$mode objfpc}
uses Classes, SysUtils, DateUtils;
var list: TStringList; inputs: array of TMemoryStream; outp: TMemoryStream; i: Integer; t0: TDateTime;
begin
  list := TStringList.Create;
  list.LoadFromFile(ParamStr(1));
  SetLength(inputs, list.Count);
  for i := 0 to list.Count - 1 do begin
    inputs[i] := TMemoryStream.Create;
    inputs[i].LoadFromFile(list[i]);
  end;
  outp := TMemoryStream.Create;
  t0 := Now;
  for i := 0 to list.Count - 1 do begin
    inputs[i].Position := 0;
    outp.Clear;
    ObjectTextToBinary(inputs[i], outp);
  end;
  WriteLn(MilliSecondsBetween(Now, t0) / 1000.0:0:6);
end.
)";
    if (std::system(("cd '" + dir.string() + "' && fpc -O2 t2bbench.pas >fpc.log 2>&1").c_str()) != 0) {
        state.SkipWithError("fpc could not build the converter");
        fs::remove_all(dir);
        return;
    }
    std::string command = "'";  // built up piece by piece: g++ 12 warns falsely on "'" + string
    command += (dir / "t2bbench").string();
    command += "' '";
    command += (dir / "list.txt").string();
    command += "'";
    double fpcSeconds = 0, ownSeconds = 0;
    for (auto _ : state) {
        FILE* p = ::popen(command.c_str(), "r");
        double seconds = -1;
        if (!p || std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
        if (p) ::pclose(p);
        if (seconds <= 0) seconds = 1e-3;  // below the program's millisecond clock
        state.SetIterationTime(seconds);
        fpcSeconds += seconds;
        TextToBinaryPass(c);  // untimed: brings the texts back into the caches, as loading them did for Free Pascal
        auto start = std::chrono::steady_clock::now();
        TextToBinaryPass(c);
        ownSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.TextBytes));
    state.counters["ratio"] = fpcSeconds / ownSeconds;  // our text to binary MB/s over Free Pascal's
    fs::remove_all(dir);
}
BENCHMARK(BM_FpcObjectTextToBinary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
