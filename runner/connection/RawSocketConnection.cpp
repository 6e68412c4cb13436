#include "runner/connection/RawSocketConnection.h"

#include <cerrno>
#include <sys/socket.h>

#include "runner/connection/Delivery.h"

namespace colourpager {

RawSocketConnection::RawSocketConnection(int socket, ConnectionOrigin origin)
    : socket_(socket),
      origin_(origin),
      writer_(socket)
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

// A connection the door opened closes with the process; one inherited goes on
// with whoever passed it in, and what the door wrote stays queued there.
void RawSocketConnection::AwaitDelivery()
{
    if (origin_ == ConnectionOrigin::Opened)
        DeliverOnOwnConnection(socket_, Clock::now() + OwnConnectionGrace);
}

} // namespace colourpager
