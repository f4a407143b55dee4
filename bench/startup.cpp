// The add-in's start-up in the headless IDE, as users feel it every time the IDE starts:
// dlopen, the unit start-ups, INITWIZARD0001, the menu built and every expert's settings
// loaded from an on-disk store. The baseline is a bare dlopen of an empty library, in the
// same run; the figure to quote is the ratio of the medians.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "headless/HeadlessIDE.h"
#include "headless/settings/SqliteRegistryStore.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"

namespace {

const std::string Bin = FH_BIN_DIR;

void BareDlopen(benchmark::State& state) {
    const std::string path = Bin + "/libfh_empty_library.so";
    for (auto _ : state) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            state.SkipWithError(dlerror());
            return;
        }
        benchmark::DoNotOptimize(handle);
        state.PauseTiming();
        dlclose(handle);
        state.ResumeTiming();
    }
}
BENCHMARK(BareDlopen)->Unit(benchmark::kMicrosecond);

void AddInStartUp(benchmark::State& state, const std::string& library) {
    auto folder = std::filesystem::temp_directory_path() / ("fh_bench_startup_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        headless::TSqliteRegistryStore store((folder / "registry.db").string());
        vcl::TInstalledRegistryStore installed(store);
        vcl::TRegIniFile ini("Software\\Borland\\Delphi\\5.0\\Fernhold\\");
        for (const char* section :
             {"QuotedStrExpert", "PrefixExpert", "CorrectProperty", "RunNoDebugExpert", "CommentStriper", "Toolbar",
              "EditorEnh", "ObjInspectorEnh", "FormEnh", "ProbeOne", "ProbeTwo", "ProbeLower", "ProbeEnh"}) {
            ini.WriteBool(section, "Active", true);
            ini.WriteInteger(section, "ShortCut", 32833);
        }
    }
    headless::TSqliteRegistryStore store((folder / "registry.db").string());
    vcl::TRecordingUIDriver ui;
    vcl::SetUIDriver(&ui);
    headless::THeadlessIDE ide(store);
    for (auto _ : state) {
        try {
            ide.LoadAddIn(library);
        } catch (const std::exception& e) {
            state.SkipWithError(
                (std::string(e.what()) + ": " + (ui.Records().empty() ? std::string() : ui.Records().back().Text))
                    .c_str());
            break;
        }
        state.PauseTiming();
        ide.UnloadAddIns();
        state.ResumeTiming();
    }
    vcl::SetUIDriver(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK_CAPTURE(AddInStartUp, product, Bin + "/libfernhold.so")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AddInStartUp, with_probe_experts, Bin + "/libfernhold_testkit.so")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
