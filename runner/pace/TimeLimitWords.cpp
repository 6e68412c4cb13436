/*
 * Picks both texts by a single test for the idle limit; any other value, None included, falls
 * through to the time-up words, so None must be ruled out before the call.
 */
#include "runner/pace/TimeLimitWords.h"

namespace colourpager {

TimeLimitWords WordsFor(Deadlines::Passed passed, std::chrono::seconds idleTimeout)
{
    if (passed == Deadlines::Passed::Idle) {
        const std::string seconds = std::to_string(idleTimeout.count());
        return {.toCaller = "No key for " + seconds + " seconds: the session ends. Goodbye!",
                .toSysop = "session ended: no key from the caller for " + seconds + " seconds"};
    }
    return {.toCaller = "Your time is up. Goodbye!", .toSysop = "session ended: the caller's time ran out"};
}

} // namespace colourpager
