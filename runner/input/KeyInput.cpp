#include "runner/input/KeyInput.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace colourpager {

namespace {

// What a read brought, as the trace tells it: how many bytes, and how many
// keys of each kind, never which keys (the caller may be typing a password
// for the next door).
void TraceRead(Trace& trace, const ReadResult& read, std::span<const uint8_t> keys, bool ended)
{
    size_t printable = 0;
    size_t enter = 0;
    for (const uint8_t key : keys) {
        printable += key >= 0x20 && key < 0x7F ? 1 : 0;
        enter += key == '\r' ? 1 : 0;
    }
    std::string kinds;
    const auto add = [&kinds](size_t count, std::string_view kind) {
        if (count != 0)
            kinds += (kinds.empty() ? ": " : ", ") + std::to_string(count) + " " + std::string{kind};
    };
    add(printable, "printable");
    add(enter, "Enter");
    add(keys.size() - printable - enter, "other");
    trace.Line("input", read.bytes, read.bytes == 1 ? " byte read, " : " bytes read, ", keys.size(),
               keys.size() == 1 ? " key" : " keys", kinds, ended ? "; the input ended" : "");
}

} // namespace

KeyInput::KeyInput(Connection& connection, uint32_t keyDelayPolls, ReplyFilter* replies,
                   std::function<Clock::time_point()> now, Trace* trace)
    : connection_(connection),
      keyDelayPolls_(keyDelayPolls),
      replies_(replies),
      now_(std::move(now)),
      trace_(trace)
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
    if (trace_ != nullptr && (read.bytes != 0 || read.outcome == ReadOutcome::Ended))
        TraceRead(*trace_, read, {queue_.data() + end, keys}, read.outcome == ReadOutcome::Ended);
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

[[gnu::hot]] void KeyInput::ReleaseHeldWhenDue()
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

[[gnu::hot]] std::optional<uint8_t> KeyInput::Poll()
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
