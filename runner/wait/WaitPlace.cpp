/*
 * Hands out one shared, stateless object, built on first use, that forwards to the steady clock
 * and WaitFor.
 */
#include "runner/wait/WaitPlace.h"

namespace colourpager {

namespace {

class SystemPlace final : public WaitPlace {
public:
    Clock::time_point Now() override { return Clock::now(); }
    Wake Wait(const WaitRequest& request) override { return WaitFor(request); }
};

} // namespace

WaitPlace& SystemWaitPlace()
{
    static SystemPlace place;
    return place;
}

} // namespace colourpager
