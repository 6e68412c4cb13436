#include "runner/input/KeyInput.h"

namespace colourpager {

KeyInput::KeyInput(Connection& connection, uint32_t keyDelayPolls)
    : connection_(connection), keyDelayPolls_(keyDelayPolls)
{
}

size_t KeyInput::ReadAvailable()
{
    if (ended_ || count_ == QueueCapacity)
        return 0;
    // The queue is read into only when it is empty (WantsInput), so it
    // starts afresh at its beginning; after a partial take the free space
    // after the last key is filled.
    if (count_ == 0)
        first_ = 0;
    const size_t end = first_ + count_;
    if (end >= QueueCapacity)
        return 0;
    size_t taken = 0;
    if (connection_.Read(queue_.data() + end, QueueCapacity - end, taken) == ReadOutcome::Ended)
        ended_ = true;
    count_ += taken;
    return taken;
}

uint8_t KeyInput::Poll()
{
    if (count_ == 0 || quietPolls_ < keyDelayPolls_) {
        if (quietPolls_ < UINT32_MAX)
            ++quietPolls_;
        return 0;
    }
    quietPolls_ = 0;
    const uint8_t key = queue_[first_];
    ++first_;
    --count_;
    return key;
}

} // namespace colourpager
