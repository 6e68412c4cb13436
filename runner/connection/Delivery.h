// What a door does at its very end so that its last bytes reach the caller.
// The process's end closes the caller's output, and what is on the far side
// may lose what was still under way then: a BBS bridging a door's
// pseudo-terminal may stop reading the master the moment it sees the door
// exit, and a TCP connection closed with keys still unread is reset, its
// unsent queue thrown away.
#pragma once

#include <chrono>

#include "runner/wait/WaitPlace.h"

namespace colourpager {

// How long a door on a pseudo-terminal stays after its last write. Nothing
// on the slave's side tells whether the master has read: the slave's output
// queue always reads empty, a drain returns at once, and there is room to
// write long before the reader has caught up. So the door gives the BBS this
// long to take the last bytes. Against a bridge that stops at the door's
// exit (bench/pty_exit_bridge.py), on a loaded machine, the longest stay that
// still lost bytes was 25 ms, against a bridge that copies in rounds 20 ms
// apart; against one that copies as the bytes come, 10 ms when it ran at a
// lower priority than the load, and none at the same. This is four times the
// worst, and still too short for a caller to notice.
inline constexpr std::chrono::milliseconds PseudoTerminalGrace{100};

// How long a connection of the door's own may take to have its last bytes
// acknowledged; a caller who has stopped reading holds the end up no longer.
inline constexpr std::chrono::seconds OwnConnectionGrace{1};

// The waits below are the session's as it ends, at its place and on its
// clock. They look at the signals' notes themselves, so the place must leave
// them as they are (SystemWaitPlace does): a stop signal ends a wait at
// once, and so does a request to suspend, since the process is about to end
// sooner than a stop would be over; a continuation or a window change needs
// nothing done any more, with the terminal about to be handed back for good.

// Waits until the moment given.
void LingerUntil(Clock::time_point end, WaitPlace& place = SystemWaitPlace());

// Ends the sending on a TCP connection the door opened itself and waits,
// until the moment given, for the peer to acknowledge all of it, the end
// included. Keys that come meanwhile are read and dropped, so the connection
// is not reset for them. A stop signal, the peer's reset or an error ends the
// wait at once. Whether everything sent was acknowledged.
bool DeliverOnOwnConnection(int socket, Clock::time_point end, WaitPlace& place = SystemWaitPlace());

} // namespace colourpager
