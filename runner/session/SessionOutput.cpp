// The session's way out: what the module sent, written to the caller
// without ever blocking, and what a failed write means.
#include "runner/session/Session.h"

#include <algorithm>
#include <cstring>

#include "runner/signals/Signals.h"

namespace colourpager {

namespace {

// Writes in a row that take nothing, without the output saying it is full,
// before the output is given up as broken.
constexpr uint32_t MostEmptyWrites = 16;

} // namespace

void Session::FlushOutput()
{
    while (!output_.Pending().empty()) {
        if (callerGone_ || outputFailed_ || (finishing_ && StopSignal() != 0)) {
            output_.Discard();
            return;
        }
        const WriteOutcome outcome = connection_->Write(output_.Pending());
        if (outcome.error != 0) {
            OutputFailed(outcome.error);
            continue;
        }
        if (outcome.written != 0) {
            emptyWrites_ = 0;
            output_.Consume(outcome.written);
            continue;
        }
        if (!outcome.full && ++emptyWrites_ >= MostEmptyWrites) {
            problems_.push_back("writing " + std::string{connection_->OutputName()} + ": nothing was taken");
            outputFailed_ = true;
            if (!finishing_)
                Leave(ExitFileProblem);
            continue;
        }
        Wait({.input = -1, .output = connection_->OutputDescriptor(), .timeout = std::nullopt});
        // A session that is ending does not wait past a time limit.
        if (finishing_ && NearestDeadline() && Clock::now() >= *NearestDeadline())
            output_.Discard();
    }
}

void Session::FlushWithin(Clock::duration grace)
{
    const auto end = Clock::now() + grace;
    while (!output_.Pending().empty()) {
        const WriteOutcome outcome = connection_->Write(output_.Pending());
        if (outcome.error != 0 || (outcome.written == 0 && !outcome.full))
            break;
        if (outcome.written != 0) {
            output_.Consume(outcome.written);
            continue;
        }
        const auto now = Clock::now();
        if (now >= end || StopSignal() != 0)
            break;
        WaitFor({.input = -1, .output = connection_->OutputDescriptor(), .timeout = end - now});
    }
    output_.Discard();
}

void Session::OutputFailed(int error)
{
    output_.Discard();
    if (connection_->MeansCallerGone(error)) {
        callerGone_ = true;
        if (!finishing_)
            Leave(ExitNormal);
        return;
    }
    problems_.push_back("writing " + std::string{connection_->OutputName()} + ": " + std::strerror(error));
    outputFailed_ = true;
    if (!finishing_)
        Leave(ExitFileProblem);
}

void Session::SendProtocolBytes()
{
    if (const std::string protocol = connection_->TakeProtocolBytes(); !protocol.empty()) {
        output_.SendRaw(protocol);
        FlushOutput();
    }
}

} // namespace colourpager
