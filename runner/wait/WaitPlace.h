// Where a session reads the time and waits: the system's clock and the one
// wait point, or, in a test, a script of what comes when on a clock of the
// test's own.
#pragma once

#include "runner/wait/WaitPoint.h"

namespace colourpager {

class WaitPlace {
public:
    virtual ~WaitPlace() = default;
    virtual Clock::time_point Now() = 0;
    virtual Wake Wait(const WaitRequest& request) = 0;
};

// The steady clock and WaitFor.
WaitPlace& SystemWaitPlace();

} // namespace colourpager
