/*
 * Turns the two limits into moments on the session's clock: Nearest gives the earlier one and
 * PassedAt tells which has been reached.
 */
#include "runner/pace/Deadlines.h"

namespace colourpager {

// A limit that is too long is dropped: the idle timeout becomes 0, the time left stays empty.
Deadlines::Deadlines(std::optional<std::chrono::seconds> timeLeft, std::chrono::seconds idleTimeout,
                     Clock::time_point start)
    : idleTimeout_(KeptTimeLimit(idleTimeout).value_or(std::chrono::seconds{0})),
      lastKeysAt_(start)
{
    if (timeLeft)
        if (const auto kept = KeptTimeLimit(*timeLeft))
            timeRunsOut_ = start + *kept;
}

[[gnu::hot]] std::optional<Clock::time_point> Deadlines::Nearest() const
{
    std::optional<Clock::time_point> nearest = timeRunsOut_;
    if (idleTimeout_ > Clock::duration::zero()) {
        const auto idleEnd = lastKeysAt_ + idleTimeout_;
        if (!nearest || idleEnd < *nearest)
            nearest = idleEnd;
    }
    return nearest;
}

[[gnu::hot]] Deadlines::Passed Deadlines::PassedAt(Clock::time_point now) const
{
    // Equality counts, so a wait that ends exactly at Nearest's moment finds its limit passed.
    if (timeRunsOut_ && now >= *timeRunsOut_)
        return Passed::TimeLeft;
    if (idleTimeout_ > Clock::duration::zero() && now >= lastKeysAt_ + idleTimeout_)
        return Passed::Idle;
    return Passed::None;
}

} // namespace colourpager
