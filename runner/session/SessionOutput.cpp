// The session's way out: what the module sent, written to the caller
// without ever blocking, and what a failed write means.
#include "runner/session/Session.h"

#include "runner/signals/Signals.h"

namespace colourpager {

// Waits for room as long as it takes: a stop ends the wait (through the
// session's wait point) or, once the session has ended, drops what is left;
// so does a time limit that passes while it ends. A caller gone or a failed
// write ends the session.
[[gnu::hot]] void Session::FlushOutput()
{
    const auto stopWhileEnding = [this] { return end_ && StopSignal() != 0; };
    const auto waitForRoom = [this](std::optional<Clock::duration> left) {
        if (Wait({.input = -1, .output = connection_->OutputDescriptor(), .timeout = left}) == Wake::Failed)
            return false;
        return !(end_ && NearestDeadline() && waits_.Now() >= *NearestDeadline());
    };
    switch (output_.Flush(FlushPolicy::AsLongAsItTakes(stopWhileEnding, waitForRoom))) {
    case CallerOutput::Flushed::All:
    case CallerOutput::Flushed::Dropped:
        return;
    case CallerOutput::Flushed::CallerGone:
        LoseCaller(SessionEnd::HungUp());
        return;
    case CallerOutput::Flushed::Failed:
        notices_.Problem(output_.Problem());
        LoseCaller(SessionEnd::Failure(output_.Problem(), ExitFileProblem, false));
        return;
    }
}

// The grace is counted on the session's clock and waited at its place; a
// stop drops the rest.
void Session::FlushWithin(Clock::duration grace)
{
    output_.Flush(FlushPolicy::Within(
        grace,
        [this](std::optional<Clock::duration> left) {
            if (StopSignal() != 0)
                return false;
            const Wake wake = lentPlace_.Wait(
                {.input = -1, .output = connection_->OutputDescriptor(), .timeout = left});
            return wake != Wake::Failed && StopSignal() == 0;
        },
        [this] { return waits_.Now(); }));
}

void Session::SendProtocolBytes()
{
    if (const std::string protocol = connection_->TakeProtocolBytes(); !protocol.empty()) {
        output_.SendRaw(protocol);
        FlushOutput();
    }
}

} // namespace colourpager
