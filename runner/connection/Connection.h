// Where the caller's bytes come from and where the session's go: chosen once
// at start-up (runner/door), so nothing else asks which kind it is. What the
// session needs to know of it, it asks in the connection's own terms below:
// whether its output is a terminal someone sits at, the window it knows,
// its protocol's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runner/connection/NonBlockingWriter.h"
#include "runner/wait/WaitPlace.h"

namespace colourpager {

// A byte's form on the wire, or an empty text for the byte as itself.
using WireForm = std::string_view (*)(uint8_t byte);

enum class ReadOutcome {
    Received, // bytes came: keys, or only the connection's protocol (then no key is taken)
    Nothing,  // nothing was there after all
    Ended,    // the input ended: end of file, a hang-up, a closed connection
};

// What one read of the caller's input gave.
struct ReadResult {
    ReadOutcome outcome = ReadOutcome::Nothing;
    size_t keys = 0;  // keys appended
    size_t bytes = 0; // bytes taken from the input, the connection's own protocol too
};

// Whose the caller's connection is: inherited from a BBS that started the
// process, which may go on using it after the door exits; or the session's
// alone, ending with it: one the door opened itself, or a telnet service's,
// which a super-server hands over and no longer uses.
enum class ConnectionOrigin { Inherited, Opened };

// Whether a failed write's error on a socket to the caller means the caller
// (or the BBS in between) is gone: a reset, a closed or lost connection.
bool SocketErrorMeansCallerGone(int error);

class Connection {
public:
    virtual ~Connection() = default;

    // The descriptors to watch for the caller's input and for room on the
    // way out.
    virtual int InputDescriptor() const = 0;
    virtual int OutputDescriptor() const = 0;

    // Reads what has arrived, never waiting, and appends at most room keys.
    virtual ReadResult Read(uint8_t* keys, size_t room) = 0;

    // How many bytes have arrived on the input and wait to be read, as far
    // as the input tells (0 when it cannot). A terminal counts only what it
    // holds ready for reading, not what still waits behind that in its buffers.
    virtual size_t BytesWaiting() const;

    // Writes what the output takes now, never waiting.
    virtual WriteOutcome Write(std::string_view bytes) = 0;

    // Whether a failed write's error means the caller is gone rather than a
    // fault of the output.
    virtual bool MeansCallerGone(int error) const = 0;

    // What the output is called in a message about it.
    virtual std::string_view OutputName() const = 0;

    // Who is at the far end of a socket, as the sysop's log names them
    // (SocketPeerAddress), read when the connection was made; nothing for a
    // terminal or pipes, and for a socket whose peer could not be read.
    virtual std::optional<std::string> PeerAddress() const { return std::nullopt; }

    // Bytes of the connection's own protocol waiting to be sent, taken once.
    virtual std::string TakeProtocolBytes() { return {}; }

    // What the connection has found that the sysop should hear of (input
    // that looks like another kind of connection), taken once.
    virtual std::optional<std::string> TakeNotice() { return std::nullopt; }

    // The caller's screen rows when the connection knows them (a terminal's
    // window, a telnet client's report).
    virtual std::optional<int> Rows() const { return std::nullopt; }

    // The caller's screen columns, likewise.
    virtual std::optional<int> Columns() const { return std::nullopt; }

    // Whether a new report of the rows came since the last call (a terminal's
    // resize comes as a signal instead).
    virtual bool TakeRowsChange() { return false; }

    // Whether the client has answered what the connection asked of it at the
    // start (the first page waits a moment for that).
    virtual bool NegotiationSettled() const { return true; }

    // How a byte of the caller's data is written on this connection where
    // not as itself (telnet doubles 0xFF, so it is not read as a command);
    // null when every byte goes as itself.
    virtual WireForm DataWireForm() const { return nullptr; }

    // Whether the output is a terminal someone sits at.
    virtual bool OutputIsTerminal() const { return false; }

    // Whether the caller is a door's on its BBS's pseudo-terminal, whose
    // size (Rows, Columns) the BBS set (BbsTerminal.h).
    virtual bool OnBbsPseudoTerminal() const { return false; }

    // Called once, after the last write: gives what was written the time it
    // needs to reach the caller, where the process's end could cut it off,
    // waiting at the session's place (Delivery.h). Bounded, and cut short by
    // a stop signal.
    virtual void AwaitDelivery(WaitPlace& /*place*/) {}

    // The terminal's mode handed back while the process is stopped, taken
    // again after, and handed back for good at the end.
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual void Restore() {}
};

} // namespace colourpager
