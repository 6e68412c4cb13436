#include "runner/pace/PaceClock.h"

#include <algorithm>

namespace colourpager {

PaceClock::PaceClock(Duration perPoll, Duration slice) : perPoll_(perPoll), slice_(slice)
{
}

void PaceClock::CountPoll()
{
    owed_ += perPoll_;
}

bool PaceClock::WaitDue() const
{
    return perPoll_ > Duration::zero() && owed_ >= slice_;
}

PaceClock::Duration PaceClock::Owed() const
{
    return owed_;
}

PaceClock::Duration PaceClock::MinimumWait() const
{
    return std::max(owed_ - slice_, Duration::zero());
}

void PaceClock::Pay(Duration elapsed, Duration aheadOfPolls)
{
    owed_ = std::max(owed_ - elapsed, -(slice_ + aheadOfPolls));
}

} // namespace colourpager
