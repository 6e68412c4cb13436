// The caller's keys: read from the connection in blocks, only at the wait
// point, into a queue that the key polls take from one key per poll. Keys
// of a burst read as the queue empties count from when the burst was seen
// waiting, so a burst answered at the polls' pace, over seconds, does not
// hold the idle clock back. Only keys count: bytes waiting unread may be the
// connection's protocol (a telnet keepalive) or a terminal's reply, so they
// count for nothing until a read has told. The terminal's replies are taken
// out on the way in, whatever the connection: they answer the host's
// questions and are no keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "runner/connection/Connection.h"
#include "runner/input/ReplyFilter.h"
#include "runner/trace/Trace.h"
#include "runner/wait/WaitPoint.h"

namespace colourpager {

class KeyInput {
public:
    // keyDelayPolls: each key is held back until that many polls in a row
    // have found none (0 for a caller at a keyboard).
    // replies: what takes the terminal's replies out (none: every byte is a key).
    // now: the clock that tells when a reply's held beginning goes on as keys.
    // trace: where each read is told (how many keys and of what kind), when
    // the run is traced.
    KeyInput(
        Connection& connection, uint32_t keyDelayPolls, ReplyFilter* replies = nullptr,
        std::function<Clock::time_point()> now = [] { return Clock::now(); }, Trace* trace = nullptr);

    // Reads what has arrived, up to the queue's room. When the newest keys
    // read had come, at the latest, if the read took any: now for bytes not
    // seen waiting before, else the moment of the look that saw them waiting
    // (a telnet command or a terminal's reply alone is no key).
    std::optional<Clock::time_point> ReadAvailable();

    // Looks, without reading, at what waits in the connection: whether more
    // has come since the last look (every read looks too), noting the
    // moment for the read that takes it.
    bool MoreWaiting();

    // What this poll finds: the next key, once it has been held back long
    // enough (a NUL is a key like any other), else nothing.
    std::optional<uint8_t> Poll();

    // So many polls at once that found no key and nothing held.
    void CountEmptyPolls(uint32_t polls)
    {
        quietPolls_ = polls > UINT32_MAX - quietPolls_ ? UINT32_MAX : quietPolls_ + polls;
    }

    // When bytes that may begin a reply, held back for the rest of it, go
    // on as keys if nothing completes them: a wait for keys ends by then.
    std::optional<Clock::time_point> HeldUntil() const
    {
        return replies_ == nullptr ? std::nullopt : replies_->HeldUntil();
    }

    // Queues the held bytes as keys once their time has come.
    void ReleaseHeldWhenDue();

    // Whether the input should be watched: only while no key is queued (keys
    // queued are answered first, at the pace of the polls) and it has not ended.
    bool WantsInput() const { return count_ == 0 && !ended_; }

    // Whether a read could take anything: the queue has room after its last
    // key and the input has not ended. Watching the input without it would
    // wake every wait at once, again and again, with nothing read.
    bool HasRoom() const { return !ended_ && (count_ == 0 || first_ + count_ + Held() < QueueCapacity); }

    // Whether input has ended (end of file, hang-up, a read error) and every
    // key read before the end has been taken: the caller is gone.
    bool Exhausted() const { return ended_ && count_ == 0; }

    bool HasQueued() const { return count_ != 0; }

    // Forgets the keys queued. Bytes held back as a reply's beginning stay:
    // the rest of the reply may still come.
    void DropQueued() { first_ = count_ = 0; }

    // One read takes at most this much: a flood is read in blocks, not a byte at a time.
    static constexpr size_t QueueCapacity = 4096;

private:
    size_t Held() const { return replies_ == nullptr ? 0 : replies_->Held(); }

    // Queues the held bytes as keys; how many.
    size_t ReleaseHeld();

    Connection& connection_;
    uint32_t keyDelayPolls_;
    ReplyFilter* replies_;
    std::function<Clock::time_point()> now_;
    Trace* trace_;
    uint32_t quietPolls_ = 0; // polls in a row that found no key
    std::array<uint8_t, QueueCapacity> queue_{};
    std::array<uint8_t, QueueCapacity> read_{}; // what one read brought, replies and all
    size_t first_ = 0;                          // where the next key to hand out is
    size_t count_ = 0;                          // keys queued
    size_t waitingSeen_ = 0;                    // bytes waiting in the connection at the last look
    Clock::time_point waitingSeenAt_{};         // the last look that saw more waiting
    bool ended_ = false;
};

} // namespace colourpager
