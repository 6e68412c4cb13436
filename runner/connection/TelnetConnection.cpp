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
    : input_(input), filter_(mode), writer_(output), outputName_(outputName)
{
    filter_.Offer();
}

// Reads no more than the room: telnet only ever takes bytes away, so the
// keys of one read fit where its bytes would.
ReadOutcome TelnetConnection::Read(uint8_t* keys, size_t room, size_t& taken)
{
    taken = 0;
    char raw[4096];
    const ssize_t count = ::read(input_, raw, std::min(room, sizeof raw));
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return ReadOutcome::Nothing;
    if (count <= 0)
        return ReadOutcome::Ended;
    keys_.clear();
    filter_.Receive({raw, static_cast<size_t>(count)}, keys_);
    taken = std::min(keys_.size(), room);
    std::memcpy(keys, keys_.data(), taken);
    if (const auto size = filter_.TakeWindowSize()) {
        rows_ = size->rows;
        rowsChanged_ = true;
    }
    return ReadOutcome::Received;
}

bool TelnetConnection::MeansCallerGone(int error) const
{
    return error == EPIPE || error == ECONNRESET || error == EIO || error == ENOTCONN || error == ETIMEDOUT ||
           error == EHOSTUNREACH || error == ENETUNREACH || error == ENETDOWN;
}

bool TelnetConnection::TakeRowsChange()
{
    const bool changed = rowsChanged_;
    rowsChanged_ = false;
    return changed;
}

} // namespace colourpager
