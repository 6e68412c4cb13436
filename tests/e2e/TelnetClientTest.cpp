// A real telnet client (inetutils telnet) in a tmux window, connected to
// colourpager --telnet behind socat, or to a socket door whose BBS has
// negotiated the connection (the window size too) before it started the
// door: what a caller sees and types, read with capture-pane and typed with
// send-keys.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/Child.h"
#include "tests/e2e/Loopback.h"
#include "tests/e2e/Tmux.h"

namespace e2e {
namespace {

std::string BulletinLine(int number)
{
    return "Line " + std::to_string(number) + " of the news, read through telnet.";
}

TEST(RealTelnetClient, ShowsPagesBehindTheMorePromptOnTheBottomRow)
{
    ASSERT_NE(FindProgram("tmux"), "") << "tmux is missing: run scripts/install-deps";
    ASSERT_NE(FindProgram("telnet"), "") << "telnet is missing: run scripts/install-deps";
    std::string text;
    for (int number = 1; number <= 100; ++number)
        text += BulletinLine(number) + "\r\n";
    TempFile file(text);
    TelnetService service({"--seed", "1", file.Path(), "1"});
    ASSERT_TRUE(service.AwaitListening()) << service.Errors();

    Tmux tmux;
    tmux.Run({"new-session", "-d", "-s", "door", "-x", "80", "-y", "25",
              "telnet 127.0.0.1 " + std::to_string(service.Port())});
    // The client reports its 25 rows: 24 lines a page, the prompt below them.
    const auto pageShown = [&](int firstLine) {
        return tmux.WaitForScreen([&](const std::vector<std::string>& rows) {
            return rows.size() > 25 && rows[1] == BulletinLine(firstLine) && rows[24] == BulletinLine(firstLine + 23) &&
                   rows[25].find("MoRe") != std::string::npos;
        });
    };
    ASSERT_TRUE(pageShown(1)) << tmux.Run({"capture-pane", "-p", "-t", "door"}) << service.Errors();

    tmux.Run({"send-keys", "-t", "door", "y"});
    EXPECT_TRUE(pageShown(25)) << tmux.Run({"capture-pane", "-p", "-t", "door"});
}

// A BBS in front of a socket door: it takes the telnet client's call on a
// loopback port of its own, negotiates as a BBS does (echo, go-ahead
// suppression, binary, and the window size, which the door then never
// hears), and starts the door on the caller's socket, named in DOOR32.SYS.
class SocketDoorBbs {
public:
    explicit SocketDoorBbs(std::vector<std::string> doorArguments)
        : listener_(ListenOnLoopback()),
          arguments_(std::move(doorArguments))
    {
    }

    int Port() const { return BoundPort(listener_); }

    // Takes the call, negotiates and starts the door; false when the
    // deadline passed first.
    bool AnswerCall()
    {
        pollfd call{.fd = listener_.Get(), .events = POLLIN, .revents = 0};
        if (!WaitUntil([&] { return ::poll(&call, 1, 0) == 1; }))
            return false;
        Descriptor socket{::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC)};
        if (socket.Get() < 0)
            return false;
        {
            using namespace telnet;
            Caller negotiation(Descriptor{::fcntl(socket.Get(), F_DUPFD_CLOEXEC, 0)});
            negotiation.Send(Command(Will, Echo) + Command(Will, Sga) + Command(Will, Binary) + Command(Do, Binary) +
                             Command(Do, Naws));
            // The client in character mode, its window size taken.
            const std::string echo = Command(Do, Echo);
            const std::string size = std::string{Iac, Sb, Naws};
            if (!negotiation.WaitFor([&](const std::string& raw) {
                    const size_t report = raw.find(size);
                    return raw.find(echo) != std::string::npos && report != std::string::npos &&
                           raw.find(std::string{Iac, Se}, report) != std::string::npos;
                }))
                return false;
        }
        dropFile_.emplace("2\r\n" + std::to_string(socket.Get()) +
                              "\r\n115200\r\nAmber Glow BBS\r\n42\r\nAda Lovelace\r\nada\r\n100\r\n60\r\n1\r\n3\r\n",
                          "door32.sys");
        std::vector<std::string> arguments{"--dropfile", dropFile_->Path()};
        arguments.insert(arguments.end(), arguments_.begin(), arguments_.end());
        door_.emplace(arguments, ChildStart().Inherit(socket.Get()));
        return true;
    }

    std::string Errors() const { return door_ ? door_->Errors() : ""; }

private:
    Descriptor listener_;
    std::vector<std::string> arguments_;
    std::optional<TempFile> dropFile_;
    std::optional<PipedChild> door_;
};

enum class Host { SocketDoor, TelnetService };

struct RealClientCase {
    const char* name;
    Host host;
    int rows; // of the client's window
};

void PrintTo(const RealClientCase& value, std::ostream* out)
{
    *out << value.name;
}

// A line with a character beyond ASCII, which shows right only in the
// charset the door found the terminal to show.
std::string CafeLine(int number)
{
    return "Line " + std::to_string(number) + " of the caf\u00e9 news \u2500 read through telnet.";
}

class RealTelnetClientOf : public testing::TestWithParam<RealClientCase> {};

// Nothing tells the door the window's rows but the terminal's answer (for
// the service, the client's window-size report too): every page is cut for
// them, its lines whole, the More prompt on the bottom row.
TEST_P(RealTelnetClientOf, GetsPagesCutForItsWindow)
{
    ASSERT_NE(FindProgram("tmux"), "") << "tmux is missing: run scripts/install-deps";
    ASSERT_NE(FindProgram("telnet"), "") << "telnet is missing: run scripts/install-deps";
    const RealClientCase& c = GetParam();
    std::string text;
    for (int number = 1; number <= 3 * c.rows; ++number)
        text += CafeLine(number) + "\r\n";
    TempFile file(text);
    const std::vector<std::string> arguments{"--seed", "1", file.Path(), "1"};
    std::optional<TelnetService> service;
    std::optional<SocketDoorBbs> bbs;
    int port = 0;
    if (c.host == Host::TelnetService) {
        service.emplace(arguments);
        ASSERT_TRUE(service->AwaitListening()) << service->Errors();
        port = service->Port();
    } else {
        bbs.emplace(arguments);
        port = bbs->Port();
    }

    Tmux tmux;
    tmux.Run({"new-session", "-d", "-s", "door", "-x", "80", "-y", std::to_string(c.rows),
              "telnet 127.0.0.1 " + std::to_string(port)});
    if (bbs) {
        ASSERT_TRUE(bbs->AnswerCall()) << tmux.Run({"capture-pane", "-p", "-t", "door"});
    }
    const auto errors = [&] { return service ? service->Errors() : bbs->Errors(); };
    const auto pageShown = [&](int firstLine) {
        return tmux.WaitForScreen([&](const std::vector<std::string>& rows) {
            if (static_cast<int>(rows.size()) <= c.rows || rows[c.rows].find("MoRe") == std::string::npos)
                return false;
            for (int row = 1; row < c.rows; ++row)
                if (rows[row] != CafeLine(firstLine + row - 1))
                    return false;
            return true;
        });
    };
    ASSERT_TRUE(pageShown(1)) << tmux.Run({"capture-pane", "-p", "-t", "door"}) << errors();
    tmux.Run({"send-keys", "-t", "door", "y"});
    EXPECT_TRUE(pageShown(c.rows)) << tmux.Run({"capture-pane", "-p", "-t", "door"}) << errors();
}

INSTANTIATE_TEST_SUITE_P(Cases, RealTelnetClientOf,
                         testing::Values(RealClientCase{"SocketDoorIn25Rows", Host::SocketDoor, 25},
                                         RealClientCase{"SocketDoorIn40Rows", Host::SocketDoor, 40},
                                         RealClientCase{"TelnetServiceIn25Rows", Host::TelnetService, 25},
                                         RealClientCase{"TelnetServiceIn40Rows", Host::TelnetService, 40}),
                         [](const testing::TestParamInfo<RealClientCase>& param) {
                             return std::string{param.param.name};
                         });

} // namespace
} // namespace e2e
