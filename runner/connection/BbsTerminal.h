// A door's caller on a pseudo-terminal: the terminal a BBS opened for a
// stdio door, whose master side the BBS reads and bridges to the caller.
// Whether a caller is on one is decided here and nowhere else, and two
// things follow from it:
// - Its size is the BBS's, not the caller's: the BBS sized it, and may have
//   sized it wrongly (one BBS makes every one 80 by 25). So the caller's
//   terminal is asked its rows all the same, and its answer goes before
//   that size, for the rows and the columns (the session's ScreenLength).
// - The BBS may stop reading the master the moment it sees the door exit,
//   and nothing on the door's side tells whether it has read: the door
//   stays a moment after its last write (Delivery's PseudoTerminalGrace).
// A terminal emulator reading a local run's pseudo-terminal is the
// caller's own, and so is its size; a door on pipes or a socket has none.
#pragma once

#include "runner/connection/TerminalMode.h"

namespace colourpager {

// Whether a door's output is its BBS's pseudo-terminal. door: the run is a
// door (a BBS started it); output: the caller's output.
inline bool IsBbsPseudoTerminal(bool door, int output)
{
    return door && IsPseudoTerminalSlave(output);
}

} // namespace colourpager
