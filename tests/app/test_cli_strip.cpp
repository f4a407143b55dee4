// fernhold strip as a user runs it: the real program on files of the test's own.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/CliFixture.h"

namespace {

namespace fs = std::filesystem;

using clitest::Result;

// Runs fernhold strip in the test's folder (so diff names are relative to it).
class CliStrip : public clitest::CliTest {
protected:
    // Takes the arguments by value because the fixed words go in front of the caller's:
    // Strip({"--write", "U.pas"}) runs strip --registry, the store, --write, U.pas. An empty list
    // still gives a valid strip command without a file, which the "missing arguments" case relies
    // on.
    Result Strip(std::vector<std::string> args) const {
        args.insert(args.begin(), {"strip", "--registry", store_});
        return Run(args);
    }
};

TEST_F(CliStrip, ADiffOfOneLine) {
    const struct {
        const char* What;
        const char* Text;
        const char* Diff;
        // What patch must leave in U.pas, byte for byte. The blank before a removed comment stays,
        // so "x := 1; // c" becomes "x := 1; ".
        const char* Stripped;
    } cases[] = {
        {"a line changed", "x := 1; // c\n", "--- a/U.pas\n+++ b/U.pas\n@@ -1 +1 @@\n-x := 1; // c\n+x := 1; \n",
         "x := 1; \n"},
        // Nothing is left: the empty range names the line before it, line 0.
        {"a file of one comment", "{ only a comment }",
         "--- a/U.pas\n+++ b/U.pas\n@@ -1 +0,0 @@\n-{ only a comment }\n\\ No newline at end of file\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Write("U.pas", c.Text);
        Result r = Strip({"U.pas"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Out, c.Diff);
        // Without --write the file must keep its text. The patch step below also needs it
        // untouched, since the diff is applied to this same file.
        EXPECT_EQ(Read("U.pas"), c.Text);
        // patch reads it: the diff applied gives the stripped text.
        std::ofstream(dir_ / "u.diff", std::ios::binary) << r.Out;
        // -p1 drops the a/ and b/ of the header names, so patch finds U.pas in the test's folder.
        // The stream above is a temporary, closed at the end of its statement, so the diff is
        // complete on disk by now.
        ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && patch -s -p1 < u.diff").c_str()), 0);
        EXPECT_EQ(Read("U.pas"), c.Stripped);
    }
}

TEST_F(CliStrip, TheDiffIsWhatWriteSaves) {
    // Changes far apart (two hunks), a comment over three lines, CR LF lines, a last line
    // without a line break.
    std::string text = "unit U; { the unit }\r\ninterface\r\n";
    // Twelve unchanged lines, with interface before them, separate the first comment from the
    // next. That is more than two times three lines of context, so the changes cannot share a
    // hunk.
    for (int i = 0; i < 12; ++i) text += "const C" + std::to_string(i) + " = " + std::to_string(i) + ";\r\n";
    text += "(* a\r\n   b\r\n   c *)\r\nimplementation\r\nbegin{x}end.\r\n";
    // These lines follow the other late changes with no long gap, so everything from the
    // three-line comment to the end falls into the second hunk.
    for (int i = 0; i < 5; ++i) text += "// tail " + std::to_string(i) + "\r\n";
    text += "end. // last";
    const std::string original = Write("U.pas", text);
    Result diff = Strip({"U.pas"});
    ASSERT_EQ(diff.Status, 0) << diff.Err;
    EXPECT_EQ(Read("U.pas"), text);  // nothing written
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the text. The range 1,4 is the changed first line plus three lines of context.
    EXPECT_EQ(diff.Out.rfind("--- a/U.pas\n+++ b/U.pas\n@@ -1,4 +1,4 @@\n-unit U; { the unit }\r\n+unit U; \r\n", 0),
              0u)
        << diff.Out;
    size_t hunks = 0;
    // A hunk header starts a line, so the search includes the line break before it. The first one
    // is found too, because the +++ line precedes it.
    for (size_t at = diff.Out.find("\n@@ "); at != std::string::npos; at = diff.Out.find("\n@@ ", at + 1)) ++hunks;
    EXPECT_EQ(hunks, 2u) << diff.Out;

    fs::create_directories(dir_ / "patched");
    // The copy has to be taken before the --write run below, while U.pas still holds the original
    // bytes that the diff was made from.
    fs::copy_file(original, dir_ / "patched" / "U.pas");
    std::ofstream(dir_ / "u.diff", std::ios::binary) << diff.Out;
    ASSERT_EQ(std::system(("cd '" + (dir_ / "patched").string() + "' && patch -s -p1 < ../u.diff").c_str()), 0);

    Result write = Strip({"--write", "U.pas"});
    ASSERT_EQ(write.Status, 0) << write.Err;
    EXPECT_EQ(write.Out, "saved U.pas\n");
    // Two ways to the same result: the diff applied by patch and the file saved by --write must
    // agree in every byte, CR LF included.
    EXPECT_EQ(Read("U.pas"), Read("patched/U.pas"));
    EXPECT_EQ(Read("U.pas").find("//"), std::string::npos);
    // Once stripped there is nothing left to do.
    Result again = Strip({"U.pas"});
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(again.Out, "");
}

TEST_F(CliStrip, KeepTodo) {
    Write("U.pas", "{ TODO: later }{ note }\n");
    EXPECT_EQ(Strip({"--keep-todo", "--write", "U.pas"}).Status, 0);
    EXPECT_EQ(Read("U.pas"), "{ TODO: later }\n");
    EXPECT_EQ(Strip({"--write", "U.pas"}).Status, 0);
    EXPECT_EQ(Read("U.pas"), "\n");
}

// The order of the runs matters. The file run has no --write, so A.pas still has its comment for
// the project run; that run leaves Q.dpr and B.pas alone, so the group run has something to strip.
TEST_F(CliStrip, ProjectAndGroupScopes) {
    Write("A.pas", "unit A; { a }\ninterface\nimplementation\nend.\n");
    Write("B.pas", "unit B; { b }\ninterface\nimplementation\nend.\n");
    Write("notes.txt", "not { Pascal }\n");
    Write("P.dpr", "program P; { p }\nuses A in 'A.pas', Notes in 'notes.txt';\nbegin\nend.\n");
    Write("Q.dpr", "program Q; { q }\nuses B in 'B.pas';\nbegin\nend.\n");
    // The group is a makefile: PROJECTS lists the targets, and the rule of each target names its
    // project source. Q.exe leads to Q.dpr, whose uses clause leads to B.pas.
    Write("G.bpg",
          "VERSION = BWS.01\nPROJECTS = P.exe Q.exe\ndefault: $(PROJECTS)\n\nP.exe: P.dpr\n  $(DCC)\n\n"
          "Q.exe: Q.dpr\n  $(DCC)\n");
    // The file alone.
    Result file = Strip({"--scope", "file", "A.pas"});
    ASSERT_EQ(file.Status, 0) << file.Err;
    EXPECT_NE(file.Out.find("+++ b/A.pas\n"), std::string::npos);
    EXPECT_EQ(file.Out.find("P.dpr"), std::string::npos);
    // A project: its Object Pascal sources, not its text file.
    Result project = Strip({"--write", "P.dpr"});
    ASSERT_EQ(project.Status, 0) << project.Err;
    EXPECT_EQ(Read("P.dpr"), "program P; \nuses A in 'A.pas', Notes in 'notes.txt';\nbegin\nend.\n");
    EXPECT_EQ(Read("A.pas"), "unit A; \ninterface\nimplementation\nend.\n");
    EXPECT_EQ(Read("notes.txt"), "not { Pascal }\n");
    EXPECT_EQ(Read("Q.dpr"), "program Q; { q }\nuses B in 'B.pas';\nbegin\nend.\n");
    // The group: every project.
    Result group = Strip({"--write", "G.bpg"});
    ASSERT_EQ(group.Status, 0) << group.Err;
    EXPECT_EQ(Read("Q.dpr"), "program Q; \nuses B in 'B.pas';\nbegin\nend.\n");
    EXPECT_EQ(Read("B.pas"), "unit B; \ninterface\nimplementation\nend.\n");
    EXPECT_EQ(Read("notes.txt"), "not { Pascal }\n");
}

TEST_F(CliStrip, AUnitThatCannotBeReadIsNamedAndFailsTheRun) {
    Write("A.pas", "unit A; { a }\ninterface\nimplementation\nend.\n");
    Write("B.pas", "unit B;\ninterface\nimplementation\nend.\n");
    Write("P.dpr", "program P; { p }\nuses A in 'A.pas', B in 'B.pas', Gone in 'Gone.pas';\nbegin\nend.\n");
    Result r = Strip({"--write", "P.dpr"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("Gone.pas (not stripped)"), std::string::npos) << r.Err;
    EXPECT_EQ(Read("A.pas"), "unit A; \ninterface\nimplementation\nend.\n");  // the rest is done
    // The four files are the project source and its three units: P.dpr and A.pas had comments,
    // B.pas has none, Gone.pas does not exist.
    EXPECT_NE(r.Err.find("fernhold strip: 4 files: 2 changed, 1 unchanged, 1 failed\n"), std::string::npos) << r.Err;
    // Without --write: what would change.
    Write("A.pas", "unit A; { a }\ninterface\nimplementation\nend.\n");
    // Only A.pas got its comment back. P.dpr stays stripped from the first run, so it now counts
    // as unchanged together with B.pas: 1 + 2 + 1 = 4.
    r = Strip({"P.dpr"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("fernhold strip: 4 files: 1 would change, 2 unchanged, 1 failed\n"), std::string::npos)
        << r.Err;
}

TEST_F(CliStrip, AUnitThatCannotBeSavedIsNamedAndFailsTheRun) {
    Write("A.pas", "unit A; { a }\ninterface\nimplementation\nend.\n");
    const std::string locked = "unit B; { b }\ninterface\nimplementation\nend.\n";
    // With read permission alone the file can be loaded and stripped, so the failure comes at
    // saving.
    fs::permissions(Write("B.pas", locked), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Write("P.dpr", "program P;\nuses A in 'A.pas', B in 'B.pas';\nbegin\nend.\n");
    Result r = Strip({"--write", "P.dpr"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("B.pas"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out.find("saved B.pas"), std::string::npos) << r.Out;
    EXPECT_EQ(Read("B.pas"), locked);
    EXPECT_EQ(Read("A.pas"), "unit A; \ninterface\nimplementation\nend.\n");  // the rest is saved
    // P.dpr has no comment this time and is the unchanged one; A.pas is changed and B.pas failed.
    EXPECT_NE(r.Err.find("fernhold strip: 3 files: 1 changed, 1 unchanged, 1 failed\n"), std::string::npos) << r.Err;
}

TEST_F(CliStrip, TheExampleGroupKeepsItsFormMarkers) {
    for (const auto& e : fs::recursive_directory_iterator(std::string(FH_SOURCE_DIR) + "/examples")) {
        // Keeps the folder layout of the examples, which the group's project paths depend on. The
        // iterator gives a folder before its contents, so the target folder exists when a file is
        // copied.
        const fs::path to = dir_ / fs::relative(e.path(), std::string(FH_SOURCE_DIR) + "/examples");
        if (e.is_directory())
            fs::create_directories(to);
        else
            fs::copy_file(e.path(), to);
    }
    Result r = Strip({"--write", "Fernhold.bpg"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string dpr = Read("Notepad/Notepad.dpr");
    // A comment in braces after an in clause names the unit's form and must survive, while the
    // ordinary comments checked below must go.
    EXPECT_NE(dpr.find("  Main in 'Main.pas' {MainForm},\r\n  About in 'About.pas' {AboutBox},\r\n"), std::string::npos)
        << dpr;
    EXPECT_EQ(dpr.find("(* Fernhold example"), std::string::npos) << dpr;
    EXPECT_EQ(dpr.find("// shown modally"), std::string::npos) << dpr;
    // The IDE still ties each unit to its form.
    Result open = Run({"open", "--registry", store_, "Fernhold.bpg"});
    ASSERT_EQ(open.Status, 0) << open.Err;
    EXPECT_NE(open.Out.find("About.pas  (form "), std::string::npos) << open.Out;
    EXPECT_NE(open.Out.find("Main.pas  (form "), std::string::npos) << open.Out;
}

TEST_F(CliStrip, CommentsNestAsTheModeSays) {
    const std::string objfpc =
        "unit U;\n{$mode objfpc}{$H+}\ninterface\n{ a { nested } comment }\nimplementation\nend.\n";
    Write("U.pas", objfpc);
    Result r = Strip({"--write", "U.pas"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Read nested, the comment ends at its second closing brace and the whole line empties. The
    // directives look like comments but stay.
    EXPECT_EQ(Read("U.pas"), "unit U;\n{$mode objfpc}{$H+}\ninterface\n\nimplementation\nend.\n");

    // Without a directive, the option says; without either, the file is named and left.
    const std::string plain = "unit V; { v }\ninterface\n{ a { nested } comment }\nimplementation\nend.\n";
    Write("V.pas", plain);
    r = Strip({"--write", "V.pas"});
    // The status is 1 here, where a file that cannot be read or saved gives 2. Even { v }, which
    // reads the same in both ways, is left in place.
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("V.pas:3: '{' inside a comment"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("fernhold strip: 1 file: 0 changed, 0 unchanged, 1 failed\n"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(Read("V.pas"), plain);
    r = Strip({"--mode", "fpc", "--write", "V.pas"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Read("V.pas"), "unit V; \ninterface\n\nimplementation\nend.\n");
    // The fpc run has saved its result, so the text is put back for the next mode.
    Write("V.pas", plain);
    // The mode is accepted in capitals. Delphi's comments do not nest: this one ends at the first
    // closing brace, and " comment }" stays behind as text.
    r = Strip({"--mode", "DELPHI", "--write", "V.pas"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Read("V.pas"), "unit V; \ninterface\n comment }\nimplementation\nend.\n");

    r = Strip({"--mode", "turbo", "V.pas"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("--mode must be a Free Pascal syntax mode"), std::string::npos) << r.Err;
}

TEST_F(CliStrip, BadUsageAndBadInput) {
    Write("U.pas", "unit U; { u }\n");
    Write("notes.txt", "{ x }\n");
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 3 + 1 + 3 = 7 bytes.
    Write("Bin.pas", std::string("{a}\0{b}", 7));
    Write("I.inc", "{ i }\n");
    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{"Missing.pas"}, "Missing.pas"},
        {{"notes.txt"}, "notes.txt is not an Object Pascal source"},
        {{"--write", "Bin.pas"}, "Bin.pas is a binary file"},
        {{"--write", "--check", "U.pas"}, "--check writes nothing"},
        {{"--scope", "file", "."}, "--scope is for a file"},
        {{"--scope", "all", "U.pas"}, "--scope must be file, project or group"},
        {{"--scope", "group", "U.pas"}, "--scope group needs a project group (.bpg)"},
        {{"--scope", "project", "U.pas"}, "--scope project needs a project"},
        {{"--frobnicate", "U.pas"}, "unknown option --frobnicate"},
        {{}, "missing arguments"},
    };
    for (const auto& c : cases) {
        Result r = Strip(c.Args);
        EXPECT_EQ(r.Status, 2) << c.Message;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        // A refused run prints no diff and no saved line; its message goes to the error output
        // alone.
        EXPECT_EQ(r.Out, "") << c.Message;
    }
    EXPECT_EQ(Read("U.pas"), "unit U; { u }\n");
    EXPECT_EQ(Read("Bin.pas"), std::string("{a}\0{b}", 7));
    EXPECT_EQ(Read("I.inc"), "{ i }\n");
}

TEST_F(CliStrip, UnterminatedCommentsAndStringsAreReported) {
    const std::string text = "unit U; { u }\ns := 'open;\nx := 1; (* never closed\nend.\n";
    Write("U.pas", text);
    Result r = Strip({"U.pas"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("U.pas:2: unterminated string"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("U.pas:3: unterminated comment"), std::string::npos) << r.Err;
    // The rest is stripped; the open comment and what follows it stay.
    EXPECT_EQ(r.Out,
              "--- a/U.pas\n+++ b/U.pas\n@@ -1,4 +1,4 @@\n-unit U; { u }\n+unit U; \n s := 'open;\n"
              " x := 1; (* never closed\n end.\n");
    EXPECT_EQ(Read("U.pas"), text);
}

}  // namespace
