/*
 * Reads command lines from a stream, echoing each after its prompt, or through libedit's readline
 * with a history; the stream is used unless standard input and output are both terminals.
 */
#include "app/LineInput.h"

#include <editline/readline.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace app {

bool TStreamLineInput::ReadLine(const std::string& prompt, std::string& line) {
    out_ << prompt << std::flush;
    if (!std::getline(in_, line)) {
        out_ << "\n";
        return false;
    }
    // getline drops only the \n, so a script with CRLF line ends would otherwise hand on "quit\r".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out_ << line << "\n";
    return true;
}

TTerminalLineInput::TTerminalLineInput() {
    using_history();
    // The program's own name keys the user's editline settings (~/.editrc: "fernhold:...").
    rl_readline_name = const_cast<char*>("fernhold");
}

// The library keeps its history per process, not per object, so it is emptied here.
TTerminalLineInput::~TTerminalLineInput() { clear_history(); }

bool TTerminalLineInput::ReadLine(const std::string& prompt, std::string& line) {
    char* read = readline(prompt.c_str());
    if (!read) {
        std::cout << "\n";
        return false;
    }
    line = read;
    // readline returns a malloc'ed buffer that the caller owns.
    std::free(read);
    if (line.find_first_not_of(" \t") != std::string::npos && line != last_) {
        add_history(line.c_str());
        last_ = line;
    }
    return true;
}

std::unique_ptr<TLineInput> StandardInput(std::ostream& out) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return std::make_unique<TTerminalLineInput>();
    return std::make_unique<TStreamLineInput>(std::cin, out);
}

}  // namespace app
