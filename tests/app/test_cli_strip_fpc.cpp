// fernhold strip judged by the Free Pascal compiler: units of its own sources, stripped,
// compile to the same object files as the originals.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/CliFixture.h"

namespace {

namespace fs = std::filesystem;

const char* const kSources = "/usr/share/fpcsrc/3.2.2/packages";

// Self-contained units (they need only the installed run-time units), with their include
// files.
const char* const kSample[] = {
    "fcl-base/src/base64.pp", "fcl-base/src/avl_tree.pp", "fcl-base/src/contnrs.pp",
    "fcl-base/src/uriparser.pp", "hash/src/crc.pas", "hash/src/md5.pp", "hash/src/md5i386.inc",
};

using clitest::Slurp;

int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }

TEST(CliStripFpc, StrippedUnitsCompileToTheSameObjectFiles) {
    if (Shell("command -v fpc >/dev/null 2>&1") != 0) GTEST_SKIP() << "fpc is not installed";
    if (!fs::exists(kSources)) GTEST_SKIP() << kSources << " is missing";
    const fs::path dir = fs::temp_directory_path() / ("fh_strip_fpc_" + std::to_string(::getpid()));
    const fs::path original = dir / "original", stripped = dir / "stripped";
    fs::create_directories(original);
    fs::create_directories(stripped);
    for (const char* file : kSample) {
        fs::copy_file(fs::path(kSources) / file, original / fs::path(file).filename());
        fs::copy_file(fs::path(kSources) / file, stripped / fs::path(file).filename());
    }
    const std::string fernhold = std::string(FH_BIN_DIR) + "/fernhold";
    const std::string store = (dir / "registry.db").string();
    // The dialog offers the current file alone only for a unit or project source of the
    // IDE (.pas, .dpr): Free Pascal's units (.pp) and include files go through a project
    // that lists them all.
    std::string uses;
    for (const char* file : kSample) {
        const fs::path name = fs::path(file).filename();
        uses += std::string(uses.empty() ? "uses " : ",\n  ") + name.stem().string() + " in '" + name.string() + "'";
    }
    const fs::path project = stripped / "Sample.dpr";
    std::ofstream(project, std::ios::binary) << "program Sample;\n" << uses << ";\nbegin\nend.\n";
    ASSERT_EQ(Shell(fernhold + " strip --write --registry '" + store + "' '" + project.string() + "' >/dev/null"), 0);
    for (const char* file : kSample) {
        const fs::path copy = stripped / fs::path(file).filename();
        EXPECT_LT(fs::file_size(copy), fs::file_size(original / copy.filename())) << file << " lost no comment";
    }
    for (const fs::path& folder : {original, stripped})
        for (const char* file : kSample) {
            const std::string name = fs::path(file).filename().string();
            if (fs::path(file).extension() == ".inc") continue;
            ASSERT_EQ(Shell("cd '" + folder.string() + "' && fpc -FU. -Fi. -Fu. '" + name + "' >fpc.log 2>&1"), 0)
                << folder << "/" << name << ":\n"
                << Slurp(folder / "fpc.log");
        }
    int objects = 0;
    for (const auto& entry : fs::directory_iterator(original)) {
        if (entry.path().extension() != ".o") continue;
        ++objects;
        EXPECT_EQ(Slurp(entry.path()), Slurp(stripped / entry.path().filename())) << entry.path().filename();
    }
    EXPECT_EQ(objects, 6);
    fs::remove_all(dir);
}

}  // namespace
