/*
 * Runs a child program with its output and error streams joined in one pipe, drains that pipe to
 * its end, then reaps the child and decodes its wait status. Failures before the child exists come
 * back as a result with Started false and the reason in Output.
 */
#include "headless/projects/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace headless {

TProcessResult RunProcess(const std::vector<std::string>& argv) {
    TProcessResult result;
    if (argv.empty() || argv[0].empty()) {
        result.Output = "No program to start";
        return result;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        result.Output = std::string("Cannot make a pipe: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these actions in this order, so both duplicates of the write end exist
    // before the original is closed.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end has to go, or read() below would never see end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        result.Output = "Cannot start " + argv[0] + ": " + std::strerror(rc);
        return result;
    }
    result.Started = true;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) {
            result.Output.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    close(fds[0]);
    // Waiting comes after draining, because a child blocked on a full pipe would never exit.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace headless
