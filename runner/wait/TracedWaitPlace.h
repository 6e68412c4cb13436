// A wait place that tells the sysop's trace of every wait it passes on: a
// line for each wait that input, a signal or a failure ended, with what it
// watched and for how long; the waits that ended by their time or by room
// on the output (a prompt's frames, a slow caller's pages) only counted, so
// that an hour at a prompt is a line, not thirty-six thousand.
#pragma once

#include "runner/trace/Trace.h"
#include "runner/wait/WaitPlace.h"

namespace colourpager {

class TracedWaitPlace final : public WaitPlace {
public:
    TracedWaitPlace(WaitPlace& place, Trace& trace) : place_(place), trace_(trace) {}

    Clock::time_point Now() override { return place_.Now(); }
    Wake Wait(const WaitRequest& request) override;

private:
    WaitPlace& place_;
    Trace& trace_;
};

} // namespace colourpager
