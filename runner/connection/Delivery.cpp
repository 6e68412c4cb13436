#include "runner/connection/Delivery.h"

#include <algorithm>
#include <cerrno>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "runner/signals/Signals.h"

namespace colourpager {

namespace {

// Nothing wakes a wait when the peer's acknowledgement empties the send
// queue: it is looked at again after this long.
constexpr std::chrono::milliseconds SendQueueLook{2};

// Whether the wait must end now: a stop, or a suspension the process's end
// answers sooner.
bool EndsTheWait()
{
    const bool suspend = TakeSuspendRequest();
    TakeContinuation();
    TakeWindowChange();
    return StopSignal() != 0 || suspend;
}

// What a look at the keys that came gave.
enum class Incoming {
    Nothing, // none, or some, dropped
    Ended,   // the peer has sent all it will
    Broken,  // a reset or another error: nothing more can be delivered
};

Incoming DropIncoming(int socket)
{
    char keys[4096];
    const ssize_t count = ::recv(socket, keys, sizeof keys, MSG_DONTWAIT);
    if (count > 0)
        return Incoming::Nothing;
    if (count == 0)
        return Incoming::Ended;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Incoming::Nothing : Incoming::Broken;
}

// Bytes sent on the connection and not yet acknowledged, its end among them
// once it is sent; nothing when the socket cannot tell.
std::optional<int> Unacknowledged(int socket)
{
    int count = 0;
    if (::ioctl(socket, SIOCOUTQ, &count) != 0)
        return std::nullopt;
    return count;
}

} // namespace

void LingerUntil(Clock::time_point end, WaitPlace& place)
{
    for (;;) {
        if (EndsTheWait())
            return;
        const Clock::duration left = end - place.Now();
        if (left <= Clock::duration::zero())
            return;
        if (place.Wait({.input = -1, .output = -1, .timeout = left}) == Wake::Failed)
            return;
    }
}

bool DeliverOnOwnConnection(int socket, Clock::time_point end, WaitPlace& place)
{
    // The end goes behind the last byte: the peer reads all there is, then the end.
    if (::shutdown(socket, SHUT_WR) != 0)
        return false;
    bool inputEnded = false;
    for (;;) {
        // Read even once the input has ended: a reset that comes later shows there.
        switch (DropIncoming(socket)) {
        case Incoming::Nothing:
            break;
        case Incoming::Ended:
            inputEnded = true;
            break;
        case Incoming::Broken:
            return false;
        }
        const std::optional<int> unacknowledged = Unacknowledged(socket);
        if (!unacknowledged)
            return false;
        if (*unacknowledged == 0)
            return true;
        if (EndsTheWait())
            return false;
        const Clock::duration left = end - place.Now();
        if (left <= Clock::duration::zero())
            return false;
        const Clock::duration timeout = std::min<Clock::duration>(left, SendQueueLook);
        // An input at its end stays ready: it is no longer watched.
        if (place.Wait({.input = inputEnded ? -1 : socket, .output = -1, .timeout = timeout}) == Wake::Failed)
            return false;
    }
}

} // namespace colourpager
