// colourpager --telnet as a telnet service behind socat, with the test as
// the telnet client: the offers it makes, the client's window size followed,
// keys and Enter as a client sends them, a client that refuses it all, and
// one that reads nothing, whose keepalives are no keys to the idle timeout.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <ostream>
#include <sys/socket.h>

#include "tests/e2e/Child.h"
#include "tests/e2e/LogChecks.h"
#include "tests/e2e/Loopback.h"
#include "tests/e2e/ScreenChecks.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

using namespace telnet;

// IAC WILL ECHO, WILL SGA, WILL BINARY, DO BINARY, DO NAWS.
const std::string Offers = Command(Will, Echo) + Command(Will, Sga) + Command(Will, Binary) + Command(Do, Binary) +
                           Command(Do, Naws);

struct ClientCase {
    const char* name;
    std::string answers; // to the offers
    int rows;            // the screen rows colourpager pages for
};

// Failures name the case, not its bytes.
void PrintTo(const ClientCase& value, std::ostream* out)
{
    *out << value.name;
}

// What the client's screen shows of what has come.
class ClientScreen {
public:
    ClientScreen(const Caller& caller, int rows) : screen_(rows, 80) { screen_.FeedCp437(caller.Shown()); }
    bool ShowsMore() const { return e2e::ShowsMore(screen_); }
    std::string Row(int row) const { return screen_.RowText(row); }

private:
    screen::Screen screen_;
};

// The client's screen as the session left it, before its closing reset and
// line end scrolled it.
std::string FirstRowBeforeTheEnd(const Caller& caller, int rows)
{
    std::string shown = caller.Shown();
    if (shown.ends_with("\033[0m\r\n"))
        shown.resize(shown.size() - 6);
    screen::Screen screen(rows, 80);
    screen.FeedCp437(shown);
    return screen.RowText(1);
}

class TelnetServiceClient : public testing::TestWithParam<ClientCase> {};

TEST_P(TelnetServiceClient, GetsAPagedSessionThatKeysDrive)
{
    const int rows = GetParam().rows;
    const int perPage = rows - 1;
    TempFile text(NumberedLines(5 * perPage));
    TelnetService service({"--ansi", "--seed", "1", text.Path(), "1"});
    Caller caller(service.Connect());

    EXPECT_EQ(caller.ReadExactly(Offers.size()), Offers) << "not the offers, or not first";
    caller.Send(GetParam().answers);

    const auto pageShown = [&](int page) {
        return caller.WaitFor([&](const std::string&) {
            const ClientScreen screen(caller, rows);
            return screen.ShowsMore() && screen.Row(1) == NumberedLine(1 + (page - 1) * perPage);
        });
    };
    ASSERT_TRUE(pageShown(1)) << "no first page with the More prompt on row " << rows << "\n" << service.Errors();
    EXPECT_EQ(ClientScreen(caller, rows).Row(perPage), NumberedLine(perPage));

    caller.Send("y");
    ASSERT_TRUE(pageShown(2)) << "\"y\" did not page on";

    // A client in line mode ends Enter with CR LF: one Enter, one page.
    caller.Send("\r\n");
    ASSERT_TRUE(pageShown(3)) << "Enter as CR LF did not page on";
    caller.Send("n");

    ASSERT_TRUE(caller.WaitForEnd()) << "the session did not end";
    EXPECT_EQ(FirstRowBeforeTheEnd(caller, rows), NumberedLine(1 + 2 * perPage)) << "a page was skipped";
    EXPECT_TRUE(caller.Received().ends_with("\033[0m\r\n")) << "no closing reset last";
}

INSTANTIATE_TEST_SUITE_P(Cases, TelnetServiceClient,
                         testing::Values(ClientCase{"AgreesAndReports30Rows",
                                                    Command(Do, Echo) + Command(Do, Sga) + Command(Do, Binary) +
                                                        Command(Will, Binary) + Command(Will, Naws) +
                                                        WindowSize(80, 30),
                                                    30},
                                         ClientCase{"RefusesEveryOption",
                                                    Command(Dont, Echo) + Command(Dont, Sga) + Command(Dont, Binary) +
                                                        Command(Wont, Binary) + Command(Wont, Naws),
                                                    24}),
                         [](const testing::TestParamInfo<ClientCase>& param) { return std::string{param.param.name}; });

// A client that resizes its window mid-session gets its next page cut for it.
TEST(TelnetService, FollowsALaterWindowSizeReport)
{
    TempFile text(NumberedLines(100));
    TelnetService service({"--ansi", "--seed", "1", text.Path(), "1"});
    Caller caller(service.Connect());
    EXPECT_EQ(caller.ReadExactly(Offers.size()), Offers);
    caller.Send(Command(Will, Naws) + WindowSize(80, 30));
    ASSERT_TRUE(caller.WaitFor([&](const std::string&) { return ClientScreen(caller, 30).ShowsMore(); }));

    caller.Send(WindowSize(80, 40) + "y");
    ASSERT_TRUE(caller.WaitFor([&](const std::string&) {
        const ClientScreen screen(caller, 40);
        return screen.ShowsMore() && screen.Row(1) == NumberedLine(30);
    })) << "the next page is not cut for 40 rows";
    EXPECT_EQ(ClientScreen(caller, 40).Row(39), NumberedLine(68));
    caller.HangUp();
}

// Under inetd the service holds the caller's connection alone: at its end
// the connection closes, and one closed with keys still unread is reset,
// which throws away what the caller had not been sent yet. The service ends
// its sending behind its last byte instead: the caller reads everything,
// then the end, with no reset.
TEST(TelnetService, EndsItsConnectionWithoutAResetForKeysUnread)
{
    TempFile text(NumberedLines(3));
    LoopbackConnection connection = ConnectOverLoopback();
    const int accepted = connection.accepted.Get();
    const pid_t pid = StartColourPager({"--telnet", "--ansi", "--charset", "cp437", "--poll-us", "0", text.Path()},
                                       ChildStart().Input(accepted).Output(accepted).Errors(accepted));
    connection.accepted.Close();
    const int caller = connection.caller.Get();
    // Enter answers the prompt at the end; the keys behind it, more than
    // the service's queue holds, are never read.
    std::string keys = "\r" + std::string(256 * 1024, 'x');
    std::string received;
    bool ended = false;
    int error = 0;
    ASSERT_TRUE(WaitUntil([&] {
        if (!keys.empty()) {
            const ssize_t sent = ::send(caller, keys.data(), keys.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0)
                keys.erase(0, static_cast<size_t>(sent));
        }
        char chunk[4096];
        for (ssize_t got; (got = ::recv(caller, chunk, sizeof chunk, MSG_DONTWAIT)) != 0;) {
            if (got < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    ended = true, error = errno;
                return ended;
            }
            received.append(chunk, static_cast<size_t>(got));
        }
        ended = true;
        return true;
    }));
    EXPECT_EQ(error, 0) << std::strerror(error);
    EXPECT_TRUE(TelnetData(received).ends_with("\033[0m\r\n")) << "no closing reset last";
    EXPECT_EQ(WaitForExitOf(pid), 0);
}

// A client that reads nothing, so the first page fills the connection and
// the service waits for room, and sends the same bytes every 300 ms for a
// while: IAC NOP keepalives, as many clients do, which are no keys and hold
// off no idle timeout; or keys, which the service cannot answer yet but
// which show that the caller is there.
struct FrozenClientCase {
    const char* name;
    std::string sent;
    bool holdsOffTheTimeout; // still running when the client stops sending
};

void PrintTo(const FrozenClientCase& value, std::ostream* out)
{
    *out << value.name;
}

class FrozenClient : public testing::TestWithParam<FrozenClientCase> {};

TEST_P(FrozenClient, IsEndedAtItsIdleTimeoutOnlyWithoutKeys)
{
    // A colour change at every character: a page far larger than the
    // connection's buffers, made small.
    std::string page;
    for (int line = 0; line < 24; ++line) {
        for (int pair = 0; pair < 39; ++pair)
            page += line % 2 == 0 ? "a1" : "1a";
        page += "\n";
    }
    TempFile text(page + page);
    TempFile log("", "session.log");
    const Descriptor listener = ListenOnLoopback();
    Descriptor client{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    const int smallest = 1;
    ASSERT_EQ(::setsockopt(client.Get(), SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(BoundPort(listener)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    std::optional<Descriptor> accepted = AcceptWithin(listener);
    ASSERT_TRUE(accepted);
    ASSERT_EQ(::setsockopt(accepted->Get(), SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest), 0);
    PipedChild child({"--telnet", "--ansi", "--idle-timeout", "2", "--log", log.Path(), text.Path()},
                     ChildStart().Input(accepted->Get()).Output(accepted->Get()), Piped::ErrorsOnly);
    accepted->Close();

    // Eight seconds of sending: four times the idle timeout, after the
    // second the negotiation takes, ample for the session's end and its
    // second of grace for the closing line.
    const std::string& sent = GetParam().sent;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds{8};
    auto next = std::chrono::steady_clock::now();
    WaitUntil([&] {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return true;
        if (now >= next) {
            ::send(client.Get(), sent.data(), sent.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            next += std::chrono::milliseconds{300};
        }
        return !child.Running();
    });
    EXPECT_EQ(child.Running(), GetParam().holdsOffTheTimeout);
    EXPECT_EQ(child.WaitForExit(), 0);
    EXPECT_EQ(child.Errors(), "colourpager: session ended: no key from the caller for 2 seconds\n");
    const std::vector<std::string> logged = LinesOf(ReadFile(log.Path()));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(Field(logged[0], "ended"), "idle") << logged[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, FrozenClient,
                         testing::Values(FrozenClientCase{"SendingKeepalives", {Iac, '\xf1'}, false},
                                         FrozenClientCase{"TypingKeys", "x", true}),
                         [](const testing::TestParamInfo<FrozenClientCase>& param) {
                             return std::string{param.param.name};
                         });

} // namespace
} // namespace e2e
