// What the caller gets last: the terminal put back in its usual colour at
// the start of a line of its own, a prompt left on the bottom row erased
// first, and the line that says why a time limit ended the session; and how
// long those bytes may wait for room.
#pragma once

#include <chrono>
#include <string>

#include "runner/session/SessionEnd.h"

namespace colourpager {

// How long the line telling the caller why the session ends may wait for room.
inline constexpr std::chrono::seconds ClosingLineGrace{1};

// What the closing bytes are chosen from.
struct ClosingFacts {
    bool door = false;             // a BBS's caller, who goes back to its menu
    bool outputIsTerminal = false; // the output is a terminal someone sits at
    bool ansi = false;             // the caller takes ANSI
    bool promptShowing = false;    // a prompt of the module's is on the bottom row
    bool stopped = false;          // a stop signal ends the run
};

// How the closing bytes go out.
enum class ClosingWait {
    None,            // a stop cuts them short: only what goes at once
    Grace,           // a time limit's line: for ClosingLineGrace at the most
    AsLongAsItTakes, // everything else: the caller is there to take them
};

struct ClosingBytes {
    std::string bytes; // empty: nothing goes out
    ClosingWait wait = ClosingWait::AsLongAsItTakes;
};

// A door's caller goes back to the BBS, a local user to the shell: either
// way the terminal is left in its usual colour at the start of a line. A
// caller without ANSI never gets an escape sequence, and output that no one
// reads as a terminal (a local run into a file) gets nothing; nor does a
// caller gone.
ClosingBytes ChooseClosingBytes(const ClosingFacts& facts, const SessionEnd& end);

} // namespace colourpager
