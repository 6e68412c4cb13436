/*
 * Supplies two places to wait at and the loop that waits at either. Both use the steady clock and
 * WaitFor; only the one outside a session deals with the signals' notes.
 */
#include "runner/wait/WaitPlace.h"

#include "runner/signals/Signals.h"

namespace colourpager {

namespace {

class SystemPlace final : public WaitPlace {
public:
    [[gnu::hot]] Clock::time_point Now() override { return Clock::now(); }
    [[gnu::hot]] Wake Wait(const WaitRequest& request) override { return WaitFor(request); }
};

class OutsidePlace final : public WaitPlace {
public:
    Clock::time_point Now() override { return Clock::now(); }
    Wake Wait(const WaitRequest& request) override
    {
        const Wake wake = WaitFor(request);
        if (TakeSuspendRequest())
            SuspendProcess();
        // After the suspension, which returns with the continuation noted: a note left here would
        // end the next WaitFor at once.
        TakeContinuation();
        TakeWindowChange();
        return wake;
    }
};

} // namespace

WaitPlace& SystemWaitPlace()
{
    static SystemPlace place;
    return place;
}

WaitPlace& OutsideSessionPlace()
{
    static OutsidePlace place;
    return place;
}

Wake WaitUntil(WaitPlace& place, int input, int output, std::optional<Clock::time_point> end)
{
    for (;;) {
        if (StopSignal() != 0)
            return Wake::Signal;
        std::optional<Clock::duration> left;
        if (end) {
            // Worked out each round: with 5 s to go and a window change after 2 s, the next wait
            // gets 3 s.
            left = *end - place.Now();
            if (*left <= Clock::duration::zero())
                return Wake::Timeout;
        }
        const Wake wake = place.Wait({.input = input, .output = output, .timeout = left});
        // A timeout goes round too: the look at the end decides, as WaitFor may cut a very long
        // wait short.
        if (wake != Wake::Signal && wake != Wake::Timeout)
            return wake;
    }
}

Wake WaitOutsideSession(int input, int output, std::optional<Clock::time_point> end)
{
    return WaitUntil(OutsideSessionPlace(), input, output, end);
}

} // namespace colourpager
