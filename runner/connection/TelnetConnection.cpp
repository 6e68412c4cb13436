/*
 * Carries a caller's session over telnet. Input passes through the filter, which separates keys
 * from protocol, and Read keeps the window size it reports. The filter's own bytes wait until
 * TakeProtocolBytes collects them.
 */
#include "runner/connection/TelnetConnection.h"

#include <algorithm>
#include <cstring>

#include "runner/connection/Delivery.h"
#include "runner/connection/PeerAddress.h"

namespace colourpager {

std::string_view TelnetDataWireForm(uint8_t byte)
{
    // An empty view means the byte goes out unchanged: 0x41 gives an empty view, 0xFF two bytes.
    return byte == 0xff ? std::string_view{"\xff\xff"} : std::string_view{};
}

TelnetConnection::TelnetConnection(int input, int output, TelnetFilter::Mode mode, std::string_view outputName,
                                   ConnectionOrigin origin)
    : origin_(origin),
      reader_(input),
      filter_(mode),
      writer_(output),
      outputName_(outputName),
      peer_(SocketPeerAddress(input))
{
    filter_.Offer();
}

// Reads no more than the room: telnet only ever takes bytes away, so the
// keys of one read fit where its bytes would.
ReadResult TelnetConnection::Read(uint8_t* keys, size_t room)
{
    uint8_t raw[4096];
    const ReadBytes read = reader_.Read(raw, std::min(room, sizeof raw));
    if (read.count == 0)
        return {.outcome = read.ended ? ReadOutcome::Ended : ReadOutcome::Nothing};
    keys_.clear();
    filter_.Receive({reinterpret_cast<const char*>(raw), read.count}, keys_);
    const size_t taken = std::min(keys_.size(), room);
    std::memcpy(keys, keys_.data(), taken);
    if (const auto size = filter_.TakeWindowSize()) {
        rows_ = size->rows;
        // A report of 0 columns and 50 rows sets rows_ to 50 but keeps the earlier width.
        if (size->columns > 0)
            columns_ = size->columns;
        rowsChanged_ = true;
    }
    // A read holding only telnet commands is still Received, with keys 0 and bytes above 0.
    return {.outcome = ReadOutcome::Received, .keys = taken, .bytes = read.count};
}

bool TelnetConnection::MeansCallerGone(int error) const
{
    return SocketErrorMeansCallerGone(error);
}

bool TelnetConnection::TakeRowsChange()
{
    // Asking clears the flag, so several reports between two calls count as one change.
    const bool changed = rowsChanged_;
    rowsChanged_ = false;
    return changed;
}

// As on a socket of plain data (RawSocketConnection::AwaitDelivery).
void TelnetConnection::AwaitDelivery(WaitPlace& place)
{
    // An inherited socket returns at once, without waiting.
    if (origin_ == ConnectionOrigin::Opened)
        DeliverOnOwnConnection(reader_.Descriptor(), place.Now() + OwnConnectionGrace, place);
}

} // namespace colourpager
