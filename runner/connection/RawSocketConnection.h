// The caller on a socket that carries plain bytes: a BBS that bridges the
// caller itself strips telnet's commands from what the caller sends and
// escapes 0xFF in what it passes on, so the door sends every byte as itself
// and reads every byte as a key. A BBS that passes telnet through instead
// shows itself by the commands that come; they stay keys, but the sysop is
// told once which option reads them.
#pragma once

#include <optional>

#include "runner/connection/Connection.h"
#include "runner/connection/NonBlockingReader.h"

namespace colourpager {

class RawSocketConnection : public Connection {
public:
    // The socket is not closed here: the BBS learns that the door is done
    // when the process ends, or, on a connection the door opened, when
    // AwaitDelivery ends it.
    RawSocketConnection(int socket, ConnectionOrigin origin);

    int InputDescriptor() const override { return reader_.Descriptor(); }
    int OutputDescriptor() const override { return writer_.Descriptor(); }
    ReadResult Read(uint8_t* keys, size_t room) override;
    WriteOutcome Write(std::string_view bytes) override { return writer_.Write(bytes); }
    bool MeansCallerGone(int error) const override { return SocketErrorMeansCallerGone(error); }
    std::string_view OutputName() const override { return "the caller's connection"; }
    std::optional<std::string> PeerAddress() const override { return peer_; }
    std::optional<std::string> TakeNotice() override;
    void AwaitDelivery(WaitPlace& place) override;

private:
    // Looks for a telnet command (IAC and a command byte) in what was read,
    // one that began in the read before it too.
    void LookForTelnet(const uint8_t* bytes, size_t count);

    ConnectionOrigin origin_;
    NonBlockingReader reader_;
    NonBlockingWriter writer_;
    std::optional<std::string> peer_; // as it was at the start
    bool afterIac_ = false;           // the last byte read was an IAC that no byte has followed yet
    bool telnetSeen_ = false;         // a telnet command has come
    bool telnetNoticed_ = false;      // and the sysop's notice of it has been taken
};

} // namespace colourpager
