// The comment striper end to end on a large generated unit: reading the buffer,
// tokenizing, every deletion through its own undoable writer. Beside it the tokenizer
// alone on the same text, so the two rates are compared in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "experts/source/FHCommentStriper.h"
#include "headless/HeadlessIDE.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "ide/FHPasParser.h"
#include "ide/IDEServices.h"
#include "platform/Registry.h"

namespace {

namespace fs = std::filesystem;

// A unit of `comments` lines of about 50 bytes, each with one comment: 100,000 make 5 MB.
std::string GeneratedUnit(int comments) {
    std::string text = "unit Big;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nprocedure P;\r\nbegin\r\n";
    char line[96];
    // The frame around these lines holds no comment, so the unit has exactly as many as asked for.
    // The benchmark's check relies on that.
    for (int i = 0; i < comments; ++i) {
        const char* forms[] = {"{ note %07d }", "// line %07d", "(* say %07d *)"};
        char comment[32];
        std::snprintf(comment, sizeof comment, forms[i % 3], i);
        std::snprintf(line, sizeof line, "  V%07d := V%07d + 1; %s\r\n", i, i, comment);
        text += line;
    }
    text += "end;\r\n\r\nend.\r\n";
    return text;
}

// The count is part of the name, so each size has its own file. An existing file is reused as it
// is: after a change to GeneratedUnit, delete the old ones or the benchmark still reads the former
// text.
std::string UnitFile(int comments) {
    fs::path path = fs::temp_directory_path() / ("fh_bench_strip_" + std::to_string(comments) + ".pas");
    if (!fs::exists(path)) std::ofstream(path, std::ios::binary) << GeneratedUnit(comments);
    return path.string();
}

void BM_StripEndToEnd(benchmark::State& state) {
    const int comments = static_cast<int>(state.range(0));
    const std::string file = UnitFile(comments);
    // Declared before the IDE that uses it, so it is destroyed after it.
    vcl::TMemoryRegistryStore store;
    headless::THeadlessIDE ide(store);
    // A global the expert depends on, pointing into the local IDE. It is cleared at the end,
    // before that IDE is destroyed.
    fh::BorlandIDEServices =
        rtl::IPtr<ota::IBorlandIDEServices>(static_cast<ota::IBorlandIDEServices*>(&ide.Services()));
    {
        rtl::IPtr<fh::IFHEWizard> ref(new fh::TFHCommentStriper());
        auto* striper = dynamic_cast<fh::TFHCommentStriper*>(ref.get());
        int64_t bytes = 0;
        for (auto _ : state) {
            // Opening and closing the module stay off the clock. Each pass needs a freshly opened
            // one, because stripping removes the comments from its buffer.
            state.PauseTiming();
            rtl::IPtr<headless::TModule> module = ide.Modules().Open(file);
            rtl::IPtr<ota::IOTASourceEditor> editor(module->SourceEditor());
            // Taken before the strip, which shortens the buffer.
            bytes += module->SourceEditor()->Buffer().Length();
            state.ResumeTiming();
            striper->StripSourceEditor(editor);
            state.PauseTiming();
            if (striper->CommentCount() != comments) state.SkipWithError("not every comment went");
            // Both references are dropped before the modules are closed.
            editor = nullptr;
            module = nullptr;
            ide.Modules().CloseAll();
            state.ResumeTiming();
        }
        state.SetBytesProcessed(bytes);
        state.counters["comments"] = comments;
    }
    fh::BorlandIDEServices = nullptr;
}
BENCHMARK(BM_StripEndToEnd)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_Tokenizer(benchmark::State& state) {
    const std::string text = GeneratedUnit(static_cast<int>(state.range(0)));
    int64_t tokens = 0;
    for (auto _ : state) {
        // A new parser for each pass, so its construction is part of the measured time, while
        // generating the text is not.
        fh::TFHPasParser parser;
        parser.SetBuffer(text.c_str());
        do {
            parser.Next();
            ++tokens;
        } while (parser.Token().Kind() != fh::pkEndOfText);
    }
    // Keeps the compiler from dropping the count as an unused result.
    benchmark::DoNotOptimize(tokens);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Tokenizer)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
