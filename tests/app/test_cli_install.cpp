// The installed tree runs: cmake --install puts fernhold in bin/ and the add-in, the class
// library, the help control and the help file in lib/fernhold/, where the program finds
// them, wherever the tree is moved.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/CliFixture.h"

namespace {

namespace fs = std::filesystem;

class CliInstall : public clitest::CliTest {
protected:
    // Runs the command line with a shell, its output to files of the test's folder.
    clitest::Result Shell(const std::string& command) const {
        const std::string out = (dir_ / "sh.out").string(), err = (dir_ / "sh.err").string();
        const int raw =
            std::system(("cd '" + dir_.string() + "' && " + command + " >'" + out + "' 2>'" + err + "'").c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, clitest::Slurp(out), clitest::Slurp(err)};
    }
};

TEST_F(CliInstall, TheInstalledTreeRunsWhereverItIsMoved) {
    const fs::path prefix = dir_ / "prefix";
    clitest::Result r =
        Shell(std::string("'") + FH_CMAKE + "' --install '" + FH_BUILD_DIR + "' --prefix '" + prefix.string() + "'");
    ASSERT_EQ(r.Status, 0) << r.Out << r.Err;
    for (const char* file : {"bin/fernhold", "lib/fernhold/libfernhold.so", "lib/fernhold/libfh_platform.so",
                             "lib/fernhold/libfh_htmlhelp.so", "lib/fernhold/Help/FHHelp.chm"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    EXPECT_FALSE(fs::exists(prefix / "lib/fernhold/libfernhold_testkit.so"));
    // Nothing of the build tree is needed: the tree runs from where it is moved to.
    const fs::path moved = dir_ / "elsewhere";
    fs::rename(prefix, moved);
    std::string fernhold = "'";
    fernhold.append((moved / "bin/fernhold").string()).append("' ");
    r = Shell(fernhold + "menu --registry r.db");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("Fernhold  [FernholdMenu]\n  QuotedStr Expert"), std::string::npos) << r.Out;
    Write("U.pas", "unit U; { u }\nend.\n");
    r = Shell(fernhold + "strip -q --write --registry r.db U.pas");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Read("U.pas"), "unit U; \nend.\n");
    // The help control the IDE registered in its store is the installed one, beside the add-in.
    const std::string store = Read("r.db") + Read("r.db-wal");
    EXPECT_NE(store.find((moved / "lib/fernhold/libfh_htmlhelp.so").string()), std::string::npos);
}

}  // namespace
