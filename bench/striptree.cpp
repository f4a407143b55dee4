// fernhold strip over a generated folder of 100 to 10,000 units, as a user runs it (the
// whole program, a diff on standard output): the time per file should not grow with the
// tree. Each size is its own benchmark; "per_file" is the time of one file (the run of one
// file is the program's start, the add-in's load and the summary, paid once per run).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A tree of `files` units, a hundred to a folder, each with comments of every kind.
fs::path MakeTree(int files) {
    const fs::path root =
        fs::temp_directory_path() / ("fh_bench_tree_" + std::to_string(::getpid()) + "_" + std::to_string(files));
    fs::remove_all(root);
    for (int i = 0; i < files; ++i) {
        const fs::path folder = root / std::string("d").append(std::to_string(i / 100));
        fs::create_directories(folder);
        std::ofstream(folder / std::string("U").append(std::to_string(i)).append(".pas"), std::ios::binary)
            << "unit U" << i << "; { the unit }\ninterface\n// a line comment\nconst C = " << i
            << "; (* old *)\nimplementation\nend.\n";
    }
    return root;
}

void StripTree(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const fs::path root = MakeTree(files);
    std::string command = std::string(FH_BIN_DIR) + "/fernhold strip -q --registry '";
    command.append((root / "registry.db").string()).append("' '").append(root.string()).append("' >/dev/null");
    // Once before the timing: the settings store is made, the folders are in the cache.
    if (std::system(command.c_str()) != 0) state.SkipWithError("fernhold strip failed");
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("fernhold strip failed");
    state.SetItemsProcessed(state.iterations() * files);
    state.counters["per_file"] = benchmark::Counter(
        static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    fs::remove_all(root);
}
BENCHMARK(StripTree)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
