// Who is at the far end of a caller's socket, as the sysop's log names them.
#pragma once

#include <optional>
#include <string>

namespace colourpager {

// The far end of the connected socket: 127.0.0.1:40312, [::1]:40312 (an
// IPv4 address that reached an IPv6 socket as the IPv4 address it is), or a
// Unix-domain socket's path; nothing when the descriptor is no socket, the
// peer cannot be read, or it has no name (an unbound Unix-domain socket).
std::optional<std::string> SocketPeerAddress(int descriptor);

} // namespace colourpager
