// The caller as the command line and the door's drop file describe them:
// where their bytes come from and go, and their profile.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/cli/Options.h"
#include "runner/connection/Connection.h"
#include "runner/door/CallerProfile.h"
#include "runner/door/DropFile.h"
#include "runner/text/Result.h"
#include "runner/trace/Trace.h"

namespace colourpager {

struct CallerSetup {
    std::unique_ptr<Connection> connection;
    CallerProfile profile;
    Charset charset = Charset::Cp437;
    FFByte ffByte = FFByte::AsIs;
    std::optional<std::string> notice; // as ConnectionPlan's
};

// The caller as the command line and the drop file tell of them, before
// anything is connected.
struct CallerDescription {
    CallerProfile profile;
    std::optional<DropFile> dropFile;
    std::optional<std::string> dropFilePath; // the drop file read: --dropfile's, or the one found for it
    std::vector<std::string> notices;        // for the sysop's log: what the reading found worth saying
};

// The caller's profile, the drop file read; or the problem (a drop file that
// cannot be read or makes no sense), which ends the run with the usage
// status before anything is sent.
Result<CallerDescription> DescribeCaller(const Options& options);

// The kinds of connection a caller may be on.
enum class ConnectionKind {
    LocalTerminal, // a local run: standard input and output
    StdioDoor,     // a door on standard input and output (a pseudo-terminal, a pipe)
    SocketDoor,    // a door on a socket the BBS left open (--socket, DOOR32.SYS, standard input)
    TelnetService, // --telnet: standard input and output, negotiated here
    Connect,       // --connect: a connection opened to the BBS's door port
};

// What ConnectCaller decides before it connects anything: the kind of
// connection, its socket, what the socket carries, and the profile completed
// (what the terminal is to be asked, the charset). Deciding reads only what
// the descriptors are: nothing is written to or read from the caller.
struct ConnectionPlan {
    ConnectionKind kind = ConnectionKind::LocalTerminal;
    std::optional<int> socket; // SocketDoor: the caller's descriptor
    SocketData socketData = SocketData::Telnet;
    CallerProfile profile;
    Charset charset = Charset::Cp437;
    FFByte ffByte = FFByte::AsIs;
    // What the sysop is to hear of how the caller was found, once: a socket
    // taken that the drop file did not name as the caller's.
    std::optional<std::string> notice;
};

// The plan of the caller's connection; or the problem, as ConnectCaller
// gives it, of a --socket or a drop file's handle that is no caller's
// connection, or a door whose standard input has no caller behind it.
Result<ConnectionPlan> PlanConnection(const Options& options, const CallerDescription& described);

// The caller's connection, with the profile completed (what the terminal is
// to be asked, the charset); or the problem (a --socket or a drop file's
// handle that is no caller's connection, a door whose standard input has no
// caller behind it, a --connect that finds no BBS to connect to), which ends
// the run with the usage status before anything is sent.
// The connection chosen is told to the trace, when there is one.
Result<CallerSetup> ConnectCaller(const Options& options, CallerDescription described, Trace* trace = nullptr);

// The connection planned, as --check and the trace name it: "socket door FD
// 5, telnet data".
std::string DescribedConnection(const Options& options, const ConnectionPlan& plan);

// HOST:PORT as the sysop wrote it, an IPv6 address in its brackets, escaped.
std::string DescribedTarget(const ConnectTarget& target);

} // namespace colourpager
