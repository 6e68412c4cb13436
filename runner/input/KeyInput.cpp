#include "runner/input/KeyInput.h"

#include <algorithm>

namespace colourpager {

KeyInput::KeyInput(Connection& connection, uint32_t keyDelayPolls)
    : connection_(connection),
      keyDelayPolls_(keyDelayPolls)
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
    const size_t end = first_ + count_;
    const ReadResult read = connection_.Read(queue_.data() + end, QueueCapacity - end);
    if (read.outcome == ReadOutcome::Ended)
        ended_ = true;
    count_ += read.keys;
    // A read takes the oldest bytes: those beyond what waited at the last
    // look came since, and so did whatever waits now beyond what is left of
    // what waited then.
    const bool newKeysRead = read.keys != 0 && read.bytes > waitingSeen_;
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

std::optional<uint8_t> KeyInput::Poll()
{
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
