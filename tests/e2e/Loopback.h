// The caller's side of a door for the end-to-end tests: TCP connections over
// the loopback interface, a telnet client's reading of what the door sent,
// and socat serving colourpager --telnet on a loopback port.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace e2e {

// A descriptor, closed with the object.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor&& other) noexcept : descriptor_(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return descriptor_; }
    int Release();
    void Close();

private:
    int descriptor_ = -1;
};

// A TCP socket listening on 127.0.0.1, on a port of the system's choice;
// closed on exec.
Descriptor ListenOnLoopback();

// The port a socket is bound to.
int LocalPort(const Descriptor& socket);

// Both ends of one TCP connection on 127.0.0.1: the caller's, and the one
// the listening side accepted (what a BBS hands its door). Both close on exec.
struct LoopbackConnection {
    Descriptor caller;
    Descriptor accepted;
};
LoopbackConnection ConnectOverLoopback();

// A loopback port that was free a moment ago (bound to port 0, then closed):
// another process may take it before ours does, so its user retries.
int FreeLoopbackPort();

// A connection to 127.0.0.1:port, or nothing when none is listening.
std::optional<Descriptor> TryConnect(int port);

// The data a telnet client shows of what a server sent: IAC IAC is one 0xFF,
// every command, negotiation and subnegotiation is taken out.
std::string TelnetData(std::string_view raw);

// Telnet commands and options the tests speak.
namespace telnet {
inline constexpr char Iac = '\xff', Will = '\xfb', Wont = '\xfc', Do = '\xfd', Dont = '\xfe', Sb = '\xfa', Se = '\xf0';
inline constexpr char Binary = '\x00', Echo = '\x01', Sga = '\x03', Naws = '\x1f';

std::string Command(char command, char option);
// A window-size report: IAC SB NAWS columns rows IAC SE, 0xFF doubled.
std::string WindowSize(int columns, int rows);
} // namespace telnet

// The caller at the far end of a connection: sends keys and reads all that
// comes, keeping it.
class Caller {
public:
    explicit Caller(Descriptor connection) : connection_(std::move(connection)) {}

    void Send(std::string_view bytes);

    // Reads until the condition holds of what has come so far (raw, with
    // the telnet protocol in it); false when the deadline passed first.
    bool WaitFor(const std::function<bool(const std::string&)>& condition);

    // Reads exactly count bytes, or fewer when the deadline or the end comes first.
    std::string ReadExactly(size_t count);

    // Reads until the other side closes the connection; false when the
    // deadline passed first.
    bool WaitForEnd();

    // The caller hangs up.
    void HangUp() { connection_.Close(); }

    const std::string& Received() const { return received_; }
    std::string Shown() const { return TelnetData(received_); }

private:
    // Takes what has come, waiting at most the timeout; false at the end.
    bool ReadSome(int timeoutMilliseconds);

    Descriptor connection_;
    std::string received_;
    size_t taken_ = 0; // of received_, by ReadExactly
    bool ended_ = false;
};

// socat listening on a loopback port and running colourpager --telnet with
// the arguments for the one connection it takes; socat's process group is
// ended with the object. The colourpager arguments must hold no blank, comma
// or quote (socat splits its EXEC address on them).
class TelnetService {
public:
    explicit TelnetService(const std::vector<std::string>& colourpagerArguments);
    ~TelnetService();
    TelnetService(const TelnetService&) = delete;
    TelnetService& operator=(const TelnetService&) = delete;

    int Port() const { return port_; }

    // Waits until socat listens, starting it again on another port when the
    // port was taken; false when the deadline passed first.
    bool AwaitListening();

    // A connection to the service, once it listens.
    Descriptor Connect();

    // What socat and colourpager wrote on standard error.
    std::string Errors() const;

private:
    void Start();

    std::vector<std::string> arguments_;
    std::string errorsPath_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Where the program is on PATH; empty when it is not.
std::string FindProgram(const std::string& name);

} // namespace e2e
