// The caller's keys: read from the connection in blocks, only at the wait
// point, into a queue that the key polls take from one key per poll. Keys
// that wait to be read are still seen to have come, so a burst answered at
// the polls' pace, over seconds, does not hold the idle clock back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "runner/connection/Connection.h"

namespace colourpager {

class KeyInput {
public:
    // keyDelayPolls: each key is held back until that many polls in a row
    // have found none (0 for a caller at a keyboard).
    KeyInput(Connection& connection, uint32_t keyDelayPolls);

    // Reads what has arrived, up to the queue's room. Whether keys came since
    // the last look: keys read that were not waiting yet at that look, or
    // more bytes waiting now behind them (a telnet command alone is no key).
    bool ReadAvailable();

    // Looks, without reading, at what waits in the connection: whether more
    // has come since the last look (every read looks too). Those bytes are
    // taken for keys: until they are read, that is all there is to see.
    bool MoreWaiting();

    // What this poll finds: the next key, once it has been held back long
    // enough (a NUL is a key like any other), else nothing.
    std::optional<uint8_t> Poll();

    // Whether the input should be watched: only while no key is queued (keys
    // queued are answered first, at the pace of the polls) and it has not ended.
    bool WantsInput() const { return count_ == 0 && !ended_; }

    // Whether a read could take anything: the queue has room after its last
    // key and the input has not ended. Watching the input without it would
    // wake every wait at once, again and again, with nothing read.
    bool HasRoom() const { return !ended_ && (count_ == 0 || first_ + count_ < QueueCapacity); }

    // Whether input has ended (end of file, hang-up, a read error) and every
    // key read before the end has been taken: the caller is gone.
    bool Exhausted() const { return ended_ && count_ == 0; }

    bool HasQueued() const { return count_ != 0; }

    // One read takes at most this much: a flood is read in blocks, not a byte at a time.
    static constexpr size_t QueueCapacity = 4096;

private:
    Connection& connection_;
    uint32_t keyDelayPolls_;
    uint32_t quietPolls_ = 0; // polls in a row that found no key
    std::array<uint8_t, QueueCapacity> queue_{};
    size_t first_ = 0;       // where the next key to hand out is
    size_t count_ = 0;       // keys queued
    size_t waitingSeen_ = 0; // bytes waiting in the connection at the last look
    bool ended_ = false;
};

} // namespace colourpager
