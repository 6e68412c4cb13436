// The caller's terminal as the session finds it: raw mode on the input
// terminal while the session runs, and the window size.
#pragma once

#include <optional>
#include <termios.h>

namespace colourpager {

// What the terminal's signal keys (Ctrl-C, Ctrl-\, Ctrl-Z) do in raw mode.
enum class SignalKeys {
    Keep,   // a local user: they interrupt, quit and suspend as usual
    AsKeys, // a door's caller: they are keys like any other
};

// Holds a terminal in raw mode (no echo, no line editing, Enter arriving as
// 13) from construction until Restore or destruction; does nothing when the
// descriptor is not a terminal. A fault that ends the process puts the mode
// back too (see ArmTerminalRescue).
class RawMode {
public:
    RawMode(int descriptor, SignalKeys signalKeys);
    ~RawMode();
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

    // Hands the terminal back for a while (the process is about to stop).
    void Suspend();

    // Takes raw mode again after a suspension, from the mode the terminal has
    // now (the shell may have changed it meanwhile), but only while the
    // process is in the terminal's foreground: in the background the shell
    // owns the terminal, and the next resumption in the foreground takes it.
    // After a stop that gave no chance to hand the terminal back (SIGSTOP),
    // the raw mode held before is put in again.
    void Resume();

    // Puts back the mode found at construction; later calls do nothing.
    void Restore();

private:
    // Saves the terminal's mode and switches to raw; false when it cannot.
    bool Take();

    int descriptor_;
    SignalKeys signalKeys_;
    bool isTerminal_;
    bool finished_ = false;
    std::optional<termios> saved_; // the mode to put back, while raw mode is on
    termios raw_{};                // the raw mode taken, while raw mode is on
};

bool IsTerminal(int descriptor);

// Whether the descriptor is the slave side of a pseudo-terminal: whatever
// reads its output is a process on the master side, not a line.
bool IsPseudoTerminalSlave(int descriptor);

// The rows of the terminal on the descriptor, if it is one that knows its size.
std::optional<int> TerminalRows(int descriptor);

// Its columns, likewise.
std::optional<int> TerminalColumns(int descriptor);

} // namespace colourpager
