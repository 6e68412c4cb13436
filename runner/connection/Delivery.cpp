#include "runner/connection/Delivery.h"

#include "runner/signals/Signals.h"

namespace colourpager {

namespace {

// Whether the wait must end now: a stop, or a suspension the process's end
// answers sooner. A new window size or a continuation needs nothing done.
bool EndsTheWait()
{
    const bool suspend = TakeSuspendRequest();
    TakeContinuation();
    TakeWindowChange();
    return StopSignal() != 0 || suspend;
}

} // namespace

void LingerUntil(Clock::time_point end)
{
    for (;;) {
        if (EndsTheWait())
            return;
        const Clock::duration left = end - Clock::now();
        if (left <= Clock::duration::zero())
            return;
        if (WaitFor({.input = -1, .output = -1, .timeout = left}) == Wake::Failed)
            return;
    }
}

} // namespace colourpager
