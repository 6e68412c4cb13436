#include "runner/door/CallerSetup.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

#include "runner/connection/DescriptorKind.h"
#include "runner/connection/LocalConnection.h"
#include "runner/connection/RawSocketConnection.h"
#include "runner/connection/TcpConnect.h"
#include "runner/connection/TelnetConnection.h"
#include "runner/connection/TerminalMode.h"
#include "runner/door/DropFile.h"
#include "runner/text/Quoted.h"

namespace colourpager {

namespace {

// A door waits this long for a key before it gives its node back.
constexpr std::chrono::seconds DoorIdleTimeout{300};

// A BBS that passed its door port listens on it before it starts the door:
// a connection that takes longer than this, its name's lookup included, is
// not coming.
constexpr std::chrono::seconds ConnectTimeout{5};

// The socket a door's caller is on must be a connected stream: on a
// listening or a datagram socket no caller can ever be, and the session would
// end at once with nothing said.
bool IsCallerSocket(DescriptorKind kind)
{
    return kind == DescriptorKind::StreamConnection;
}

// A stdio door's caller comes on a terminal (a pseudo-terminal the BBS
// started us on), a pipe or a socket; /dev/null, a file or a device has no
// one behind it.
bool CanCarryCaller(DescriptorKind kind)
{
    return kind == DescriptorKind::Terminal || kind == DescriptorKind::Pipe || IsCallerSocket(kind);
}

std::string Described(DescriptorKind kind)
{
    return std::string{Describe(kind)};
}

// The second half of the line about a door without a caller: why no socket
// took standard input's place.
std::string WhyNoSocket(const Options& options, const std::string& unusedHandle)
{
    if (!unusedHandle.empty())
        return unusedHandle;
    if (options.telnet)
        return "--telnet expects the client's connection there";
    return "no socket is named (--socket FD, or DOOR32.SYS comm type 2)";
}

// Locally, the module's bytes go out as UTF-8 only to a terminal whose locale
// expects it. A stdio door's caller gets code page 437, which the BBS in
// front of it converts if need be; where colourpager talks to the caller's
// client itself (a socket, a telnet service), the terminal is asked what it
// shows, and code page 437 stands until it answers.
Charset ChooseCharset(const Options& options, bool door, bool ownClient, CallerProfile& profile)
{
    if (const auto chosen = options.charset ? ChosenCharset(*options.charset) : std::nullopt) {
        profile.charsetFrom = KnownFrom::CommandLine;
        return *chosen;
    }
    if (door && (options.charset == CharsetChoice::Auto || ownClient)) {
        profile.askCharset = true;
        return Charset::Cp437;
    }
    if (door)
        return Charset::Cp437;
    // Only the character type is taken from the environment: it is all the
    // decision needs, and every other category would load files of its own
    // (and put the system log's month names in the sysop's language).
    std::setlocale(LC_CTYPE, "");
    const bool utf8Locale = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    return ::isatty(STDOUT_FILENO) == 1 && utf8Locale ? Charset::Utf8 : Charset::Cp437;
}

// The socket a door's caller is on, and the notice that tells the sysop how
// it was found where that is not what the drop file says.
struct CallerSocket {
    std::optional<int> descriptor; // none: the caller is on standard input and output
    std::optional<std::string> notice;
};

// The inherited socket a door's caller is on. Or the one line that says why
// the door has no caller. Each descriptor that may be the caller's is looked
// at once, here, and the first that names one decides: --socket, the drop
// file's handle, standard input, and last the number a local DOOR32.SYS
// holds where its handle would be.
// dropFilePath: the drop file read (found in the folder --dropfile names, say),
// for the messages.
Result<CallerSocket> ChooseCallerSocket(const Options& options, const std::optional<DropFile>& dropFile,
                                        const std::string& dropFilePath)
{
    if (options.socketDescriptor) {
        const int descriptor = *options.socketDescriptor;
        const DescriptorKind kind = KindOf(descriptor);
        const std::string named = "--socket " + std::to_string(descriptor);
        if (kind == DescriptorKind::Closed)
            return Problem{named + ": no such open descriptor"};
        if (!IsSocket(kind))
            return Problem{named + ": " + Described(kind) + ", not a socket"};
        if (!IsCallerSocket(kind))
            return Problem{named + ": " + Described(kind) + ", not a caller's connection"};
        return CallerSocket{.descriptor = descriptor, .notice = std::nullopt};
    }

    // A BBS that starts stdio doors on a pseudo-terminal may still write
    // DOOR32.SYS naming a socket the door never inherited: then the
    // connection is standard input and output. A handle that is a socket
    // all the same, but no caller's, is a mistake of the BBS's setup.
    std::string unusedHandle; // why the drop file's handle was not taken
    if (dropFile && dropFile->socketHandle && !options.telnet) {
        const int handle = *dropFile->socketHandle;
        const DescriptorKind kind = KindOf(handle);
        const std::string path = Quoted(dropFilePath);
        const std::string named = "socket handle " + std::to_string(handle);
        if (IsCallerSocket(kind))
            return CallerSocket{.descriptor = handle, .notice = std::nullopt};
        if (IsSocket(kind))
            return Problem{path + ": " + named + " is " + Described(kind) + ", not a caller's connection"};
        unusedHandle = path + " names " + named + ", which is " +
                       (kind == DescriptorKind::Closed ? "not open" : Described(kind) + ", not a socket");
    }

    // A BBS that hands its doors the caller's socket on standard input has
    // negotiated telnet itself: the socket is served as one named by
    // --socket, unless --telnet says colourpager negotiates.
    const DescriptorKind input = KindOf(STDIN_FILENO);
    if (IsSocket(input) && !IsCallerSocket(input))
        return Problem{"standard input is " + Described(input) + ", not a caller's connection"};
    if (!CanCarryCaller(input)) {
        // A BBS that hands a chain the caller's socket may write DOOR32.SYS
        // comm type 0 all the same, with the socket's number where the
        // handle goes (WWIV does): with no caller on standard input, a
        // connected socket under that number can only be the caller's.
        if (dropFile && dropFile->localHandle && !options.telnet && IsCallerSocket(KindOf(*dropFile->localHandle))) {
            const std::string handle = std::to_string(*dropFile->localHandle);
            return CallerSocket{.descriptor = *dropFile->localHandle,
                                .notice = Quoted(dropFilePath) + " says comm type 0 (local), but standard input is " +
                                          Described(input) + " and descriptor " + handle +
                                          " on its line 2 is a connected socket: the caller is served on socket " +
                                          handle};
        }
        return Problem{"the door has no caller connection: standard input is " + Described(input) + ", and " +
                       WhyNoSocket(options, unusedHandle)};
    }
    if (IsCallerSocket(input) && !options.telnet)
        return CallerSocket{.descriptor = STDIN_FILENO, .notice = std::nullopt};
    return CallerSocket{};
}

} // namespace

std::string DescribedTarget(const ConnectTarget& target)
{
    const std::string host = target.host.find(':') == std::string::npos ? target.host : "[" + target.host + "]";
    return Escaped(host + ":" + std::to_string(target.port));
}

Result<CallerDescription> DescribeCaller(const Options& options)
{
    CallerDescription described;
    CallerProfile& profile = described.profile;
    profile.door = options.DoorMode();
    profile.ansi = options.ansi != AnsiChoice::NoAnsi;
    const bool ansiGiven = options.ansi != AnsiChoice::Unsaid;
    if (ansiGiven)
        profile.ansiFrom = KnownFrom::CommandLine;

    std::optional<DropFile>& dropFile = described.dropFile;
    if (options.dropFile) {
        Result<FoundDropFile> reading = LoadDropFile(*options.dropFile);
        if (!reading)
            return reading.Failure();
        if (reading->notice)
            described.notices.push_back(std::move(*reading->notice));
        described.dropFilePath = std::move(reading->path);
        dropFile = std::move(reading->dropFile);
        if (!ansiGiven) {
            profile.ansi = dropFile->ansi;
            profile.ansiFrom = KnownFrom::DropFile;
        }
        profile.pageLength = dropFile->pageLength;
        profile.node = dropFile->node;
        profile.callerName = dropFile->callerName;
        profile.timeLeft = dropFile->timeLeft;
    }
    if (options.timeLeftSeconds)
        profile.timeLeft = std::chrono::seconds{*options.timeLeftSeconds};
    profile.idleTimeout = options.idleTimeoutSeconds ? std::chrono::seconds{*options.idleTimeoutSeconds}
                          : profile.door             ? DoorIdleTimeout
                                                     : std::chrono::seconds{0};
    return described;
}

Result<ConnectionPlan> PlanConnection(const Options& options, const CallerDescription& described)
{
    ConnectionPlan plan;
    plan.profile = described.profile;
    CallerProfile& profile = plan.profile;
    const bool ansiGiven = options.ansi != AnsiChoice::Unsaid;

    // A connection opened here, to a BBS that bridges the caller, carries
    // what the BBS passes on: plain bytes, unless --socket-data says telnet.
    plan.socketData = options.socketData.value_or(SocketData::Telnet);
    if (options.connect) {
        plan.kind = ConnectionKind::Connect;
        plan.socketData = options.socketData.value_or(SocketData::Raw);
    } else if (profile.door) {
        auto choice = ChooseCallerSocket(options, described.dropFile,
                                         described.dropFilePath.value_or(options.dropFile.value_or("")));
        if (!choice)
            return choice.Failure();
        plan.socket = choice->descriptor;
        plan.notice = std::move(choice->notice);
        plan.kind = plan.socket      ? ConnectionKind::SocketDoor
                    : options.telnet ? ConnectionKind::TelnetService
                                     : ConnectionKind::StdioDoor;
    }
    // A telnet service of its own, with no BBS to say, learns from the
    // terminal's answer whether the caller has ANSI.
    profile.askAnsi = options.telnet && !described.dropFile && !ansiGiven;
    const bool ownClient = plan.kind == ConnectionKind::Connect || plan.kind == ConnectionKind::SocketDoor ||
                           plan.kind == ConnectionKind::TelnetService;
    plan.charset = ChooseCharset(options, profile.door, ownClient, profile);
    // A door that a BBS started comes after the BBS's own screens: what the
    // caller typed before its first page was meant for them. A telnet
    // service is the first the caller meets. A script that holds its keys
    // back for the polls writes them all at once, before the first page:
    // they are its answers.
    profile.dropTypeAhead = profile.door && plan.kind != ConnectionKind::TelnetService && options.keyDelayPolls == 0;
    // A stdio door's output goes through its BBS, which may pass 0xFF on
    // to a telnet client undoubled.
    plan.ffByte = plan.kind == ConnectionKind::StdioDoor && !options.keepFF ? FFByte::AsSpace : FFByte::AsIs;
    return plan;
}

std::string DescribedConnection(const Options& options, const ConnectionPlan& plan)
{
    const auto data = [&plan] { return plan.socketData == SocketData::Raw ? "raw data" : "telnet data"; };
    switch (plan.kind) {
    case ConnectionKind::LocalTerminal:
        return ::isatty(STDOUT_FILENO) == 1 ? "local terminal"
                                            : "local, standard output " + std::string{Describe(KindOf(STDOUT_FILENO))};
    case ConnectionKind::StdioDoor:
        return "stdio door on " +
               std::string{IsPseudoTerminalSlave(STDIN_FILENO) ? "a pseudo-terminal" : Describe(KindOf(STDIN_FILENO))};
    case ConnectionKind::SocketDoor:
        return "socket door FD " + std::to_string(*plan.socket) + ", " + data();
    case ConnectionKind::TelnetService:
        return "telnet service on standard input and output";
    case ConnectionKind::Connect:
        return "--connect " + DescribedTarget(*options.connect) + ", " + data();
    }
    return "";
}

namespace {

// The connection chosen and what is known of the caller before the
// session, as the trace tells them.
void TracePlan(Trace& trace, const Options& options, const ConnectionPlan& plan)
{
    const CallerProfile& caller = plan.profile;
    trace.Line("connection", DescribedConnection(options, plan));
    trace.Line("caller", caller.door ? "a door" : "local", ", ANSI ", caller.ansi, " (", NameOf(caller.ansiFrom),
               caller.askAnsi ? ", the terminal to be asked" : "", "), charset ", CharsetName(plan.charset), " (",
               NameOf(caller.charsetFrom), caller.askCharset ? ", the terminal to be asked" : "",
               "), drop file's page length ", caller.pageLength ? std::to_string(*caller.pageLength) : "none",
               ", time left ", caller.timeLeft ? std::to_string(caller.timeLeft->count()) + " s" : "none",
               ", idle timeout ", caller.idleTimeout,
               caller.dropTypeAhead ? ", keys before the first page dropped" : "");
}

} // namespace

Result<CallerSetup> ConnectCaller(const Options& options, CallerDescription described, Trace* trace)
{
    auto planned = PlanConnection(options, described);
    if (!planned)
        return planned.Failure();
    ConnectionPlan& plan = *planned;
    if (trace != nullptr)
        TracePlan(*trace, options, plan);
    CallerSetup setup{.connection = nullptr,
                      .profile = std::move(plan.profile),
                      .charset = plan.charset,
                      .ffByte = plan.ffByte,
                      .notice = std::move(plan.notice)};

    // The connection to a bridging BBS ends once the session's last bytes
    // are out, and tells the BBS the door is done.
    std::optional<int> socket = plan.socket;
    if (plan.kind == ConnectionKind::Connect) {
        const auto connected = ConnectTcp(options.connect->host, options.connect->port, ConnectTimeout);
        if (!connected)
            return Problem{"--connect " + DescribedTarget(*options.connect) + ": " + connected.Failure().line};
        socket = *connected;
    }
    const ConnectionOrigin origin = plan.kind == ConnectionKind::Connect ? ConnectionOrigin::Opened
                                                                         : ConnectionOrigin::Inherited;
    const bool door = setup.profile.door;
    if (socket && plan.socketData == SocketData::Raw) {
        setup.connection = std::make_unique<RawSocketConnection>(*socket, origin);
    } else if (socket) {
        setup.connection = std::make_unique<TelnetConnection>(*socket, *socket, TelnetFilter::Mode::Data,
                                                              "the caller's connection", origin);
    } else if (plan.kind == ConnectionKind::TelnetService) {
        setup.connection = std::make_unique<TelnetConnection>(STDIN_FILENO, STDOUT_FILENO, TelnetFilter::Mode::Service,
                                                              "the caller's connection", ConnectionOrigin::Opened);
    } else {
        setup.connection = std::make_unique<LocalConnection>(STDIN_FILENO, STDOUT_FILENO,
                                                             door ? SignalKeys::AsKeys : SignalKeys::Keep,
                                                             door ? PtyReader::Bbs : PtyReader::Emulator);
    }
    return setup;
}

} // namespace colourpager
