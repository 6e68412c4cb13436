#include "runner/connection/RawSocketConnection.h"

#include <cerrno>
#include <sys/socket.h>

namespace colourpager {

RawSocketConnection::RawSocketConnection(int socket) : socket_(socket), writer_(socket)
{
}

// Called once the input reported something; MSG_DONTWAIT, so that an
// inherited socket left blocking never holds the session up.
ReadResult RawSocketConnection::Read(uint8_t* keys, size_t room)
{
    const ssize_t count = ::recv(socket_, keys, room, MSG_DONTWAIT);
    if (count > 0)
        return {
            .outcome = ReadOutcome::Received, .keys = static_cast<size_t>(count), .bytes = static_cast<size_t>(count)};
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return {.outcome = ReadOutcome::Nothing};
    return {.outcome = ReadOutcome::Ended};
}

} // namespace colourpager
