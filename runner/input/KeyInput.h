// The caller's keys: standard input read, only in waits, into a small queue
// that the key polls take from.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

namespace colourpager {

class KeyInput {
public:
    // keyDelayPolls: each key is held back until that many polls in a row
    // have found none (0 for a caller at a keyboard).
    KeyInput(int descriptor, uint32_t keyDelayPolls);

    // Waits up to the timeout (0: only looks) for input or a followed signal
    // and reads what arrived. A stop signal that came before the wait ends it
    // at once: the signals are blocked from the look at StopSignal until the
    // wait lets them in, so none slips in between to be noticed a wait late.
    void Wait(std::chrono::nanoseconds timeout);

    // What this poll finds: the next key, once it has been held back long
    // enough, else 0.
    uint8_t Poll();

    // Whether input has ended (end of file, hang-up, a read error) and every
    // key read before the end has been taken: the caller is gone.
    bool Exhausted() const { return ended_ && queue_.empty(); }

    // Whether keys are read and waiting to be handed out.
    bool HasQueued() const { return !queue_.empty(); }

private:
    static constexpr size_t QueueCapacity = 256;

    void ReadAvailable();

    int descriptor_;
    uint32_t keyDelayPolls_;
    uint32_t quietPolls_ = 0; // polls in a row that found no key
    std::deque<uint8_t> queue_;
    bool ended_ = false;
};

} // namespace colourpager
