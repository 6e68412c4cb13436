#include "runner/output/CallerOutput.h"

#include <cstring>

namespace colourpager {

namespace {

// Writes in a row that take nothing, without the output saying it is full,
// before the output is given up as broken.
constexpr uint32_t MostEmptyWrites = 16;

} // namespace

CallerOutput::CallerOutput(Connection& connection, Charset charset, OutputBuffer::MakeRoom makeRoom)
    : connection_(connection),
      buffer_(charset, connection.DataWireForm(), std::move(makeRoom))
{
}

CallerOutput::Flushed CallerOutput::Flush(const std::function<bool()>& dropsRest,
                                          const std::function<bool()>& waitForRoom)
{
    while (!buffer_.Pending().empty()) {
        if (ended_ || dropsRest()) {
            buffer_.Discard();
            return Flushed::Dropped;
        }
        const WriteOutcome outcome = connection_.Write(buffer_.Pending());
        if (outcome.error != 0) {
            if (connection_.MeansCallerGone(outcome.error))
                return Fail(Flushed::CallerGone, {});
            return Fail(Flushed::Failed, std::strerror(outcome.error));
        }
        if (outcome.written != 0) {
            emptyWrites_ = 0;
            buffer_.Consume(outcome.written);
            bytesWritten_ += outcome.written;
            continue;
        }
        if (!outcome.full && ++emptyWrites_ >= MostEmptyWrites)
            return Fail(Flushed::Failed, "nothing was taken");
        if (!waitForRoom()) {
            buffer_.Discard();
            return Flushed::Dropped;
        }
    }
    return Flushed::All;
}

CallerOutput::Flushed CallerOutput::Fail(Flushed how, std::string problem)
{
    buffer_.Discard();
    ended_ = true;
    problem_ = problem.empty() ? std::string{} : "writing " + std::string{connection_.OutputName()} + ": " + problem;
    return how;
}

void CallerOutput::FlushWithin(Clock::duration grace, const std::function<bool()>& stopWanted)
{
    const auto end = Clock::now() + grace;
    while (!ended_ && !buffer_.Pending().empty()) {
        const WriteOutcome outcome = connection_.Write(buffer_.Pending());
        if (outcome.error != 0 || (outcome.written == 0 && !outcome.full))
            break;
        if (outcome.written != 0) {
            buffer_.Consume(outcome.written);
            bytesWritten_ += outcome.written;
            continue;
        }
        const auto now = Clock::now();
        if (now >= end || stopWanted())
            break;
        WaitFor({.input = -1, .output = connection_.OutputDescriptor(), .timeout = end - now});
    }
    buffer_.Discard();
}

} // namespace colourpager
