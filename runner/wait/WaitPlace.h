// Where a session reads the time and waits: the system's clock and the one
// wait point, or, in a test, a script of what comes when on a clock of the
// test's own. The code a session calls that waits (the log, the closing
// line's grace) is lent the session's place; outside a session, it waits at
// the place of the process alone.
#pragma once

#include <optional>

#include "runner/wait/WaitPoint.h"

namespace colourpager {

class WaitPlace {
public:
    virtual ~WaitPlace() = default;
    virtual Clock::time_point Now() = 0;
    // One wait, as WaitFor's. What a wait that ended for a signal leaves
    // to do is the place's to say (below).
    virtual Wake Wait(const WaitRequest& request) = 0;
};

// The steady clock and WaitFor, the signals' notes left as they are: a
// session waits here and acts on them on its own path.
WaitPlace& SystemWaitPlace();

// The steady clock and WaitFor, for a wait of the program's own before its
// session starts or after it has handed the terminal back: once a wait has
// ended, a suspension has stopped the process (there is no terminal to hand
// back) and a continuation or a window change has needed nothing done, so
// only a stop's note is left to look at.
WaitPlace& OutsideSessionPlace();

// Waits at the place for the input or room asked for (each when not -1)
// until the end (none: for as long as it takes), on through every wait that
// ends early: Signal means a stop signal only, and Timeout that the end has
// passed. The place must leave no note but a stop's after a wait (the
// session's as it lends it, or the one outside a session), or this spins.
Wake WaitUntil(WaitPlace& place, int input, int output, std::optional<Clock::time_point> end);

// WaitUntil at the place outside a session.
Wake WaitOutsideSession(int input, int output, std::optional<Clock::time_point> end);

} // namespace colourpager
