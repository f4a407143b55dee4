// Starting a program without a shell and collecting what it writes.
#pragma once

#include <string>
#include <vector>

namespace headless {

struct TProcessResult {
    bool Started = false;  // false: the program could not be started (Output says why)
    int ExitCode = -1;     // the exit status; -1 when it ended by a signal
    std::string Output;    // its standard output and standard error, interleaved
};

// Runs argv[0] (looked up in PATH when it has no "/") with the arguments, in the current
// folder, with the IDE's environment, and waits for it to end.
TProcessResult RunProcess(const std::vector<std::string>& argv);

}  // namespace headless
