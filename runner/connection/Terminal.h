// The caller's terminal as the session finds it: raw mode on standard input
// while the session runs, and the window size of standard output.
#pragma once

#include <optional>
#include <termios.h>

namespace colourpager {

// Holds standard input in raw mode (no echo, no line editing, no signal
// keys, Enter arriving as 13) from construction until Restore or
// destruction; does nothing when standard input is not a terminal.
class RawMode {
public:
    explicit RawMode(int descriptor);
    ~RawMode();
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

    // Puts back the mode found at construction; later calls do nothing.
    void Restore();

private:
    int descriptor_;
    std::optional<termios> saved_; // the mode to put back, while it is owed
};

bool IsTerminal(int descriptor);

// The rows of the terminal on the descriptor, if it is one that knows its size.
std::optional<int> TerminalRows(int descriptor);

} // namespace colourpager
