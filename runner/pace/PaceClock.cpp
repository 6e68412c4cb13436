/*
 * Keeps one signed balance, owed_: counted polls raise it and Pay lowers it; below zero it is
 * credit that later polls use up before a wait falls due.
 */
#include "runner/pace/PaceClock.h"

#include <algorithm>

namespace colourpager {

PaceClock::PaceClock(Duration perPoll, Duration slice) : perPoll_(perPoll), slice_(slice)
{
}

[[gnu::hot]] void PaceClock::CountPoll()
{
    owed_ += perPoll_;
}

[[gnu::hot]] bool PaceClock::WaitDue() const
{
    return perPoll_ > Duration::zero() && owed_ >= slice_;
}

[[gnu::hot]] uint64_t PaceClock::PollsBeforeWaitDue() const
{
    if (perPoll_ <= Duration::zero())
        return UINT64_MAX;
    // Returning here also keeps the subtraction below from going negative before its unsigned
    // cast. With a 10 ns slice, 5 ns polls and nothing owed, 9 / 5 gives 1, as a second poll would
    // reach the slice exactly.
    if (owed_ + perPoll_ >= slice_)
        return 0;
    // The polls k that leave owed + k x perPoll short of a slice.
    return static_cast<uint64_t>((slice_ - owed_ - Duration{1}) / perPoll_);
}

[[gnu::hot]] PaceClock::Duration PaceClock::Owed() const
{
    return owed_;
}

[[gnu::hot]] PaceClock::Duration PaceClock::MinimumWait() const
{
    return std::max(owed_ - slice_, Duration::zero());
}

[[gnu::hot]] void PaceClock::Pay(Duration elapsed, Duration aheadOfPolls)
{
    owed_ = std::max(owed_ - elapsed, -(slice_ + aheadOfPolls));
}

} // namespace colourpager
