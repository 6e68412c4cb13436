/*
 * Moves buffered bytes to the connection, and turns each write's outcome into progress, a wait, a
 * drop or a failure. Flush loops until nothing is pending, with its policy deciding how long to
 * wait. Drop and Fail both empty the buffer, so no unfinished flush leaves bytes for the next one.
 */
#include "runner/output/CallerOutput.h"

#include <cstring>

namespace colourpager {

namespace {

// Writes in a row that take nothing, without the output saying it is full,
// before the output is given up as broken.
constexpr uint32_t MostEmptyWrites = 16;

std::string_view FFAsSpace(uint8_t byte)
{
    return byte == 0xFF ? std::string_view{" "} : std::string_view{};
}

// The connection's own wire form; else, where a 0xFF is to go out as a
// space, that.
WireForm WireFormOf(const Connection& connection, FFByte ffByte)
{
    // The connection's own form wins; ffByte then has no effect.
    if (const WireForm own = connection.DataWireForm())
        return own;
    return ffByte == FFByte::AsSpace ? &FFAsSpace : nullptr;
}

} // namespace

CallerOutput::CallerOutput(Connection& connection, Charset charset, OutputBuffer::MakeRoom makeRoom, FFByte ffByte)
    : connection_(connection),
      buffer_(charset, WireFormOf(connection, ffByte), std::move(makeRoom))
{
}

[[gnu::hot]] FlushPolicy FlushPolicy::AsLongAsItTakes(std::function<bool()> dropsRest, RoomWait waitForRoom)
{
    return {std::nullopt, std::move(dropsRest), std::move(waitForRoom), &Clock::now};
}

FlushPolicy FlushPolicy::Within(Clock::duration grace, RoomWait waitForRoom, ClockReading now)
{
    return {grace, {}, std::move(waitForRoom), std::move(now)};
}

FlushPolicy FlushPolicy::NotAtAll()
{
    // With no grace, Flush finds the end reached before it would call the empty waitForRoom.
    return {Clock::duration::zero(), {}, {}, &Clock::now};
}

[[gnu::hot]] CallerOutput::Flushed CallerOutput::Flush(const FlushPolicy& policy)
{
    std::optional<Clock::time_point> end;
    // The end is set once, so all waits share one grace: of 200 ms, a first wait of 150 leaves 50
    // for the rest.
    if (policy.grace)
        end = policy.now() + *policy.grace;
    while (!buffer_.Pending().empty()) {
        if (ended_ || (policy.dropsRest && policy.dropsRest()))
            return Drop();
        const WriteOutcome outcome = connection_.Write(buffer_.Pending());
        if (outcome.error != 0) {
            if (connection_.MeansCallerGone(outcome.error))
                return Fail(Flushed::CallerGone, {}, policy);
            return Fail(Flushed::Failed, std::strerror(outcome.error), policy);
        }
        if (outcome.written != 0) {
            emptyWrites_ = 0;
            // A write may take only part; the loop offers what remains.
            buffer_.Consume(outcome.written);
            bytesWritten_ += outcome.written;
            continue;
        }
        // A full output neither counts nor resets the count, which carries over between flushes;
        // the sixteenth unexplained empty write fails.
        if (!outcome.full && ++emptyWrites_ >= MostEmptyWrites)
            return Fail(Flushed::Failed, "nothing was taken", policy);
        std::optional<Clock::duration> left;
        if (end) {
            const auto now = policy.now();
            if (now >= *end)
                return Drop();
            left = *end - now;
        }
        if (!policy.waitForRoom(left))
            return Drop();
    }
    return Flushed::All;
}

CallerOutput::Flushed CallerOutput::Drop()
{
    buffer_.Discard();
    return Flushed::Dropped;
}

CallerOutput::Flushed CallerOutput::Fail(Flushed how, std::string problem, const FlushPolicy& policy)
{
    buffer_.Discard();
    // A caller who has gone leaves no problem text, which also clears an earlier one.
    problem_ = problem.empty() ? std::string{} : "writing " + std::string{connection_.OutputName()} + ": " + problem;
    // Only a flush without a grace ends the output for good; later flushes with bytes pending then
    // return Dropped without writing.
    if (!policy.grace)
        ended_ = true;
    return how;
}

} // namespace colourpager
