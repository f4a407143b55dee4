// What the command-line suites share: the real fernhold program run in a folder of the
// test's own, without a shell, its output and exit status read back.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Starts the built program as a child process, ties its standard streams to files in a folder made
// for the running test, waits for it to end and hands back its status and output as a Result.
// SetUp prepares that folder and the path of the settings store before the test body, and TearDown
// deletes the folder with all it holds. Run passes environ on, so a variable set with setenv
// before the call reaches the child.
extern char** environ;

namespace clitest {

namespace fs = std::filesystem;

struct Result {
    int Status;  // the exit status; -1 when the program did not exit normally
    std::string Out;
    std::string Err;
};

inline std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, the test name the tests
        // of one process; remove_all clears what a crashed process with the same id may have left.
        dir_ = fs::temp_directory_path() / ("fh_cli_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        store_ = (dir_ / "registry.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs fernhold with these arguments in the test's folder, standard input from `input`.
    Result Run(const std::vector<std::string>& args, const std::string& input = "") const {
        const fs::path in = dir_ / ".stdin", out = dir_ / ".stdout", err = dir_ / ".stderr";
        std::ofstream(in, std::ios::binary) << input;
        std::string program = std::string(FH_BIN_DIR) + "/fernhold";
        std::vector<char*> argv{program.data()};
        std::vector<std::string> copies(args);
        // argv points into these copies, which are writable as posix_spawn's char* needs, and must
        // stay alive and unchanged until that call.
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        pid_t pid = 0;
        int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return {-1, "", "cannot start " + program};
        int raw = 0;
        // The output files are read after the child has ended; before that they could be
        // incomplete.
        waitpid(pid, &raw, 0);
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
    }

    std::string Write(const std::string& name, const std::string& bytes) const {
        fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string Read(const std::string& name) const { return Slurp(dir_ / name); }

    fs::path dir_;
    std::string store_;
};

}  // namespace clitest
