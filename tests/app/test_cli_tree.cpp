// fernhold strip over a generated tree of 10,000 units, as on a terminal: every file is
// read once (the kernel's inotify counts the opens of every file of the tree while the
// run goes on), the progress shows on the terminal (a pseudo-terminal is standard
// error), and the run ends with its summary.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/app/CliFixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class CliTree : public clitest::CliTest {};

TEST_F(CliTree, TenThousandFilesAreEachReadOnceWithProgressOnATerminal) {
    constexpr int kFiles = 10000, kPerFolder = 100;
    const fs::path tree = dir_ / "tree";
    for (int i = 0; i < kFiles; ++i) {
        const fs::path folder = tree / std::string("d").append(std::to_string(i / kPerFolder));
        if (i % kPerFolder == 0) fs::create_directories(folder);
        std::ofstream(folder / std::string("U").append(std::to_string(i)).append(".pas"), std::ios::binary)
            << "unit U" << i << "; { u }\ninterface\nimplementation\nend.\n";
    }
    // Every folder watched for the files opened in it.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    std::map<int, std::string> folders;
    for (const auto& e : fs::directory_iterator(tree)) {
        const int wd = inotify_add_watch(watch, e.path().c_str(), IN_OPEN);
        ASSERT_GE(wd, 0) << e.path();
        folders[wd] = e.path().filename().string();
    }
    std::map<std::string, int> opens;
    bool overflow = false;
    auto drain = [&] {
        alignas(inotify_event) char buf[1 << 16];
        for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                auto* ev = reinterpret_cast<inotify_event*>(p);
                overflow = overflow || (ev->mask & IN_Q_OVERFLOW);
                if (ev->len && !(ev->mask & IN_ISDIR)) ++opens[folders[ev->wd] + "/" + ev->name];
                p += sizeof(inotify_event) + ev->len;
            }
    };

    // Standard error a terminal, standard output thrown away.
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string program = std::string(FH_BIN_DIR) + "/fernhold";
    std::vector<std::string> args{program, "strip", "--registry", store_, tree.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, master);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(slave);
    std::string terminal;
    for (;;) {
        drain();  // as it goes: the kernel's queue of events is not endless
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) break;
            continue;
        }
        char buf[4096];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) {  // the child closed the terminal: it has ended
            waitpid(pid, nullptr, 0);
            break;
        }
        terminal.append(buf, static_cast<size_t>(n));
    }
    drain();
    close(master);
    close(watch);

    ASSERT_FALSE(overflow) << "inotify's queue overflowed";
    EXPECT_EQ(opens.size(), static_cast<size_t>(kFiles));
    size_t twice = 0;
    for (const auto& [file, count] : opens)
        if (count != 1 && ++twice < 5) ADD_FAILURE() << file << " was opened " << count << " times";
    EXPECT_EQ(twice, 0u);
    // The progress line names the file in work and the count, over and over in one line.
    EXPECT_NE(terminal.find("\r\x1b[K[5000/10000] " + tree.string() + "/d"), std::string::npos)
        << terminal.substr(0, 400);
    EXPECT_NE(terminal.find("fernhold strip: 10000 files: 10000 would change, 0 unchanged, 0 failed"),
              std::string::npos)
        << terminal.substr(terminal.size() > 400 ? terminal.size() - 400 : 0);
}

}  // namespace
