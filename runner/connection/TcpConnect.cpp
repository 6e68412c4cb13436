#include "runner/connection/TcpConnect.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <optional>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <variant>

#include "runner/wait/WaitPlace.h"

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

// Waits until the descriptor to watch is ready; nothing then, else how the
// attempt ends: stopped, out of time, or the wait failed. No session runs yet.
std::optional<Attempt> AwaitReady(int input, int output, Clock::time_point end, std::chrono::seconds limit)
{
    switch (WaitOutsideSession(input, output, end)) {
    case Wake::Signal:
        return Attempt::Stopped();
    case Wake::Timeout:
        return Attempt::Failed("no answer within " + std::to_string(limit.count()) + " seconds");
    case Wake::Failed:
        return Attempt::Failed(std::strerror(errno));
    case Wake::Input:
    case Wake::Output:
        break;
    }
    return std::nullopt;
}

// One lookup of a name, shared by the door and the thread that looks it up:
// the thread writes the outcome, then tells through done. A door that gives
// up leaves the thread to finish on its own; whichever lets go last frees it.
struct NameLookup {
    NameLookup(std::string hostName, std::string portNumber)
        : host(std::move(hostName)),
          service(std::move(portNumber)),
          done(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~NameLookup()
    {
        if (found != nullptr)
            ::freeaddrinfo(found);
        if (done >= 0)
            ::close(done);
    }
    NameLookup(const NameLookup&) = delete;
    NameLookup& operator=(const NameLookup&) = delete;

    void Run()
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        result = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        error = errno;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t told = ::write(done, &one, sizeof one);
    }

    const std::string host;
    const std::string service;
    const int done; // an eventfd, readable once the lookup has ended
    int result = 0; // getaddrinfo's
    int error = 0;  // errno after it, for EAI_SYSTEM
    addrinfo* found = nullptr;
};

// The host's addresses, or how the attempt ends. getaddrinfo can be neither
// bounded in time nor interrupted (a name server that does not answer holds
// it for many seconds), so it runs on a thread of its own while the door
// waits at the wait point, where the limit and a stop signal hold.
std::variant<Addresses, Attempt> LookUp(const std::string& host, uint16_t port, Clock::time_point end,
                                        std::chrono::seconds limit)
{
    const auto lookup = std::make_shared<NameLookup>(host, std::to_string(port));
    if (lookup->done < 0)
        return Attempt::Failed(std::strerror(errno));
    // The thread inherits the followed signals blocked: each comes to the
    // main thread's wait, which one handled on the thread would not end.
    std::thread looker;
    try {
        looker = std::thread([lookup] { lookup->Run(); });
    } catch (const std::system_error& problem) {
        return Attempt::Failed(problem.what());
    }
    if (auto ended = AwaitReady(lookup->done, -1, end, limit)) {
        // The process ends soon after; the thread holds what it writes to.
        looker.detach();
        return std::move(*ended);
    }
    looker.join();
    if (lookup->result != 0)
        return Attempt::Failed(lookup->result == EAI_SYSTEM ? std::strerror(lookup->error)
                                                            : ::gai_strerror(lookup->result));
    return Addresses{std::exchange(lookup->found, nullptr), &::freeaddrinfo};
}

// Waits until the connect under way on the socket has an outcome.
Attempt AwaitConnected(int socket, Clock::time_point end, std::chrono::seconds limit)
{
    if (auto ended = AwaitReady(-1, socket, end, limit))
        return std::move(*ended);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error != 0)
        return Attempt::Failed(std::strerror(error));
    return Attempt::Connected(socket);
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
    else if (errno == EINPROGRESS)
        attempt = AwaitConnected(socket, end, limit);
    else
        attempt = Attempt::Failed(std::strerror(errno));
    if (attempt.socket < 0)
        ::close(socket);
    return attempt;
}

Problem ReasonFor(const Attempt& attempt)
{
    return {attempt.stopped ? "stopped" : attempt.reason};
}

} // namespace

Result<int> ConnectTcp(const std::string& host, uint16_t port, std::chrono::seconds limit)
{
    // One limit for the lookup and all the host's addresses together, so a
    // name server that does not answer, or a name with many addresses that
    // do not, still ends in time; the last address's reason is told.
    const Clock::time_point end = Clock::now() + limit;
    auto lookedUp = LookUp(host, port, end, limit);
    if (const auto* ended = std::get_if<Attempt>(&lookedUp))
        return ReasonFor(*ended);
    const Addresses addresses = std::get<Addresses>(std::move(lookedUp));

    std::string reason = "no address";
    for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
        Attempt attempt = ConnectToAddress(*address, end, limit);
        if (attempt.socket >= 0)
            return attempt.socket;
        if (attempt.stopped)
            return ReasonFor(attempt);
        reason = std::move(attempt.reason);
        if (Clock::now() >= end)
            break;
    }
    return Problem{reason};
}

} // namespace colourpager
