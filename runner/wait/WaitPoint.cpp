#include "runner/wait/WaitPoint.h"

#include <cerrno>
#include <limits>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>

#include "runner/signals/Signals.h"

namespace colourpager {

namespace {

timespec AsTimespec(Clock::duration length)
{
    if (length < Clock::duration::zero())
        length = Clock::duration::zero();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
    // Where time_t has 32 bits (armhf) it holds some 68 years, less than the
    // longest time limit: a longer wait waits that long, and its deadline is
    // still ahead when it ends.
    if constexpr (sizeof(time_t) < sizeof(seconds.count())) {
        if (seconds.count() > std::numeric_limits<time_t>::max())
            return timespec{std::numeric_limits<time_t>::max(), 0};
    }
    const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(length - seconds);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(rest.count())};
}

} // namespace

void AllowWaitTimeLeeway()
{
    // A kernel that refuses keeps its own leeway: nothing is lost.
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(std::chrono::nanoseconds{WaitTimeLeeway}.count()), 0, 0, 0);
}

[[gnu::hot]] Wake WaitFor(const WaitRequest& request)
{
    // Blocked until ppoll lets them in: one that comes after this look is
    // held, and ends the wait as it begins.
    if (SignalNoted())
        return Wake::Signal;
    pollfd watched[2] = {{request.input, POLLIN, 0}, {request.output, POLLOUT, 0}};
    timespec length{};
    if (request.timeout)
        length = AsTimespec(*request.timeout);
    const int ready = ::ppoll(watched, 2, request.timeout ? &length : nullptr, &WaitMask());
    if (ready < 0)
        return errno == EINTR ? Wake::Signal : Wake::Failed;
    if (ready == 0)
        return Wake::Timeout;
    if (watched[0].revents != 0)
        return Wake::Input;
    return Wake::Output;
}

void SuspendProcess()
{
    const SuspensionByDefault suspension;
    // No time is waited for: the stop let in stops the process inside the
    // wait and the continuation's note ends it; a stop the system drops (the
    // process group is orphaned, with no shell to continue it) ends it at once.
    const timespec none{};
    ::ppoll(nullptr, 0, &none, &WaitMask());
}

} // namespace colourpager
