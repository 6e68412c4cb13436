#include "runner/input/KeyInput.h"

#include <algorithm>

namespace colourpager {

KeyInput::KeyInput(Connection& connection, uint32_t keyDelayPolls, ReplyFilter* replies,
                   std::function<Clock::time_point()> now)
    : connection_(connection),
      keyDelayPolls_(keyDelayPolls),
      replies_(replies),
      now_(std::move(now))
{
}

std::optional<Clock::time_point> KeyInput::ReadAvailable()
{
    if (!HasRoom())
        return std::nullopt;
    // The prompts' waits read only into an empty queue (WantsInput), so it
    // starts afresh at its beginning; the other waits fill the free space
    // after the last key.
    if (count_ == 0)
        first_ = 0;
    // Bytes held back as a reply's beginning may turn out to be keys in
    // front of what comes: room is kept for them.
    const size_t end = first_ + count_;
    const ReadResult read = connection_.Read(read_.data(), QueueCapacity - end - Held());
    const std::span<const uint8_t> bytes{read_.data(), read.keys};
    size_t keys = 0;
    if (replies_ == nullptr) {
        std::copy(bytes.begin(), bytes.end(), queue_.begin() + static_cast<std::ptrdiff_t>(end));
        keys = bytes.size();
    } else if (!bytes.empty()) {
        keys = replies_->Filter(bytes, now_(), queue_.data() + end);
    }
    count_ += keys;
    if (read.outcome == ReadOutcome::Ended) {
        // Nothing more can complete a reply's beginning.
        ended_ = true;
        keys += ReleaseHeld();
    }
    // A read takes the oldest bytes: those beyond what waited at the last
    // look came since; the rest had come by that look. What waits behind
    // them now is looked at for the read that takes it.
    const bool beyondTheLook = read.bytes > waitingSeen_;
    const Clock::time_point seenAt = waitingSeenAt_;
    waitingSeen_ -= std::min(read.bytes, waitingSeen_);
    MoreWaiting();
    if (keys == 0)
        return std::nullopt;
    return beyondTheLook ? now_() : seenAt;
}

bool KeyInput::MoreWaiting()
{
    if (ended_)
        return false;
    const size_t waiting = connection_.BytesWaiting();
    const bool more = waiting > waitingSeen_;
    if (more)
        waitingSeenAt_ = now_();
    waitingSeen_ = waiting;
    return more;
}

void KeyInput::ReleaseHeldWhenDue()
{
    const auto until = HeldUntil();
    if (until && now_() >= *until)
        ReleaseHeld();
}

size_t KeyInput::ReleaseHeld()
{
    if (replies_ == nullptr)
        return 0;
    if (count_ == 0)
        first_ = 0;
    const size_t released = replies_->Release(queue_.data() + first_ + count_);
    count_ += released;
    return released;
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
