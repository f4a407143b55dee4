// Where an interactive command reads its lines: a terminal, with line editing and history
// (BSD libedit), or a script or a pipe, whose lines are shown after their prompt as if
// they had been typed, so that the output reads as the session's transcript.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace app {

class TLineInput {
public:
    virtual ~TLineInput() = default;
    // Shows the prompt and reads one line (without its line end); false at the end of input.
    virtual bool ReadLine(const std::string& prompt, std::string& line) = 0;
    // Whether a person types the lines (a terminal).
    virtual bool Interactive() const = 0;
};

// The lines of a stream, each shown on `out` after its prompt.
class TStreamLineInput : public TLineInput {
public:
    TStreamLineInput(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
    bool ReadLine(const std::string& prompt, std::string& line) override;
    bool Interactive() const override { return false; }

private:
    std::istream& in_;
    std::ostream& out_;
};

// The terminal's lines through the line editor; each line that is not blank, and not
// the one before it again, goes into the history of this session.
class TTerminalLineInput : public TLineInput {
public:
    TTerminalLineInput();
    ~TTerminalLineInput() override;
    bool ReadLine(const std::string& prompt, std::string& line) override;
    bool Interactive() const override { return true; }

private:
    std::string last_;
};

// Standard input: the terminal's line editor when both standard input and output are a
// terminal, else its lines as a stream shown on `out`.
std::unique_ptr<TLineInput> StandardInput(std::ostream& out);

}  // namespace app
