#include "runner/connection/RawSocketConnection.h"

#include "runner/connection/Delivery.h"
#include "runner/connection/PeerAddress.h"

namespace colourpager {

namespace {

constexpr uint8_t Iac = 0xff;

// The commands a telnet peer sends unasked: a subnegotiation's start (a
// window-size report) and the four of option negotiation.
bool IsTelnetCommand(uint8_t byte)
{
    constexpr uint8_t Subnegotiation = 0xfa, Will = 0xfb, Dont = 0xfe;
    return byte == Subnegotiation || (byte >= Will && byte <= Dont);
}

} // namespace

RawSocketConnection::RawSocketConnection(int socket, ConnectionOrigin origin)
    : origin_(origin),
      reader_(socket),
      writer_(socket),
      peer_(SocketPeerAddress(socket))
{
}

ReadResult RawSocketConnection::Read(uint8_t* keys, size_t room)
{
    const ReadBytes read = reader_.Read(keys, room);
    if (read.count > 0) {
        LookForTelnet(keys, read.count);
        return {.outcome = ReadOutcome::Received, .keys = read.count, .bytes = read.count};
    }
    return {.outcome = read.ended ? ReadOutcome::Ended : ReadOutcome::Nothing};
}

// IAC IAC is a 0xFF passed on escaped, and an IAC before any other byte (a
// code page 437 character) is no sign of telnet either.
void RawSocketConnection::LookForTelnet(const uint8_t* bytes, size_t count)
{
    for (size_t at = 0; at < count && !telnetSeen_; ++at) {
        if (afterIac_) {
            afterIac_ = false;
            telnetSeen_ = IsTelnetCommand(bytes[at]);
        } else {
            afterIac_ = bytes[at] == Iac;
        }
    }
}

std::optional<std::string> RawSocketConnection::TakeNotice()
{
    if (!telnetSeen_ || telnetNoticed_)
        return std::nullopt;
    telnetNoticed_ = true;
    return "the connection carries telnet commands (IAC): if the BBS passes telnet through, use --socket-data telnet";
}

// A connection the door opened closes with the process; one inherited goes on
// with whoever passed it in, and what the door wrote stays queued there.
void RawSocketConnection::AwaitDelivery(WaitPlace& place)
{
    if (origin_ == ConnectionOrigin::Opened)
        DeliverOnOwnConnection(reader_.Descriptor(), place.Now() + OwnConnectionGrace, place);
}

} // namespace colourpager
