#include "runner/input/KeyInput.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "runner/signals/Signals.h"

namespace colourpager {

KeyInput::KeyInput(int descriptor, uint32_t keyDelayPolls) : descriptor_(descriptor), keyDelayPolls_(keyDelayPolls) {}

void KeyInput::Wait(std::chrono::nanoseconds timeout)
{
    const sigset_t followed = FollowedSignals();
    sigset_t usual;
    ::sigprocmask(SIG_BLOCK, &followed, &usual);
    if (StopSignal() == 0) {
        // Once input has ended, or while the queue is full, the wait is a
        // plain pause: a descriptor of -1 is not watched.
        const bool watch = !ended_ && queue_.size() < QueueCapacity;
        pollfd input{watch ? descriptor_ : -1, POLLIN, 0};
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
        const timespec length{static_cast<time_t>(seconds.count()), static_cast<long>((timeout - seconds).count())};
        const int ready = ::ppoll(&input, 1, &length, &usual);
        if (ready > 0 && input.revents != 0)
            ReadAvailable();
    }
    ::sigprocmask(SIG_SETMASK, &usual, nullptr);
}

// Called when the descriptor reported something: data, an end, a hang-up or
// an error. Reading tells which; data still queued in a pipe whose writer has
// gone comes before its end.
void KeyInput::ReadAvailable()
{
    uint8_t bytes[QueueCapacity];
    const ssize_t count = ::read(descriptor_, bytes, QueueCapacity - queue_.size());
    if (count > 0)
        queue_.insert(queue_.end(), bytes, bytes + count);
    else if (count == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
        ended_ = true;
}

uint8_t KeyInput::Poll()
{
    if (queue_.empty() || quietPolls_ < keyDelayPolls_) {
        if (quietPolls_ < UINT32_MAX)
            ++quietPolls_;
        return 0;
    }
    quietPolls_ = 0;
    const uint8_t key = queue_.front();
    queue_.pop_front();
    return key;
}

} // namespace colourpager
