#include "runner/connection/LocalConnection.h"

#include <cerrno>

#include "runner/connection/BbsTerminal.h"
#include "runner/connection/Delivery.h"
#include "runner/connection/DescriptorKind.h"

namespace colourpager {

LocalConnection::LocalConnection(int input, int output, SignalKeys signalKeys, PtyReader ptyReader)
    : reader_(input),
      outputIsTerminal_(IsTerminal(output)),
      outputIsSocket_(IsSocket(KindOf(output))),
      onBbsPseudoTerminal_(IsBbsPseudoTerminal(ptyReader == PtyReader::Bbs, output)),
      rawMode_(input, signalKeys),
      writer_(output)
{
}

// Called once the input reported something: data, an end, a hang-up or an
// error. Reading tells which; data still queued in a pipe whose writer has
// gone comes before its end.
ReadResult LocalConnection::Read(uint8_t* keys, size_t room)
{
    const ReadBytes read = reader_.Read(keys, room);
    if (read.count > 0)
        return {.outcome = ReadOutcome::Received, .keys = read.count, .bytes = read.count};
    return {.outcome = read.ended ? ReadOutcome::Ended : ReadOutcome::Nothing};
}

// A closed pipe, a dropped connection; EIO is a hung-up line only on a
// terminal or a socket; on a file it is a fault of the disk.
bool LocalConnection::MeansCallerGone(int error) const
{
    if (error == EPIPE || error == ECONNRESET)
        return true;
    return error == EIO && (outputIsTerminal_ || outputIsSocket_);
}

// On a BBS's pseudo-terminal the door stays a moment after its last write
// (BbsTerminal.h). A pipe or a socket keeps what was written for its reader
// after the process ends.
// The writer stamps its writes on the steady clock: what is left of the
// grace is counted from there, and waited for on the place's.
void LocalConnection::AwaitDelivery(WaitPlace& place)
{
    if (const auto lastWrite = writer_.LastWrite(); onBbsPseudoTerminal_ && lastWrite)
        LingerUntil(place.Now() + (*lastWrite + PseudoTerminalGrace - Clock::now()), place);
}

std::optional<int> LocalConnection::Rows() const
{
    return outputIsTerminal_ ? TerminalRows(writer_.Descriptor()) : std::nullopt;
}

std::optional<int> LocalConnection::Columns() const
{
    return outputIsTerminal_ ? TerminalColumns(writer_.Descriptor()) : std::nullopt;
}

} // namespace colourpager
