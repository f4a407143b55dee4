// The commands over files as developers use their other tools: several paths and folders
// with --include / --exclude, standard input, --check as a gate, what a folder cannot
// give named while the rest is done, and diffs whose headers patch and git apply take.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/CliFixture.h"

namespace {

namespace fs = std::filesystem;
using clitest::Result;

class CliPaths : public clitest::CliTest {
protected:
    Result Strip(std::vector<std::string> args, const std::string& input = "") const {
        args.insert(args.begin(), {"strip", "--registry", store_});
        return Run(args, input);
    }
    // A small tree: sources of every kind, a text file, a form and a folder to leave out.
    void WriteTree() const {
        Write("src/A.pas", "unit A; { a }\ninterface\nimplementation\nend.\n");
        Write("src/sub/B.pp", "unit B; // b\ninterface\nimplementation\nend.\n");
        Write("src/sub/defs.inc", "{ defs }\n{$define X}\n");
        Write("src/notes.txt", "not { Pascal }\n");
        Write("src/Form.lfm", "object F: TF\nend\n");
        Write("src/backup/Old.pas", "unit Old; { old }\nend.\n");
        Write("Extra.p", "program Extra; (* e *)\nbegin\nend.\n");
    }
};

TEST_F(CliPaths, FoldersAndFilesTogetherEachFileOnce) {
    WriteTree();
    Result r = Strip({"--write", "--exclude", "backup", "src", "Extra.p", "src/A.pas"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Read("src/A.pas"), "unit A; \ninterface\nimplementation\nend.\n");
    EXPECT_EQ(Read("src/sub/B.pp"), "unit B; \ninterface\nimplementation\nend.\n");
    EXPECT_EQ(Read("src/sub/defs.inc"), "\n{$define X}\n");
    EXPECT_EQ(Read("Extra.p"), "program Extra; \nbegin\nend.\n");
    EXPECT_EQ(Read("src/backup/Old.pas"), "unit Old; { old }\nend.\n");  // excluded
    EXPECT_EQ(Read("src/notes.txt"), "not { Pascal }\n");                // no source
    EXPECT_EQ(Read("src/Form.lfm"), "object F: TF\nend\n");
    EXPECT_NE(r.Err.find("fernhold strip: 4 files: 4 changed, 0 unchanged, 0 failed\n"), std::string::npos) << r.Err;
    // In the user's settings the folder scope is not kept: the dialog would open on it.
    Result where = Run({"config", "get", "CommentStriper", "Directory", "--registry", store_});
    EXPECT_EQ(where.Out, "\n") << where.Err;

    // --include names what a folder gives; a glob that matches nothing is said.
    WriteTree();
    r = Strip({"--include", "*.inc", "--include", "sub/*.pp", "src"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("+++ b/src/sub/defs.inc\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("+++ b/src/sub/B.pp\n"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("A.pas"), std::string::npos) << r.Out;
    r = Strip({"--include", "*.xyz", "src", "Extra.p"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("src: no file matches --include *.xyz"), std::string::npos) << r.Err;
    EXPECT_NE(r.Out.find("+++ b/Extra.p\n"), std::string::npos) << r.Out;  // the rest is done
}

TEST_F(CliPaths, CheckIsAGateThatWritesNothing) {
    WriteTree();
    Result r = Strip({"--check", "--exclude", "backup", "src"});
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out, "src/A.pas: would change\nsrc/sub/B.pp: would change\nsrc/sub/defs.inc: would change\n");
    EXPECT_EQ(Read("src/A.pas"), "unit A; { a }\ninterface\nimplementation\nend.\n");
    ASSERT_EQ(Strip({"-q", "--write", "src"}).Status, 0);
    r = Strip({"--check", "src"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    r = Run({"strip", "-q", "--check", "--registry", store_, "src"});
    EXPECT_EQ(r.Err, "");  // quiet: no summary
}

TEST_F(CliPaths, StandardInputAndOutput) {
    Result r = Strip({"-"}, "x := 1; // c\ny := 2; { d }\n");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "x := 1; \ny := 2; \n");
    r = Run({"tokens", "-"}, "x;");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind("pkIdentifier              1         0      1  \"x\"\n", 0), 0u) << r.Out;

    const std::string form = "object F: TF\r\n  Caption = 'x'\r\nend\r\n";
    r = Run({"dfm", "convert", "--to", "binary", "-", "f.bin"}, form);
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = Run({"dfm", "convert", "--to", "text", "f.bin", "-"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, form);
    EXPECT_FALSE(fs::exists(dir_ / "-"));
    r = Run({"dfm", "show", "-"}, form);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "F: TF\n  . Caption = 'x'\n");
}

TEST_F(CliPaths, OptionsAndPathsAreTold) {
    Write("--odd.pas", "x; { odd }\n");
    // An unknown option is refused as one, never read as a path; after -- it is a path.
    Result r = Strip({"--odd.pas"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("unknown option --odd.pas"), std::string::npos) << r.Err;
    r = Strip({"--", "--odd.pas"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("+++ b/--odd.pas\n"), std::string::npos) << r.Out;
    for (const std::vector<std::string>& help :
         {std::vector<std::string>{"help", "strip"}, {"strip", "--help"}, {"-q", "help", "strip"}}) {
        r = Run(help);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Out.rfind("Usage: fernhold strip [OPTIONS] PATH...\n", 0), 0u) << r.Out;
        EXPECT_NE(r.Out.find("  --exclude GLOB"), std::string::npos) << r.Out;
    }
    // -v adds every file's outcome; the summary stays.
    Write("Same.pas", "x;\n");
    r = Run({"-v", "strip", "--registry", store_, "--", "--odd.pas", "Same.pas"});
    EXPECT_NE(r.Err.find("fernhold strip: --odd.pas: would change\nfernhold strip: Same.pas: unchanged\n"),
              std::string::npos)
        << r.Err;
    EXPECT_NE(r.Err.find("2 files: 1 would change, 1 unchanged"), std::string::npos) << r.Err;
    r = Run({"help", "dfm", "convert"});
    EXPECT_EQ(r.Out.rfind("Usage: fernhold dfm convert [OPTIONS] IN OUT\n", 0), 0u) << r.Out;
    EXPECT_EQ(Run({"help", "nothing"}).Status, 2);
}

TEST_F(CliPaths, WhatAFolderCannotGiveIsNamedAndTheRestIsDone) {
    Write("t/A.pas", "unit A; { a }\nend.\n");
    Write("t/sub/B.pas", "unit B; { b }\nend.\n");
    fs::create_directory_symlink("..", dir_ / "t/sub/loop");               // a loop
    fs::create_symlink(dir_ / "t/gone.pas", dir_ / "t/sub/dangling.pas");  // a link to nothing
    std::vector<std::string> refused;
    if (::geteuid() != 0) {  // root reads everything
        Write("t/locked/C.pas", "unit C; { c }\nend.\n");
        fs::permissions(dir_ / "t/locked", fs::perms::none);
        refused.push_back((dir_ / "t/locked").string());
    }
    Result r = Strip({"--write", (dir_ / "t").string()});
    if (::geteuid() != 0) fs::permissions(dir_ / "t/locked", fs::perms::owner_all);
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find((dir_ / "t/sub/loop").string() + ": a symbolic link loop"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find((dir_ / "t/sub/dangling.pas").string() + ": a symbolic link to nothing"), std::string::npos)
        << r.Err;
    for (const std::string& path : refused) EXPECT_NE(r.Err.find(path + ": "), std::string::npos) << r.Err;
    EXPECT_EQ(Read("t/A.pas"), "unit A; \nend.\n");
    EXPECT_EQ(Read("t/sub/B.pas"), "unit B; \nend.\n");
    // The other commands name the same.
    r = Run({"tokens", "--summary", "t"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("a symbolic link loop"), std::string::npos) << r.Err;
    EXPECT_NE(r.Out.find(", 2 files\n"), std::string::npos) << r.Out;
}

// The diffs of a real tree, with a blank, a quote and a letter beyond ASCII in its names,
// applied by patch -p1 and by git apply, give what --write saves; so does a diff of files
// outside the current folder (absolute names), applied from the root.
TEST_F(CliPaths, DiffsOfARealTreeApplyAsWriteSaves) {
    const fs::path rtl = "/usr/share/fpcsrc/3.2.2/rtl/objpas";
    if (!fs::exists(rtl)) GTEST_SKIP() << rtl << " is missing (Debian fpc-source-3.2.2)";
    if (std::system("command -v git >/dev/null && command -v patch >/dev/null") != 0) GTEST_SKIP() << "no git or patch";
    const fs::path tree = dir_ / "my \"rtl\" caf\xc3\xa9";
    fs::create_directories(tree);
    fs::copy(rtl, tree / "objpas", fs::copy_options::recursive);
    for (const char* copy : {"patched", "applied", "written"}) fs::copy(tree, dir_ / copy, fs::copy_options::recursive);
    const std::string name = tree.filename().string();

    Result diff = Strip({"--mode", "objfpc", name});
    ASSERT_NE(diff.Status, 2) << diff.Err;
    ASSERT_NE(diff.Out.find("--- \"a/my \\\"rtl\\\" caf\\303\\251/objpas/"), std::string::npos)
        << diff.Out.substr(0, 300);
    Write("tree.diff", diff.Out);
    ASSERT_EQ(std::system(("cd '" + (dir_ / "patched").string() + "' && patch -s -p2 < ../tree.diff").c_str()), 0);
    ASSERT_EQ(std::system(("cd '" + (dir_ / "applied").string() + "' && git apply -p2 ../tree.diff").c_str()), 0);
    ASSERT_EQ(Strip({"-q", "--mode", "objfpc", "--write", "written"}).Status, diff.Status);
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "written")) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), dir_ / "written");
        EXPECT_EQ(clitest::Slurp(dir_ / "patched" / rel), clitest::Slurp(e.path())) << rel;
        EXPECT_EQ(clitest::Slurp(dir_ / "applied" / rel), clitest::Slurp(e.path())) << rel;
        ++files;
    }
    EXPECT_GT(files, 20u);

    // Outside the current folder: "a/" before the absolute name without its '/'.
    const fs::path out = fs::temp_directory_path() / ("fh_cli_outside_" + std::to_string(::getpid()));
    fs::create_directories(out);
    const std::string outside = (out / "U.pas").string();
    clitest::WriteFile(outside, "unit U; { u }\nend.\n");
    Result abs = Run({"strip", "--registry", store_, outside});
    ASSERT_EQ(abs.Status, 0) << abs.Err;
    EXPECT_EQ(abs.Out.rfind("--- a" + outside + "\n+++ b" + outside + "\n", 0), 0u) << abs.Out;
    Write("abs.diff", abs.Out);
    ASSERT_EQ(std::system(("cd / && patch -s -p1 < '" + (dir_ / "abs.diff").string() + "'").c_str()), 0);
    EXPECT_EQ(clitest::Slurp(outside), "unit U; \nend.\n");
    fs::remove_all(out);
}

}  // namespace
