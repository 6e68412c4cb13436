#include "runner/connection/PeerAddress.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace colourpager {

namespace {

// host:port, or [host]:port for IPv6, both numeric (a scope as %eth0).
std::optional<std::string> NumericAddress(const sockaddr* address, socklen_t length, bool ipv6)
{
    char host[NI_MAXHOST];
    char port[NI_MAXSERV];
    if (::getnameinfo(address, length, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return std::nullopt;
    return ipv6 ? "[" + std::string{host} + "]:" + port : std::string{host} + ":" + port;
}

} // namespace

std::optional<std::string> SocketPeerAddress(int descriptor)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return std::nullopt;
    switch (peer.ss_family) {
    case AF_INET:
        return NumericAddress(reinterpret_cast<const sockaddr*>(&peer), length, false);
    case AF_INET6: {
        const auto& ipv6 = reinterpret_cast<const sockaddr_in6&>(peer);
        // A dual-stack listener sees an IPv4 caller as ::ffff:a.b.c.d: the
        // sysop knows that caller by its IPv4 address.
        if (IN6_IS_ADDR_V4MAPPED(&ipv6.sin6_addr)) {
            sockaddr_in ipv4{};
            ipv4.sin_family = AF_INET;
            ipv4.sin_port = ipv6.sin6_port;
            std::memcpy(&ipv4.sin_addr, ipv6.sin6_addr.s6_addr + 12, sizeof ipv4.sin_addr);
            return NumericAddress(reinterpret_cast<const sockaddr*>(&ipv4), sizeof ipv4, false);
        }
        return NumericAddress(reinterpret_cast<const sockaddr*>(&peer), length, true);
    }
    case AF_UNIX: {
        // A name in the abstract namespace starts with a NUL, and an unbound
        // peer has none: only a path in the file system names the peer.
        const auto& local = reinterpret_cast<const sockaddr_un&>(peer);
        const size_t pathLength = length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path)
                                                                           : 0;
        const std::string path(local.sun_path, ::strnlen(local.sun_path, std::min(pathLength, sizeof local.sun_path)));
        if (path.empty())
            return std::nullopt;
        return path;
    }
    default:
        return std::nullopt;
    }
}

} // namespace colourpager
