#include "runner/connection/TcpConnect.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "runner/signals/Signals.h"
#include "runner/wait/WaitPoint.h"

namespace colourpager {

namespace {

using Addresses = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

struct Attempt {
    int socket = -1;    // connected, or -1
    std::string reason; // why not, when not
    bool stopped = false;

    static Attempt Connected(int socket) { return {socket, {}, false}; }
    static Attempt Failed(std::string reason) { return {-1, std::move(reason), false}; }
    static Attempt Stopped() { return {-1, {}, true}; }
};

// Waits until the connect under way on the socket has an outcome, at the
// wait point: no session runs yet, so a suspension stops the process at
// once, and a continuation or a window change needs nothing done.
Attempt AwaitConnected(int socket, Clock::time_point end, std::chrono::seconds limit)
{
    for (;;) {
        if (StopSignal() != 0)
            return Attempt::Stopped();
        if (TakeSuspendRequest())
            SuspendProcess();
        TakeContinuation();
        TakeWindowChange();
        const Clock::duration left = end - Clock::now();
        if (left <= Clock::duration::zero())
            return Attempt::Failed("no answer within " + std::to_string(limit.count()) + " seconds");
        const Wake wake = WaitFor({.input = -1, .output = socket, .timeout = left});
        if (wake == Wake::Failed)
            return Attempt::Failed(std::strerror(errno));
        if (wake != Wake::Output)
            continue;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error != 0)
            return Attempt::Failed(std::strerror(error));
        return Attempt::Connected(socket);
    }
}

Attempt ConnectToAddress(const addrinfo& address, Clock::time_point end, std::chrono::seconds limit)
{
    const int socket = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                address.ai_protocol);
    if (socket < 0)
        return Attempt::Failed(std::strerror(errno));
    Attempt attempt;
    if (::connect(socket, address.ai_addr, address.ai_addrlen) == 0)
        attempt = Attempt::Connected(socket);
    else if (errno == EINPROGRESS || errno == EINTR)
        attempt = AwaitConnected(socket, end, limit);
    else
        attempt = Attempt::Failed(std::strerror(errno));
    if (attempt.socket < 0)
        ::close(socket);
    return attempt;
}

} // namespace

std::variant<int, std::string> ConnectTcp(const std::string& host, uint16_t port, std::chrono::seconds limit)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (lookup != 0)
        return std::string{lookup == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(lookup)};
    const Addresses addresses{found, &::freeaddrinfo};

    // One limit for all the host's addresses together, so a name with many
    // that do not answer still ends in time; the last one's reason is told.
    const Clock::time_point end = Clock::now() + limit;
    std::string reason = "no address";
    for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
        Attempt attempt = ConnectToAddress(*address, end, limit);
        if (attempt.socket >= 0)
            return attempt.socket;
        if (attempt.stopped)
            return std::string{"stopped"};
        reason = std::move(attempt.reason);
        if (Clock::now() >= end)
            break;
    }
    return reason;
}

} // namespace colourpager
