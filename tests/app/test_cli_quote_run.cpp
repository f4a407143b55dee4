// fernhold quote and fernhold run as a user runs them: the real program, its output and
// exit status; the literals and the run judged by the Free Pascal compiler where it is.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless/modules/Modules.h"
#include "headless/settings/SqliteRegistryStore.h"
#include "platform/Registry.h"
#include "platform/Windows.h"
#include "tests/app/CliFixture.h"

namespace {

namespace fs = std::filesystem;

using clitest::Result;
using clitest::Slurp;

bool HaveFpc() { return std::system("command -v fpc >/dev/null 2>&1") == 0; }

class CliQuoteRun : public clitest::CliTest {
protected:
    // The headless IDE's compiler command, in the store the commands use.
    void SetCompiler(const std::string& command) const {
        headless::TSqliteRegistryStore store(store_);
        vcl::TInstalledRegistryStore installed(store);
        vcl::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(headless::TModuleServices::SettingsKey, true));
        reg.WriteString(headless::TModuleServices::CompilerValue, command);
    }
    // A copy of the example Echo in the test's folder, with these run parameters.
    std::string CopyEcho(const std::string& runParams = "first \"second word\" third") const {
        const fs::path from = fs::path(FH_SOURCE_DIR) / "examples/Echo";
        for (const char* f : {"Echo.dpr", "EchoUtils.pas"}) Write(std::string("Echo/") + f, Slurp(from / f));
        std::string dof = Slurp(from / "Echo.dof");
        size_t at = dof.find("RunParams=");
        dof.replace(at, dof.find("\r\n", at) - at, "RunParams=" + runParams);
        Write("Echo/Echo.dof", dof);
        return (dir_ / "Echo/Echo.dpr").string();
    }
};

TEST_F(CliQuoteRun, QuotePipesLinesThroughWithTheInputsLineBreaks) {
    struct Case {
        const char* Input;
        const char* Output;
    } cases[] = {
        {"abc\nit's\n", "'abc'\n'it''s'\n"},
        {"abc\r\n\r\nx", "'abc'\r\n''\r\n'x'"},
        {"{ } // (* *)\n", "'{ } // (* *)'\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        Result r = Run({"quote"}, c.Input);
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Out, c.Output) << c.Input;
    }
}

TEST_F(CliQuoteRun, QuoteRunsTheMenuCommandOnABlockOfAUnitAndWritesOnlyWithWrite) {
    const std::string text = "unit Main;\r\nconst\r\n  A = abc;\r\nit's\r\nend.\r\n";
    std::string unit = Write("Main.pas", text);
    Write("Main.dfm", "object MainForm: TMainForm\r\nend\r\n");
    const std::string whole = "unit Main;\r\nconst\r\n  A = abc;\r\n'it''s'\r\nend.\r\n";

    Result r = Run({"quote", unit, "--block", "4:1-5:1", "--registry", store_});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, whole);
    EXPECT_EQ(Slurp(unit), text);

    r = Run({"quote", unit, "--block", "3:7-4:10", "--column", "--registry", store_});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "unit Main;\r\nconst\r\n  A = 'abc';\r\nit's  '    '\r\nend.\r\n");

    r = Run({"quote", unit, "--block=4:1-5:1", "--write", "--registry", store_});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(Slurp(unit), whole);
}

TEST_F(CliQuoteRun, QuoteRefusesWhatTheExpertCannotWorkOnAndWritesNothing) {
    const std::string text = "unit Plain;\r\nx\r\nend.\r\n";
    std::string plain = Write("Plain.pas", text);
    std::string binary = Write("Bin.pas", std::string("\0\x01\xff\r\n\x7f", 6));
    Write("Bin.dfm", "object F: TF\r\nend\r\n");
    std::string formed = Write("Formed.pas", "a\r\n   \r\n");
    Write("Formed.dfm", "object F: TF\r\nend\r\n");
    struct Case {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"quote", plain, "--block", "2:1-3:1", "--write"}, "works on a unit with a form (Plain.dfm beside it)"},
        {{"quote", formed, "--block", "2:1-3:1", "--write"}, "a block that holds more than blanks"},
        {{"quote", plain, "--write"}, "needs --block"},
        {{"quote", plain, "--block", "2:1", "--write"}, "--block wants L1:C1-L2:C2"},
        {{"quote", plain, "--block", "3:1-2:1", "--write"}, "ends before it begins"},
        {{"quote", plain, "--block", "2:1-9:1", "--write"}, "has 4 lines"},
        {{"quote", (dir_ / "Missing.pas").string(), "--block", "1:1-1:2"}, "Missing.pas"},
        {{"quote", "--write"}, "need a FILE"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--registry", store_});
        Result r = Run(args);
        EXPECT_EQ(r.Status, 2) << c.Message;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
    EXPECT_EQ(Slurp(plain), text);
    // Bytes that are not Pascal are quoted like any others: a clear outcome, nothing saved.
    Result r = Run({"quote", binary, "--block", "1:1-1:4", "--registry", store_});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, std::string("'\0\x01\xff'\r\n\x7f", 8));
    EXPECT_EQ(Slurp(binary), std::string("\0\x01\xff\r\n\x7f", 6));
}

TEST_F(CliQuoteRun, RunReportsAFailedBuildAndAProgramThatCannotStart) {
    std::string project = CopyEcho();
    SetCompiler("false $(PROJECT)");
    Result r = Run({"run", project, "--registry", store_});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("fernhold run: building " + project + " failed"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");

    SetCompiler("touch $(PROGRAM)");  // a program file that is not executable
    r = Run({"run", project, "--registry", store_});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("fernhold run: cannot start " + (dir_ / "Echo/bin/Echo.exe").string() + ": Permission denied"),
              std::string::npos)
        << r.Err;

    r = Run({"run", (dir_ / "Echo/EchoUtils.pas").string(), "--registry", store_});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("is not a project"), std::string::npos) << r.Err;
}

// A program ended by a signal gives 128 + its number, as a shell does, and says so.
TEST_F(CliQuoteRun, RunNamesTheSignalThatEndedTheProgram) {
    std::string project = CopyEcho();
    const std::string script = Write("crash.sh", "#!/bin/sh\nkill -SEGV $$\n");
    fs::permissions(script, fs::perms::owner_all);
    SetCompiler("cp " + script + " $(PROGRAM)");
    Result r = Run({"run", project, "--registry", store_});
    EXPECT_EQ(r.Status, 128 + 11);
    EXPECT_EQ(r.Err, "fernhold run: " + (dir_ / "Echo/bin/Echo.exe").string() +
                         " was ended by signal 11 (Segmentation fault)\n");
}

// A library or a package has no program of its own: nothing is built or started.
TEST_F(CliQuoteRun, RunRefusesALibraryOrAPackageProject) {
    struct Case {
        const char* File;
        const char* Source;
        const char* Kind;
    } cases[] = {
        {"L/Lib.dpr", "library Lib;\r\n\r\nbegin\r\nend.\r\n", "library"},
        {"P/Pack.dpk", "package Pack;\r\nend.\r\n", "package"},
    };
    for (const Case& c : cases) {
        const std::string project = Write(c.File, c.Source);
        Result r = Run({"run", project, "--registry", store_});
        EXPECT_EQ(r.Status, 2) << c.File;
        EXPECT_EQ(r.Err, "fernhold run: " + project + " is a " + c.Kind + " project: it has no program to start\n");
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(project).parent_path()), fs::directory_iterator()), 1)
            << "nothing is built beside " << c.File;
    }
}

// A library where the program should be (built as Name.exe by an older build) is not
// started: executed, it would die of a segmentation fault (exit status 139).
TEST_F(CliQuoteRun, RunDoesNotStartALibraryThatStandsInForTheProgram) {
    if (!HaveFpc()) GTEST_SKIP() << "fpc is not installed";
    std::string project = CopyEcho();
    Write("L/Lib.dpr",
          "library Lib;\n\nfunction Add(A, B: Integer): Integer; cdecl;\nbegin\n  Result := A + B;\nend;\n\n"
          "exports Add;\n\nbegin\nend.\n");
    fs::create_directories(dir_ / "Echo/bin");
    const std::string program = (dir_ / "Echo/bin/Echo.exe").string();
    const std::string compile =
        "cd '" + (dir_ / "L").string() + "' && fpc -Mdelphi '-o" + program + "' Lib.dpr >fpc.log 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0) << Slurp(dir_ / "L/fpc.log");
    SetCompiler("true $(PROJECT)");  // the build keeps the file as it is
    Result r = Run({"run", project, "--registry", store_});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "fernhold run: cannot start " + program + ": it is a library, not a program\n");
    EXPECT_EQ(r.Out, "");
}

// The compiler decides what to compile again: a changed include file, of a unit or of
// the project source, is in the program that runs next, whatever its file time says.
TEST_F(CliQuoteRun, RunCompilesAgainWhatAnIncludeFileChanged) {
    if (!HaveFpc()) GTEST_SKIP() << "fpc is not installed";
    const std::string project =
        Write("Inc/Greet.dpr",
              "program Greet;\r\n\r\n{$APPTYPE CONSOLE}\r\n\r\nuses\r\n  Words in 'Words.pas';\r\n\r\n"
              "begin\r\n  WriteLn(Greeting);\r\n  {$I tail.inc}\r\nend.\r\n");
    Write("Inc/Words.pas",
          "unit Words;\r\n\r\ninterface\r\n\r\nfunction Greeting: string;\r\n\r\nimplementation\r\n\r\n"
          "function Greeting: string;\r\nbegin\r\n  Result := {$I texts\\greeting.inc};\r\nend;\r\n\r\nend.\r\n");
    Write("Inc/texts/greeting.inc", "'hello'");
    Write("Inc/tail.inc", "WriteLn('tail one');");
    Result r = Run({"run", project, "--registry", store_});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "hello\ntail one\n");

    // Changed files with times before the build's: a make by file times alone misses them.
    const auto past = fs::last_write_time(dir_ / "Inc/Greet.exe") - std::chrono::hours(1);
    struct Step {
        const char* File;
        const char* Text;
        const char* Out;
    } steps[] = {
        {"Inc/texts/greeting.inc", "'goodbye'", "goodbye\ntail one\n"},
        {"Inc/tail.inc", "WriteLn('tail two');", "goodbye\ntail two\n"},
    };
    int n = 0;
    for (const Step& s : steps) {
        Write(s.File, s.Text);
        fs::last_write_time(dir_ / s.File, past - std::chrono::minutes(++n));
        r = Run({"run", project, "--registry", store_});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Out, s.Out) << s.File;
    }
}

TEST_F(CliQuoteRun, RunBuildsEchoWithFpcAndItGetsExactlyTheRunParams) {
    if (!HaveFpc()) GTEST_SKIP() << "fpc is not installed";
    // Quotes group words, "" is an empty argument; no shell expands $HOME or *.
    std::string project = CopyEcho("first \"second word\" third \"\" 'single' $HOME *");
    Result r = Run({"run", project, "--registry", store_});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "Parameters: 7\n[1] first\n[2] second word\n[3] third\n[4] \n[5] 'single'\n[6] $HOME\n[7] *\n");
    EXPECT_TRUE(fs::exists(dir_ / "Echo/bin/Echo.exe")) << "built into the project's output folder";

    // A changed source is built again, and the program's exit status is passed on.
    std::string source = Slurp(dir_ / "Echo/Echo.dpr");
    size_t at = source.find("ExitCode := 0");
    ASSERT_NE(at, std::string::npos);
    Write("Echo/Echo.dpr", source.replace(at, 13, "ExitCode := 7"));
    r = Run({"run", project, "--registry", store_});
    EXPECT_EQ(r.Status, 7) << r.Err;
    EXPECT_EQ(r.Out.substr(0, 14), "Parameters: 7\n");
}

// "RunParams" reach the program as the arguments a Free Pascal program on Windows finds
// in ParamStr (its runtime's reading of the command line, rtl/win/syswin.inc), where the
// C runtime's rules would give others: backslashes before quotes, doubled quotes,
// control characters. Echo, built by fpc, prints what it received.
TEST_F(CliQuoteRun, RunParamsReachTheProgramAsItsRuntimeReadsThem) {
    if (!HaveFpc()) GTEST_SKIP() << "fpc is not installed";
    using Args = std::vector<std::string>;
    struct Case {
        std::string Params;
        Args ParamStr;
    } cases[] = {
        {R"(first "second word" third)", {"first", "second word", "third"}},
        {R"(a\"b c" d)", {R"(a\b c)", "d"}},
        {R"("C:\My Dir\" next)", {R"(C:\My Dir\)", "next"}},
        {R"(trailing\ \\double\\)", {R"(trailing\)", R"(\\double\\)"}},
        {R"("say ""hi""" now)", {"say hi", "now"}},
        {R"(a""b "" """")", {"ab", "", ""}},
        {R"("a"b"c d")", {"abc d"}},
        {R"(x ")", {"x", ""}},
        {R"("unterminated quote)", {"unterminated quote"}},
        {"tab\there \"in\ttab\"", {"tab", "here", "in\ttab"}},
        {"one\x01two \"three\x01four\"", {"one", "two", "three\x01four"}},
        {"cr\rsplits", {"cr", "splits"}},
        {"'single' $HOME * ;|& `x`", {"'single'", "$HOME", "*", ";|&", "`x`"}},
        {"\xe4\xf6 \xc3\xa9", {"\xe4\xf6", "\xc3\xa9"}},
        {"   ", {}},
    };
    std::string project = CopyEcho();
    Result r = Run({"run", project, "--registry", store_});  // built once with fpc
    ASSERT_EQ(r.Status, 0) << r.Err;
    SetCompiler("true $(PROJECT)");
    for (const Case& c : cases) {
        EXPECT_EQ(win::SplitCommandLine(c.Params), c.ParamStr) << c.Params;
        CopyEcho(c.Params);
        r = Run({"run", project, "--registry", store_});
        ASSERT_EQ(r.Status, 0) << r.Err;
        std::string expected = "Parameters: " + std::to_string(c.ParamStr.size()) + "\n";
        for (size_t i = 0; i < c.ParamStr.size(); ++i)
            expected.append("[").append(std::to_string(i + 1)).append("] ").append(c.ParamStr[i]).append("\n");
        EXPECT_EQ(r.Out, expected) << c.Params;
    }
}

// The literals of a text, one WriteLn each in a program, print the text's lines again.
TEST_F(CliQuoteRun, LiteralsCompiledByFpcPrintTheInputLinesByteForByte) {
    if (!HaveFpc()) GTEST_SKIP() << "fpc is not installed";
    const std::string input = Slurp(fs::path(FH_TEST_DATA) / "quote/lines.txt");
    ASSERT_FALSE(input.empty());
    for (const char* lineBreak : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineBreak[0] == '\r' ? "CR LF" : "LF");
        std::string text;
        for (char c : input) text += c == '\n' ? std::string(lineBreak) : std::string(1, c);
        Result r = Run({"quote"}, text);
        ASSERT_EQ(r.Status, 0) << r.Err;
        std::string program = "program Lines;\n{$H+}\nbegin\n";
        std::istringstream literals(r.Out);
        int count = 0;
        for (std::string line; std::getline(literals, line); ++count) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            program += "  WriteLn(" + line + ");\n";
        }
        EXPECT_EQ(count, 17);
        program += "end.\n";
        Write("Lines.pas", program);
        ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && fpc -Mdelphi Lines.pas >fpc.log 2>&1").c_str()), 0)
            << Slurp(dir_ / "fpc.log");
        ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && ./Lines >out.txt").c_str()), 0);
        EXPECT_EQ(Slurp(dir_ / "out.txt"), input);  // WriteLn ends each line with LF here
    }
}

}  // namespace
