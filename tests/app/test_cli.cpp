// The fernhold command line as a user runs it: the real program, its output and exit status.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/CliFixture.h"

namespace {

namespace fs = std::filesystem;
using clitest::Result;

// Runs the program's menu, config, open, help and version commands as separate processes and
// compares status, standard output and standard error with fixed text. Tests that need stored
// settings write them with config set in one run and look at their effect in another, so what
// links the runs is the store file named by --registry. Status 0 stands for success, 1 for a
// setting that does not exist, and 2 for bad usage or input that cannot be used.
class Cli : public clitest::CliTest {};

TEST_F(Cli, MenuShowsTheFernholdMenuBetweenDatabaseAndTools) {
    Result r = Run({"menu", "--registry", store_});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::vector<std::string> tops;
    std::istringstream lines(r.Out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != ' ') tops.push_back(line.substr(0, line.find("  [")));
    EXPECT_EQ(tops, (std::vector<std::string>{"File", "Edit", "Search", "View", "Project", "Run", "Component",
                                              "Database", "Fernhold", "Tools", "Help"}));
    // With nothing open, the experts that need a file or a project are disabled.
    EXPECT_NE(r.Out.find("Fernhold  [FernholdMenu]\n"
                         "  QuotedStr Expert  [QuotedStrActionMenuItem]  (disabled)\n"
                         "  Prefix Expert  [PrefixActionMenuItem]  (disabled)\n"
                         "  Run Without Debugging  [RunNoDebugActionMenuItem]  (disabled)\n"
                         "  Comment Striper  [CommentActionMenuItem]\n"
                         "  -  [FHSeparator]\n"
                         "  Configuration...  [FHCONFIGMenuItem]\n"
                         "  Help...  [FHHELP]\n"
                         "    Contents...  [FHCONTENTSMenuItem]\n"
                         "    HomePage  [FHHOMEPAGEMenuItem]\n"
                         "    -  [FHSeparator2]\n"
                         "    About...  [FHABOUTMenuItem]\n"),
              std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("  Undo  [EditUndoItem]  Ctrl+Z\n"), std::string::npos);
}

TEST_F(Cli, MenuShowsStoredShortcutsAndSwitchedOffExperts) {
    ASSERT_EQ(Run({"config", "set", "ProbeOne", "ShortCut", "Ctrl+Alt+N", "--registry", store_}).Status, 0);
    ASSERT_EQ(Run({"config", "set", "ProbeTwo", "Active", "0", "--registry", store_}).Status, 0);
    Result r = Run({"menu", "--registry", store_, "--addin", std::string(FH_BIN_DIR) + "/libfernhold_testkit.so"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("  Probe One  [ProbeOneActionMenuItem]  Ctrl+Alt+N\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("  Probe Two  [ProbeTwoActionMenuItem]  (hidden)\n"), std::string::npos) << r.Out;
}

TEST_F(Cli, AddInThatFailsToStartIsReportedWithItsMessage) {
    // The child inherits the variable; it is removed right after the run and before the checks, so
    // that tests following in this process do not see it.
    setenv("FH_TESTKIT_FAIL", "load", 1);
    Result r = Run({"menu", "--registry", store_, "--addin", std::string(FH_BIN_DIR) + "/libfernhold_testkit.so"});
    unsetenv("FH_TESTKIT_FAIL");
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("probe settings unreadable"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("did not start"), std::string::npos) << r.Err;
}

TEST_F(Cli, ConfigSetGetListAndShortcutText) {
    EXPECT_EQ(Run({"config", "set", "QuotedStrExpert", "ShortCut", "Alt+A", "--registry", store_}).Status, 0);
    EXPECT_EQ(Run({"config", "set", "QuotedStrExpert", "Active", "0", "--registry", store_}).Status, 0);
    Result get = Run({"config", "get", "QuotedStrExpert", "ShortCut", "--registry", store_});
    EXPECT_EQ(get.Status, 0);
    // A shortcut is stored as one number, the modifiers above the key code: Alt is 32768 and A is
    // 65, together 32833.
    EXPECT_EQ(get.Out, "32833\n");
    Result list = Run({"config", "list", "QuotedStrExpert", "--registry", store_});
    EXPECT_EQ(list.Out, "[QuotedStrExpert]\nActive=0\nShortCut=32833  (Alt+A)\n");
    Result missing = Run({"config", "get", "QuotedStrExpert", "Nothing", "--registry", store_});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_TRUE(missing.Out.empty());
}

TEST_F(Cli, ConfigExportImportMovesSettingsBetweenStores) {
    ASSERT_EQ(Run({"config", "set", "PrefixExpert", "ShortCut", "Ctrl+Alt+P", "--registry", store_}).Status, 0);
    std::string file = (dir_ / "settings.reg").string();
    ASSERT_EQ(Run({"config", "export", file, "--registry", store_}).Status, 0);
    std::ifstream in(file, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // rfind from position 0 can match at the start alone, which makes this a prefix test; what
    // follows the header is left open.
    EXPECT_EQ(text.rfind("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\5.0\\Fernhold]\r\n", 0), 0u)
        << text;

    std::string other = (dir_ / "other.db").string();
    // The dash takes the file from standard input, and other.db is new, so the value read back
    // below can come from this import alone.
    ASSERT_EQ(Run({"config", "import", "-", "--registry", other}, text).Status, 0);
    // Ctrl 16384, Alt 32768 and P 80 add up to 49232.
    EXPECT_EQ(Run({"config", "get", "PrefixExpert", "ShortCut", "--registry", other}).Out, "49232\n");
}

TEST_F(Cli, BadUsageAndBadInputExitWithStatusTwo) {
    std::string bad = (dir_ / "bad.reg").string();
    // The header, the blank line and the key are well formed; the misspelt type is on the fourth
    // line, the number the message has to give.
    std::ofstream(bad) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\x]\n\"a\"=dwor:1\n";
    struct Case {
        std::vector<std::string> Args;
        std::string Says;
    };
    for (const Case& c : std::vector<Case>{
             {{}, "Usage: fernhold"},
             {{"frobnicate"}, "unknown command 'frobnicate'"},
             {{"menu", "--nope"}, "unknown option --nope"},
             {{"menu", "--registry"}, "option --registry needs a value"},
             {{"config", "get", "OnlySection", "--registry", store_}, "missing arguments"},
             {{"config", "set", "X", "ShortCut", "Ctrl+Nothing", "--registry", store_}, "is not a shortcut"},
             {{"config", "import", bad, "--registry", store_}, "Line 4:"},
             {{"menu", "--registry", store_, "--addin", "/nonexistent/libnothing.so"}, "Cannot load the add-in"},
         }) {
        Result r = Run(c.Args);
        EXPECT_EQ(r.Status, 2) << c.Says;
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    }
    // The failed import changed nothing.
    EXPECT_EQ(Run({"config", "export", "--registry", store_}).Out, "REGEDIT4\r\n\r\n");
}

TEST_F(Cli, OpenNamesWhatItCouldNotOpenAndExitsWithStatusTwo) {
    // The test damages and deletes these files, so it works on copies. copy_file takes no folders,
    // so the example must hold plain files.
    for (const auto& e : fs::directory_iterator(std::string(FH_SOURCE_DIR) + "/examples/Notepad"))
        fs::copy_file(e.path(), dir_ / e.path().filename());
    const std::string project = (dir_ / "Notepad.dpr").string(), about = (dir_ / "About.pas").string();
    Result r = Run({"open", "--registry", store_, project});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find(about + "  (form " + (dir_ / "About.dfm").string() + ")\n"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Err, "");

    const std::string form = (dir_ / "About.dfm").string();
    std::ofstream(form, std::ios::binary) << "\x01\x02 this is no form\n";
    // A damaged form is reported whether the unit is opened through its project or by itself, with
    // a note on standard output besides the error.
    for (const std::string& path : {project, about}) {
        r = Run({"open", "--registry", store_, path});
        EXPECT_EQ(r.Status, 2) << path;
        EXPECT_NE(r.Out.find("(form file unreadable)"), std::string::npos) << r.Out;
        EXPECT_EQ(r.Err.rfind("fernhold open: " + form, 0), 0u) << r.Err;
    }
    // From here the whole error text is compared: the unit can still be read, so the message says
    // who expects the missing form.
    fs::remove(form);
    r = Run({"open", "--registry", store_, project});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "fernhold open: " + about + ": its project names a form, but " + form + " is missing\n");
    // With the unit gone too, that is the one complaint; the missing form is not reported as well.
    fs::remove(about);
    r = Run({"open", "--registry", store_, project});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "fernhold open: " + about + " cannot be opened\n");
}

TEST_F(Cli, HelpAndVersion) {
    for (const char* command : {"menu", "config"}) {
        Result r = Run({command, "--help"});
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Out.rfind(std::string("Usage: fernhold ") + command, 0), 0u) << r.Out;
    }
    Result version = Run({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out.rfind("fernhold ", 0), 0u);
}

}  // namespace
