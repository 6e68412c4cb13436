// The way out to the caller as a whole: the module's bytes buffered under the
// output rules, written to the connection without ever blocking, and what a
// failed write means. How to wait for room, and when to give up on what is
// left, is the session's to say.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runner/connection/Connection.h"
#include "runner/output/Charset.h"
#include "runner/output/OutputBuffer.h"
#include "runner/wait/WaitPoint.h"

namespace colourpager {

// How a flush meets an output that takes nothing for now: it waits for room
// as long as it takes, within a grace, or not at all.
struct FlushPolicy {
    // Waits for room for at most the time given (none: as long as it
    // takes); false drops the rest.
    using RoomWait = std::function<bool(std::optional<Clock::duration> left)>;
    // The clock a grace is counted on: the one the waits for room wait on.
    using ClockReading = std::function<Clock::time_point()>;

    // dropsRest is asked before every write whether the rest is to be
    // dropped instead. A write that fails ends the output: nothing more is
    // written.
    static FlushPolicy AsLongAsItTakes(std::function<bool()> dropsRest, RoomWait waitForRoom);

    // What the output takes within the grace; the rest is dropped. A write
    // that fails drops the rest only, and the next flush meets the failure
    // again and names it: a bounded flush is made while the terminal is
    // handed back or the session ends, where no one acts on a failure.
    static FlushPolicy Within(Clock::duration grace, RoomWait waitForRoom, ClockReading now = &Clock::now);

    // What the output takes at once, as Within a grace of nothing.
    static FlushPolicy NotAtAll();

    std::optional<Clock::duration> grace; // none: as long as it takes
    std::function<bool()> dropsRest;      // empty: never
    RoomWait waitForRoom;                 // not called when the grace is nothing
    ClockReading now = &Clock::now;       // for the grace
};

class CallerOutput {
public:
    // How a flush ended.
    enum class Flushed {
        All,        // everything pending was written
        Dropped,    // the rest was dropped, as the session asked (or the output ended before)
        CallerGone, // a write failed because the caller has gone
        Failed,     // a write failed for another reason: Problem() says which
    };

    // makeRoom: called when the buffer is full, to write it out (or end the session).
    // ffByte: what a 0xFF the connection sends as itself becomes.
    CallerOutput(Connection& connection, Charset charset, OutputBuffer::MakeRoom makeRoom,
                 FFByte ffByte = FFByte::AsIs);

    void Send(std::string_view moduleBytes) { buffer_.Send(moduleBytes); }
    void SendByte(uint8_t byte) { buffer_.SendByte(byte); }
    void EndModuleBytes() { buffer_.EndModuleBytes(); }
    void SendHostByte(uint8_t byte) { buffer_.SendHostByte(byte); }
    void SendRaw(std::string_view terminalBytes) { buffer_.SendRaw(terminalBytes); }
    void UseCharset(Charset charset) { buffer_.UseCharset(charset); }
    Charset CharsetInUse() const { return buffer_.CharsetInUse(); }
    uint64_t ModuleOutputMark() const { return buffer_.ModuleOutputMark(); }
    bool HasPending() const { return !buffer_.Pending().empty(); }

    // The bytes the connection has taken so far, as they went on the wire.
    uint64_t BytesWritten() const { return bytesWritten_; }

    // Writes out everything pending, waiting for room as the policy says.
    // Once a write has failed (in a flush that waits as long as it takes),
    // nothing more is written.
    Flushed Flush(const FlushPolicy& policy);

    // Drops what is waiting: the session is ending and the rest is not to go out.
    void Discard() { buffer_.Discard(); }

    // Why the last flush Failed, as a message names it.
    const std::string& Problem() const { return problem_; }

private:
    Flushed Drop();
    Flushed Fail(Flushed how, std::string problem, const FlushPolicy& policy);

    Connection& connection_;
    OutputBuffer buffer_;
    uint32_t emptyWrites_ = 0; // writes in a row that took nothing without saying why
    uint64_t bytesWritten_ = 0;
    bool ended_ = false; // a write failed: nothing more goes out
    std::string problem_;
};

} // namespace colourpager
