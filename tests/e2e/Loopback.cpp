#include "tests/e2e/Loopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/Child.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The message is built from errno, so pass the result of a system call before another call can
// overwrite it.
void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string{what} + ": " + std::strerror(errno));
}

sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The port the socket is bound to.
int BoundPort(int socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    Check(::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0, "getsockname");
    return ntohs(address.sin_port);
}

// A file that cannot be opened gives an empty string, not an error.
std::string FileContents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

} // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    // Without this test a self-assignment would close the descriptor it is meant to keep.
    if (this != &other) {
        Close();
        descriptor_ = other.Release();
    }
    return *this;
}

int Descriptor::Release()
{
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

void Descriptor::Close()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    // With -1 stored, a second Close or the destructor does nothing, so a number the system has
    // since reused is not closed by mistake.
    descriptor_ = -1;
}

Descriptor ListenOnLoopback()
{
    Descriptor listener{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    Check(listener.Get() >= 0, "socket");
    // Port 0 lets the system choose; BoundPort reads the choice back after bind.
    const sockaddr_in address = LoopbackAddress(0);
    Check(::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0, "bind");
    Check(::listen(listener.Get(), 4) == 0, "listen");
    return listener;
}

int LocalPort(const Descriptor& socket)
{
    return BoundPort(socket.Get());
}

LoopbackConnection ConnectOverLoopback()
{
    const Descriptor listener = ListenOnLoopback();
    LoopbackConnection connection;
    // The listener's backlog takes the connection before anyone accepts it.
    connection.caller = *TryConnect(BoundPort(listener.Get()));
    connection.accepted = Descriptor{::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC)};
    Check(connection.accepted.Get() >= 0, "accept4");
    return connection;
}

int FreeLoopbackPort()
{
    // The temporary listener lives until the end of the full expression, so the port is read
    // before its socket closes.
    return BoundPort(ListenOnLoopback().Get());
}

// Any failure of connect gives nothing, whatever its errno; only a failure to create the socket
// throws.
std::optional<Descriptor> TryConnect(int port)
{
    Descriptor connection{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    Check(connection.Get() >= 0, "socket");
    const sockaddr_in address = LoopbackAddress(port);
    if (::connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;
    return connection;
}

// Keeps no state between calls, so a sequence cut off at the end of raw is dropped and must be
// parsed again from the start once the rest is there. For example, FF FB 01 41 FF FF gives 41 FF.
std::string TelnetData(std::string_view raw)
{
    using namespace telnet;
    std::string data;
    for (size_t at = 0; at < raw.size(); ++at) {
        if (raw[at] != Iac) {
            data += raw[at];
            continue;
        }
        if (++at >= raw.size())
            break;
        const char command = raw[at];
        if (command == Iac) {
            data += Iac;
        } else if (command == Will || command == Wont || command == Do || command == Dont) {
            ++at;
        } else if (command == Sb) {
            // Stepping over two bytes at an IAC keeps a doubled FF inside the subnegotiation from
            // pairing with a following F0 and ending it early.
            while (at + 1 < raw.size() && !(raw[at] == Iac && raw[at + 1] == Se))
                at += raw[at] == Iac ? 2 : 1;
            // Moves from the closing IAC to its SE, which the for loop then steps past.
            ++at;
        }
    }
    return data;
}

namespace telnet {

std::string Command(char command, char option)
{
    // The braces build the string from three characters, so an option of 0, such as Binary, is
    // kept as a byte.
    return {Iac, command, option};
}

// Each value goes out as two bytes, high one first: 80 by 25 gives FF FA 1F 00 50 00 19 FF F0, and
// 255 columns give 00 FF FF.
std::string WindowSize(int columns, int rows)
{
    std::string report{Iac, Sb, Naws};
    for (const int value : {columns, rows}) {
        for (const char byte : {static_cast<char>(value >> 8), static_cast<char>(value & 0xff)}) {
            report += byte;
            if (byte == Iac)
                report += Iac;
        }
    }
    return report + Iac + Se;
}

} // namespace telnet

void Caller::Send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error that Check throws, where SIGPIPE would end the test process.
        const ssize_t count = ::send(connection_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        Check(count > 0, "send");
        bytes.remove_prefix(static_cast<size_t>(count));
    }
}

bool Caller::ReadSome(int timeoutMilliseconds)
{
    if (ended_)
        return false;
    pollfd ready{connection_.Get(), POLLIN, 0};
    // A timeout is not the end: true means only that more may still come.
    if (::poll(&ready, 1, timeoutMilliseconds) <= 0)
        return true;
    char chunk[4096];
    // A receive error other than EINTR, such as a reset, counts as the end just as an orderly
    // close does.
    const ssize_t count = ::recv(connection_.Get(), chunk, sizeof chunk, 0);
    if (count > 0)
        received_.append(chunk, static_cast<size_t>(count));
    else if (count == 0 || errno != EINTR)
        ended_ = true;
    return !ended_;
}

bool Caller::WaitFor(const std::function<bool(const std::string&)>& condition)
{
    const auto end = Clock::now() + Deadline;
    while (!condition(received_) && Clock::now() < end)
        if (!ReadSome(20))
            break;
    // Asked once more because the last read may have met the condition just as the connection
    // ended or the deadline passed.
    return condition(received_);
}

// taken_ advances only by what was returned, so it never passes the end of received_. With 5 bytes
// received, 3 taken and 4 asked for, it waits for 7; if none come it returns 2 and taken_ becomes
// 5.
std::string Caller::ReadExactly(size_t count)
{
    WaitFor([&](const std::string& received) { return received.size() >= taken_ + count; });
    const std::string bytes = received_.substr(taken_, count);
    taken_ += bytes.size();
    return bytes;
}

bool Caller::WaitForEnd()
{
    const auto end = Clock::now() + Deadline;
    while (!ended_ && Clock::now() < end)
        ReadSome(20);
    return ended_;
}

TelnetService::TelnetService(const std::vector<std::string>& colourpagerArguments) : arguments_(colourpagerArguments)
{
    char pattern[] = "/tmp/colourpager-socat-XXXXXX";
    const int descriptor = ::mkstemp(pattern);
    Check(descriptor >= 0, "mkstemp");
    ::close(descriptor);
    errorsPath_ = pattern;
    Start();
}

TelnetService::~TelnetService()
{
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::unlink(errorsPath_.c_str());
}

void TelnetService::Start()
{
    port_ = FreeLoopbackPort();
    std::string command = COLOURPAGER_BINARY " --telnet";
    for (const auto& argument : arguments_)
        command += " " + argument;
    const std::string listen = "TCP-LISTEN:" + std::to_string(port_) + ",bind=127.0.0.1,reuseaddr";
    // Truncating removes the output of an earlier socat, whose "listening on" would otherwise be
    // taken for the new one's.
    const Descriptor errors{::open(errorsPath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)};
    Check(errors.Get() >= 0, "open");
    // -d -d: socat says when it listens, which is when a connection can come.
    // A group of its own, so that socat and the colourpager it starts end together.
    pid_ = StartProgram({"socat", "-d", "-d", listen, "EXEC:" + command},
                        ChildStart().Output(errors.Get()).Errors(errors.Get()).OwnProcessGroup());
}

// May change port_ through Start, so read Port() after this returns.
bool TelnetService::AwaitListening()
{
    return WaitUntil([&] {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The process is already reaped; forgetting its number keeps the destructor from
            // signalling a group that is no longer ours, should Start throw.
            pid_ = -1;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                throw std::runtime_error("socat could not be started: run scripts/install-deps");
            // Most likely another process took the port first: another one.
            Start();
            return false;
        }
        return FileContents(errorsPath_).find("listening on") != std::string::npos;
    });
}

// Throws with socat's output in the message, both when the wait fails and when the connection is
// refused.
Descriptor TelnetService::Connect()
{
    if (AwaitListening())
        if (auto connection = TryConnect(port_))
            return std::move(*connection);
    throw std::runtime_error("no connection to socat on port " + std::to_string(port_) + ": " + Errors());
}

std::string TelnetService::Errors() const
{
    return FileContents(errorsPath_);
}

std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry in PATH, as between the colons of "/bin::/usr/bin", means the current
        // directory.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

} // namespace e2e
