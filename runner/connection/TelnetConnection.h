// The caller on a telnet connection: a socket a BBS handed us (it has
// negotiated already; we speak telnet data), or a raw connection a
// super-server put on standard input and output (we negotiate as a BBS would).
#pragma once

#include <optional>

#include "runner/connection/Connection.h"
#include "runner/connection/NonBlockingReader.h"
#include "runner/telnet/TelnetFilter.h"

namespace colourpager {

// Telnet data: 0xFF (IAC) doubled, every other byte as itself.
std::string_view TelnetDataWireForm(uint8_t byte);

class TelnetConnection : public Connection {
public:
    // input and output may be the same descriptor (a socket).
    TelnetConnection(int input, int output, TelnetFilter::Mode mode, std::string_view outputName,
                     ConnectionOrigin origin);

    int InputDescriptor() const override { return reader_.Descriptor(); }
    int OutputDescriptor() const override { return writer_.Descriptor(); }
    ReadResult Read(uint8_t* keys, size_t room) override;
    WriteOutcome Write(std::string_view bytes) override { return writer_.Write(bytes); }
    bool MeansCallerGone(int error) const override;
    std::string_view OutputName() const override { return outputName_; }
    std::optional<std::string> PeerAddress() const override { return peer_; }
    std::string TakeProtocolBytes() override { return filter_.TakeOutgoing(); }
    std::optional<int> Rows() const override { return rows_; }
    std::optional<int> Columns() const override { return columns_; }
    bool TakeRowsChange() override;
    bool NegotiationSettled() const override { return filter_.NegotiationSettled(); }
    WireForm DataWireForm() const override { return &TelnetDataWireForm; }
    void AwaitDelivery(WaitPlace& place) override;

private:
    ConnectionOrigin origin_;
    NonBlockingReader reader_;
    TelnetFilter filter_;
    NonBlockingWriter writer_;
    std::string_view outputName_;
    std::optional<std::string> peer_; // of the input, as it was at the start
    std::optional<int> rows_;         // from the client's latest size report
    std::optional<int> columns_;      // likewise
    bool rowsChanged_ = false;
    std::string keys_; // what the last read gave, reused
};

} // namespace colourpager
