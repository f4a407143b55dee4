// The command line's saves: a form and its unit both or neither, and two commands saving
// the same project at once lose nothing that either reports saved.
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

using clitest::Result;
namespace fs = std::filesystem;

// Runs the strip and prefix commands on a copy of the Notepad example and compares what they
// report as saved with what the files hold afterwards. One test makes a unit read-only and expects
// its form to stay unchanged as well; the other starts both commands on the same folder before
// waiting for either. Start and Wait work as a pair: the tag given to both names the output files,
// and each process started is collected by its Wait. The commands share the project but not the
// settings store, so they can meet only in the project's files.
class CliSaves : public clitest::CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        CopyNotepad();
    }
    // Overwriting matters because the round test calls this again in a folder that SetUp has
    // already filled: copy_file would otherwise throw on the first file that exists, and a round
    // would start from the results of the last.
    void CopyNotepad() const {
        for (const auto& e : fs::directory_iterator(std::string(FH_SOURCE_DIR) + "/examples/Notepad"))
            fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
        Write("t.pre", "; the test's table\r\nTButton=btn\r\nTMemo=mem\r\n");
    }
    std::vector<std::string> Prefix() const {
        return {"prefix", "--registry", store_, "--table", "t.pre", "--yes", "--write", "Notepad.dpr"};
    }
    // Its own settings store: the two commands run at once.
    std::vector<std::string> Strip() const {
        return {"strip", "--registry", (dir_ / "strip.db").string(), "--write", "Notepad.dpr"};
    }

    // Starts fernhold without waiting: its output goes to files named after `tag`.
    pid_t Start(const std::vector<std::string>& args, const std::string& tag) const {
        const fs::path out = dir_ / ("." + tag + ".out"), err = dir_ / ("." + tag + ".err");
        std::string program = std::string(FH_BIN_DIR) + "/fernhold";
        // argv needs writable char pointers, so the arguments are copied first. The pointers lead
        // into these strings, which must neither move nor go away before posix_spawn returns.
        std::vector<std::string> copies(args);
        std::vector<char*> argv{program.data()};
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // File actions run in the child in the order they were added: the output files are opened
        // first, then the folder changes, which lets relative names such as t.pre and Notepad.dpr
        // be found.
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        pid_t pid = -1;
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    Result Wait(pid_t pid, const std::string& tag) const {
        int raw = 0;
        waitpid(pid, &raw, 0);
        // A program ended by a signal gives -1, which fails the tests, since they accept 0 or 2
        // only.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read("." + tag + ".out"), Read("." + tag + ".err")};
    }
};

TEST_F(CliSaves, AUnitThatCannotBeSavedLeavesItsFormAsItWasAndFailsTheRun) {
    const std::string form = Read("Main.dfm"), unit = Read("Main.pas");
    ASSERT_EQ(chmod((dir_ / "Main.pas").c_str(), 0444), 0);
    Result r = Run(Prefix());
    EXPECT_EQ(r.Status, 2) << r.Out;
    EXPECT_NE(r.Err.find("Cannot write file " + (dir_ / "Main.pas").string() + ": "), std::string::npos) << r.Err;
    EXPECT_EQ(Read("Main.dfm"), form);
    EXPECT_EQ(Read("Main.pas"), unit);
    // The text stops before the extension, so it would match a report of either Main.pas or
    // Main.dfm.
    EXPECT_EQ(r.Out.find("saved Main"), std::string::npos) << r.Out;
}

// What each command's save puts in a file; a file reported saved must still show it when
// both are done, whichever saved first (the other refuses the files changed under it).
TEST_F(CliSaves, StripAndPrefixRunTogetherLoseNothingTheyReportSaved) {
    const std::map<std::string, std::string> stripped{{"Main.pas", "{ Public declarations }"},
                                                      {"About.pas", "{ Private declarations }"}};
    // The new names follow from t.pre: TMemo=mem turns Memo1 into memMemo1, and TButton=btn turns
    // Button1 into btnButton1.
    const std::map<std::string, std::string> prefixed{{"Main.pas", "memMemo1: TMemo;"},
                                                      {"Main.dfm", "object memMemo1: TMemo"},
                                                      {"About.pas", "btnButton1: TButton;"},
                                                      {"About.dfm", "object btnButton1: TButton"}};
    int refusals = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CopyNotepad();
        pid_t strip = Start(Strip(), "strip"), prefix = Start(Prefix(), "prefix");
        Result s = Wait(strip, "strip"), p = Wait(prefix, "prefix");
        for (const auto& [file, gone] : stripped)
            if (s.Out.find("saved " + file + "\n") != std::string::npos) {
                EXPECT_EQ(Read(file).find(gone), std::string::npos) << file << " lost its stripping";
            }
        for (const auto& [file, there] : prefixed)
            if (p.Out.find("saved " + file + "\n") != std::string::npos) {
                EXPECT_NE(Read(file).find(there), std::string::npos) << file << " lost its renames";
            }
        // A run that did not save every file it changed says so.
        for (const Result* r : {&s, &p})
            if (r->Status != 0) {
                EXPECT_EQ(r->Status, 2);
                EXPECT_NE(r->Err.find("has been modified outside the IDE"), std::string::npos) << r->Err;
                ++refusals;
            }
        // The checks above depend on a "saved" line. Status 0 claims success without one, so the
        // result is checked here again.
        if (s.Status == 0) {
            EXPECT_EQ(Read("Main.pas").find("{ Public declarations }"), std::string::npos);
        }
        if (p.Status == 0) {
            EXPECT_NE(Read("Main.pas").find("memMemo1: TMemo;"), std::string::npos);
        }
    }
    // Whether the commands collide depends on timing, so the count is recorded and not asserted.
    RecordProperty("refusals", refusals);
}

}  // namespace
