// The cost of deleting many comments from a large unit the way the comment striper does:
// one undoable writer per comment, at ascending offsets (each later offset moved back by
// what was deleted before it). Run at two sizes: a time per byte that stays flat from the
// smaller to the larger unit shows that the cost grows linearly with the text, not with
// text size times deletions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless/HeadlessIDE.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "ide/FHOTALib.h"
#include "platform/Registry.h"

namespace {

namespace fs = std::filesystem;

struct TComment {
    int32_t Begin, End;
};

// A unit of about 50 bytes per line, a comment on every line.
std::string MakeUnit(int comments, std::vector<TComment>& out) {
    std::string text = "unit Big;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nprocedure P;\r\nbegin\r\n";
    for (int i = 0; i < comments; ++i) {
        text += "  Counter := Counter + Step(" + std::to_string(i % 1000) + "); ";
        int32_t b = static_cast<int32_t>(text.size());
        text += (i % 2) ? "{ brace comment }" : "// line comment";
        out.push_back({b, static_cast<int32_t>(text.size())});
        text += "\r\n";
    }
    text += "end;\r\n\r\nend.\r\n";
    return text;
}

void BM_DeleteComments(benchmark::State& state) {
    const int comments = static_cast<int>(state.range(0));
    std::vector<TComment> list;
    const std::string text = MakeUnit(comments, list);
    std::string dir = (fs::temp_directory_path() / ("fh-bench-" + std::to_string(getpid()))).string();
    fs::create_directories(dir);
    std::string file = dir + "/Big.pas";
    std::ofstream(file, std::ios::binary) << text;

    vcl::TMemoryRegistryStore store;
    headless::THeadlessIDE ide(store);
    for (auto _ : state) {
        state.PauseTiming();
        ide.Modules().CloseAll();
        rtl::IPtr<headless::TModule> m = ide.Modules().Open(file);
        headless::TSourceEditor* editor = m->SourceEditor();
        state.ResumeTiming();
        rtl::IPtr<ota::IOTASourceEditor> source(editor);
        int32_t shift = 0;
        for (const TComment& c : list) {
            // A fresh undoable writer per deletion, one undo step each, as the striper does.
            fh::DeleteEditorText(c.Begin - shift, c.End - c.Begin, source);
            shift += c.End - c.Begin;
        }
        benchmark::DoNotOptimize(editor->Buffer().Length());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["ns_per_byte"] = benchmark::Counter(
        static_cast<double>(text.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ide.Modules().CloseAll();
    fs::remove_all(dir);
}

}  // namespace

// 50,000 comments in a 2.5 MB unit, and 100,000 in a 5 MB one.
BENCHMARK(BM_DeleteComments)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
