#include "runner/log/SystemLogSocket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace colourpager {

namespace {

constexpr char SystemLogPath[] = "/dev/log";

// The socket, connected and non-blocking: a datagram socket where the
// logger takes datagrams, else a stream; -1 with errno when none answers.
int ConnectToSystemLog(int& type)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, SystemLogPath, sizeof SystemLogPath);
    for (const int kind : {SOCK_DGRAM, SOCK_STREAM}) {
        const int socket = ::socket(AF_UNIX, kind | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socket < 0)
            return -1;
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            type = kind;
            return socket;
        }
        const int error = errno;
        ::close(socket);
        errno = error;
        if (error != EPROTOTYPE)
            return -1;
    }
    return -1;
}

// The message as the system's own syslog(3) writes it: priority, local
// time, name and process id.
std::string Message(int priority, std::string_view text)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    const size_t length = std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
    return "<" + std::to_string(priority) + ">" + std::string(stamp, length) + " colourpager[" +
           std::to_string(::getpid()) + "]: " + std::string{text};
}

} // namespace

LogWriteResult SendToSystemLog(int priority, std::string_view text, Clock::time_point end, WaitPlace& place)
{
    int type = SOCK_DGRAM;
    const int socket = ConnectToSystemLog(type);
    if (socket < 0)
        return {LogWrite::Failed, errno == ENOENT || errno == ECONNREFUSED
                                      ? std::string{"no system logger listens at "} + SystemLogPath
                                      : std::string{SystemLogPath} + ": " + std::strerror(errno)};
    std::string message = Message(priority, text);
    // A stream carries its messages one after another, each ended by a NUL.
    if (type == SOCK_STREAM)
        message += '\0';
    std::string_view left = message;
    LogWriteResult result;
    while (!left.empty()) {
        const ssize_t sent = ::send(socket, left.data(), left.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            left.remove_prefix(static_cast<size_t>(sent));
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            result = {LogWrite::Failed, std::string{SystemLogPath} + ": " + std::strerror(errno)};
            break;
        }
        if (auto ended = AwaitLogRoom(socket, end, place)) {
            result = *ended;
            break;
        }
    }
    ::close(socket);
    return result;
}

} // namespace colourpager
