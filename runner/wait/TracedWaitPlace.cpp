/*
 * Passes each wait to the wrapped place, then has the trace either count it or write a line worded
 * by the two helpers. The caller gets the wake unchanged.
 */
#include "runner/wait/TracedWaitPlace.h"

#include <cerrno>
#include <cstring>

namespace colourpager {

namespace {

std::string_view Watched(const WaitRequest& request)
{
    if (request.input != -1 && request.output != -1)
        return "input and room on the output";
    if (request.input != -1)
        return "input";
    if (request.output != -1)
        return "room on the output";
    return "a signal or the time";
}

std::string_view EndedBy(Wake wake)
{
    switch (wake) {
    case Wake::Input:
        return "ended by input";
    case Wake::Output:
        return "ended by room on the output";
    // Plural, since the trace puts a number in front: "36000 ended by their time".
    case Wake::Timeout:
        return "ended by their time";
    case Wake::Signal:
        return "ended by a signal";
    case Wake::Failed:
        return "failed";
    }
    return "";
}

} // namespace

Wake TracedWaitPlace::Wait(const WaitRequest& request)
{
    const Clock::time_point start = place_.Now();
    const Wake wake = place_.Wait(request);
    // Counted waits return before their length is measured; the next line the trace writes puts
    // their counts out ahead of itself.
    if (wake == Wake::Timeout || wake == Wake::Output) {
        trace_.Count("wait", EndedBy(wake));
        return wake;
    }
    // Kept before the clock reading and the trace's write, either of which may change errno.
    const int error = errno;
    const Clock::duration waited = place_.Now() - start;
    if (wake == Wake::Failed)
        trace_.Line("wait", "for ", Watched(request), ": failed after ", waited, ": ", std::strerror(error));
    else if (request.timeout)
        trace_.Line("wait", "for ", Watched(request), ", up to ", *request.timeout, ": ", EndedBy(wake), " after ",
                    waited);
    else
        trace_.Line("wait", "for ", Watched(request), ": ", EndedBy(wake), " after ", waited);
    // The session reads why a wait failed from errno.
    errno = error;
    return wake;
}

} // namespace colourpager
