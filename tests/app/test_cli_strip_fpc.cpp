// fernhold strip judged by the Free Pascal compiler: units of its own sources, stripped,
// compile to the same object files as the originals.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/app/CliFixture.h"

namespace {

namespace fs = std::filesystem;

const char* const kSources = "/usr/share/fpcsrc/3.2.2/packages";

// Self-contained units (they need only the installed run-time units), with their include
// files.
const char* const kSample[] = {
    "fcl-base/src/base64.pp", "fcl-base/src/avl_tree.pp", "fcl-base/src/contnrs.pp", "fcl-base/src/uriparser.pp",
    "hash/src/crc.pas",       "hash/src/md5.pp",          "hash/src/md5i386.inc",
};

// Units whose comments hold comment openers, each compiled from its package's folder (every
// Object Pascal file of it stripped). Read in another mode than the compiler's, such a
// comment ends elsewhere: read flat, what is left of numlib's and teval.inc's is code, and
// the units no longer compile.
struct TNested {
    const char* Folder;              // below kSources
    std::vector<const char*> Units;  // compiled
    const char* Nested;              // a file whose comments nest
};
const TNested kNested[] = {
    // Built in Free Pascal's default mode, which nests: numlib.pas has no mode directive.
    {"numlib/src", {"numlib.pas"}, "numlib.pas"},
    // {$mode objfpc}; the nested comments are in its include file teval.inc.
    {"symbolic/src", {"symbolic.pas"}, "teval.inc"},
    // jconfig.inc, included before the code, switches to Delphi's mode: read flat after it.
    {"pasjpeg/src", {"jccoefct.pas", "jcmaster.pas"}, "jccoefct.pas"},
    // {$mode delphi} of its own.
    {"httpd13/src", {"httpd.pas"}, "http_core.inc"},
    {"sdl/src", {"sdl_mixer.pas"}, "sdl_mixer.pas"},
};

using clitest::Slurp;

int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }

bool IsPascal(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".pas" || ext == ".pp" || ext == ".inc";
}

// A project that lists the files, so that the project scope strips them all (the dialog
// offers the current file alone only for a unit or project source of the IDE: .pas, .dpr).
void WriteProject(const fs::path& project, const std::vector<fs::path>& files) {
    std::string uses;
    int n = 0;
    for (const fs::path& file : files)
        uses += std::string(uses.empty() ? "uses " : ",\n  ") + "U" + std::to_string(++n) + " in '" +
                file.filename().string() + "'";
    std::ofstream(project, std::ios::binary) << "program Sample;\n" << uses << ";\nbegin\nend.\n";
}

// Compiles the units in each folder; the object files of both must be the same.
void ExpectSameObjects(const fs::path& original, const fs::path& stripped, const std::vector<std::string>& units) {
    for (const fs::path& folder : {original, stripped})
        for (const std::string& unit : units)
            ASSERT_EQ(Shell("cd '" + folder.string() + "' && fpc -FU. -Fi. -Fu. '" + unit + "' >fpc.log 2>&1"), 0)
                << folder << "/" << unit << ":\n"
                << Slurp(folder / "fpc.log");
    int objects = 0;
    for (const auto& entry : fs::directory_iterator(original)) {
        if (entry.path().extension() != ".o") continue;
        ++objects;
        EXPECT_EQ(Slurp(entry.path()), Slurp(stripped / entry.path().filename())) << entry.path();
    }
    EXPECT_GE(objects, static_cast<int>(units.size())) << original;
}

class CliStripFpc : public ::testing::Test {
protected:
    void SetUp() override {
        if (Shell("command -v fpc >/dev/null 2>&1") != 0) GTEST_SKIP() << "fpc is not installed";
        if (!fs::exists(kSources)) GTEST_SKIP() << kSources << " is missing";
        dir_ = fs::temp_directory_path() / ("fh_strip_fpc_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    clitest::Result Strip(const std::vector<std::string>& args, const fs::path& project) const {
        std::string cmd =
            std::string(FH_BIN_DIR) + "/fernhold strip --write --registry '" + (dir_ / "registry.db").string() + "'";
        for (const std::string& a : args) cmd += " " + a;
        cmd += " '" + project.string() + "' >'" + (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
        const int raw = Shell(cmd);
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ / "out"), Slurp(dir_ / "err")};
    }
    fs::path dir_;
};

TEST_F(CliStripFpc, StrippedUnitsCompileToTheSameObjectFiles) {
    const fs::path original = dir_ / "original", stripped = dir_ / "stripped";
    fs::create_directories(original);
    fs::create_directories(stripped);
    std::vector<fs::path> files;
    std::vector<std::string> units;
    for (const char* file : kSample) {
        fs::copy_file(fs::path(kSources) / file, original / fs::path(file).filename());
        fs::copy_file(fs::path(kSources) / file, stripped / fs::path(file).filename());
        files.push_back(stripped / fs::path(file).filename());
        if (fs::path(file).extension() != ".inc") units.push_back(fs::path(file).filename().string());
    }
    WriteProject(stripped / "Sample.dpr", files);
    const clitest::Result r = Strip({}, stripped / "Sample.dpr");
    ASSERT_EQ(r.Status, 0) << r.Err;
    for (const fs::path& copy : files)
        EXPECT_LT(fs::file_size(copy), fs::file_size(original / copy.filename())) << copy << " lost no comment";
    ExpectSameObjects(original, stripped, units);
}

TEST_F(CliStripFpc, NestedCommentsAreReadAsTheCompilerReadsThem) {
    for (const TNested& package : kNested) {
        SCOPED_TRACE(package.Folder);
        const fs::path name = fs::path(package.Folder).parent_path().filename();
        const fs::path original = dir_ / "original" / name, stripped = dir_ / "stripped" / name;
        fs::create_directories(original);
        fs::create_directories(stripped);
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(fs::path(kSources) / package.Folder))
            if (entry.is_regular_file() && IsPascal(entry.path())) {
                fs::copy_file(entry.path(), original / entry.path().filename());
                fs::copy_file(entry.path(), stripped / entry.path().filename());
                files.push_back(stripped / entry.path().filename());
            }
        std::sort(files.begin(), files.end());
        WriteProject(stripped / "Sample.dpr", files);
        // The compiler builds them without a mode option: in its default mode, fpc.
        const clitest::Result r = Strip({"--mode", "fpc"}, stripped / "Sample.dpr");
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_NE(r.Err.find(", 0 failed\n"), std::string::npos) << r.Err;
        EXPECT_LT(fs::file_size(stripped / package.Nested), fs::file_size(original / package.Nested));
        std::vector<std::string> units(package.Units.begin(), package.Units.end());
        ExpectSameObjects(original, stripped, units);
    }
}

TEST_F(CliStripFpc, WithoutAModeAFileThatNestsIsNamedAndLeftAsItIs) {
    // numlib.pas has no mode directive: read flat or nested, its comments end elsewhere.
    const fs::path folder = dir_ / "numlib";
    fs::create_directories(folder);
    for (const char* file : {"numlib.pas", "typ.pas", "direct.inc"})
        fs::copy_file(fs::path(kSources) / "numlib/src" / file, folder / file);
    const std::string before = Slurp(folder / "numlib.pas");
    WriteProject(folder / "Sample.dpr", {folder / "numlib.pas", folder / "typ.pas", folder / "direct.inc"});
    const clitest::Result r = Strip({}, folder / "Sample.dpr");
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_NE(r.Err.find((folder / "numlib.pas").string() + ":285: '{' inside a comment"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("fernhold strip: 4 files: 1 changed, 2 unchanged, 1 failed\n"), std::string::npos) << r.Err;
    EXPECT_EQ(Slurp(folder / "numlib.pas"), before);
    EXPECT_LT(fs::file_size(folder / "typ.pas"), fs::file_size(fs::path(kSources) / "numlib/src/typ.pas"));
}

}  // namespace

namespace {

// Free Pascal's rtl/objpas, stripped as a folder and through a project that lists its
// files (the way a user had to before): the same bytes, file by file.
TEST_F(CliStripFpc, AFolderRunGivesWhatAProjectRunGives) {
    const fs::path rtl = "/usr/share/fpcsrc/3.2.2/rtl/objpas";
    if (!fs::exists(rtl)) GTEST_SKIP() << rtl << " is missing";
    const fs::path byFolder = dir_ / "folder", byProject = dir_ / "project";
    fs::copy(rtl, byFolder, fs::copy_options::recursive);
    fs::copy(rtl, byProject, fs::copy_options::recursive);
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(byProject))
        if (e.is_regular_file() && IsPascal(e.path())) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    // A project names files of its own folder only: one project per folder.
    std::map<fs::path, std::vector<fs::path>> perFolder;
    for (const fs::path& f : files) perFolder[f.parent_path()].push_back(f);
    for (const auto& [folder, list] : perFolder) {
        WriteProject(folder / "Sample.dpr", list);
        const clitest::Result r = Strip({"--mode", "objfpc"}, folder / "Sample.dpr");
        ASSERT_NE(r.Status, 2) << r.Err;
        fs::remove(folder / "Sample.dpr");
    }
    const clitest::Result r = Strip({"--mode", "objfpc"}, byFolder);
    ASSERT_NE(r.Status, 2) << r.Err;
    size_t changed = 0;
    for (const fs::path& f : files) {
        const fs::path rel = fs::relative(f, byProject);
        EXPECT_EQ(Slurp(byFolder / rel), Slurp(f)) << rel;
        changed += Slurp(f) != Slurp(rtl / rel);
    }
    EXPECT_GT(changed, files.size() / 2) << "most files have comments";
}

}  // namespace
