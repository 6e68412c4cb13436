#include "runner/connection/TelnetConnection.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace colourpager {

std::string_view TelnetDataWireForm(uint8_t byte)
{
    return byte == 0xff ? std::string_view{"\xff\xff"} : std::string_view{};
}

TelnetConnection::TelnetConnection(int input, int output, TelnetFilter::Mode mode, std::string_view outputName)
    : input_(input),
      filter_(mode),
      writer_(output),
      outputName_(outputName)
{
    filter_.Offer();
}

// Reads no more than the room: telnet only ever takes bytes away, so the
// keys of one read fit where its bytes would.
ReadResult TelnetConnection::Read(uint8_t* keys, size_t room)
{
    char raw[4096];
    const ssize_t count = ::read(input_, raw, std::min(room, sizeof raw));
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return {.outcome = ReadOutcome::Nothing};
    if (count <= 0)
        return {.outcome = ReadOutcome::Ended};
    keys_.clear();
    filter_.Receive({raw, static_cast<size_t>(count)}, keys_);
    const size_t taken = std::min(keys_.size(), room);
    std::memcpy(keys, keys_.data(), taken);
    if (const auto size = filter_.TakeWindowSize()) {
        rows_ = size->rows;
        rowsChanged_ = true;
    }
    return {.outcome = ReadOutcome::Received, .keys = taken, .bytes = static_cast<size_t>(count)};
}

bool TelnetConnection::MeansCallerGone(int error) const
{
    return SocketErrorMeansCallerGone(error);
}

bool TelnetConnection::TakeRowsChange()
{
    const bool changed = rowsChanged_;
    rowsChanged_ = false;
    return changed;
}

} // namespace colourpager
