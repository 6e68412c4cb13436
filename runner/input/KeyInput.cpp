#include "runner/input/KeyInput.h"

#include <algorithm>

namespace colourpager {

KeyInput::KeyInput(Connection& connection, uint32_t keyDelayPolls, std::function<Clock::time_point()> now)
    : connection_(connection),
      keyDelayPolls_(keyDelayPolls),
      now_(std::move(now))
{
}

bool KeyInput::ReadAvailable()
{
    if (!HasRoom())
        return false;
    // The prompts' waits read only into an empty queue (WantsInput), so it
    // starts afresh at its beginning; the other waits fill the free space
    // after the last key.
    if (count_ == 0)
        first_ = 0;
    // Bytes held back as a report's beginning go in front of what comes.
    const size_t end = first_ + count_;
    const size_t held = reports_.Held();
    const ReadResult read = connection_.Read(queue_.data() + end + held, QueueCapacity - end - held);
    size_t keys = 0;
    if (read.keys != 0) {
        reports_.PutHeldBack(queue_.data() + end);
        keys = reports_.Filter(queue_.data() + end, held + read.keys, now_());
    }
    if (read.outcome == ReadOutcome::Ended) {
        // Nothing more can complete a report's beginning.
        ended_ = true;
        keys += reports_.ReleaseHeld(queue_.data() + end + keys);
    }
    count_ += keys;
    // A read takes the oldest bytes: those beyond what waited at the last
    // look came since, and so did whatever waits now beyond what is left of
    // what waited then.
    const bool newKeysRead = keys != 0 && read.bytes > waitingSeen_;
    waitingSeen_ -= std::min(read.bytes, waitingSeen_);
    const bool moreWaiting = MoreWaiting();
    return newKeysRead || moreWaiting;
}

bool KeyInput::MoreWaiting()
{
    if (ended_)
        return false;
    const size_t waiting = connection_.BytesWaiting();
    const bool more = waiting > waitingSeen_;
    waitingSeen_ = waiting;
    return more;
}

void KeyInput::ReleaseHeldWhenDue()
{
    const auto until = reports_.HeldUntil();
    if (!until || now_() < *until)
        return;
    if (count_ == 0)
        first_ = 0;
    count_ += reports_.ReleaseHeld(queue_.data() + first_ + count_);
}

std::optional<uint8_t> KeyInput::Poll()
{
    ReleaseHeldWhenDue();
    if (count_ == 0 || quietPolls_ < keyDelayPolls_) {
        if (quietPolls_ < UINT32_MAX)
            ++quietPolls_;
        return std::nullopt;
    }
    quietPolls_ = 0;
    const uint8_t key = queue_[first_];
    ++first_;
    --count_;
    return key;
}

} // namespace colourpager
