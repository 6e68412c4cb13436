// A door's last bytes at its end: on a TCP connection of its own, they are
// all acknowledged before the process may close it, keys unread or not; the
// wait for that, and the linger on a pseudo-terminal, end at a stop signal;
// and which descriptors are a pseudo-terminal's slave, the one kind whose
// reader cannot be seen to have read.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <netinet/in.h>
#include <ostream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "runner/connection/BbsTerminal.h"
#include "runner/connection/Delivery.h"
#include "runner/connection/TerminalMode.h"
#include "runner/signals/Signals.h"

namespace {

using namespace std::chrono_literals;
using colourpager::Clock;

// Every wait of these tests ends at what it waits for, or fails after this long.
constexpr auto Deadline = 10s;

// A descriptor, closed with the object.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
        return *this;
    }
    int Get() const { return descriptor_; }
    void Close()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = -1;
    }

private:
    int descriptor_;
};

// A TCP connection over loopback: the door's end, connected as --connect
// connects, and the BBS's, accepted with a small receive buffer, so that
// what the door sends soon waits in the door's own queue.
struct Connection {
    Descriptor door;
    Descriptor bbs;
};

void Connect(Connection& connection)
{
    const Descriptor listener{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    const int small = 4096;
    ASSERT_EQ(::setsockopt(listener.Get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.Get(), 1), 0);
    ASSERT_EQ(::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    connection.door = Descriptor{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    ASSERT_EQ(::connect(connection.door.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    connection.bbs = Descriptor{::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC)};
    ASSERT_GE(connection.bbs.Get(), 0);
}

// Writes to the door's end until it takes no more; how much it took.
size_t FillDoorsQueue(int door)
{
    const std::string block(4096, 'x');
    size_t sent = 0;
    for (;;) {
        const ssize_t count = ::send(door, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count <= 0)
            return sent;
        sent += static_cast<size_t>(count);
    }
}

// Whether the descriptor has something to read within the deadline.
bool Readable(int descriptor)
{
    pollfd ready{descriptor, POLLIN, 0};
    return ::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds{Deadline}.count())) == 1;
}

struct Received {
    size_t bytes = 0;
    bool endedCleanly = false; // the door's end came, not a reset
};

// What the BBS reads until the door's end, a reset or the deadline.
Received ReadToTheEnd(int bbs)
{
    Received received;
    char chunk[65536];
    const auto end = Clock::now() + Deadline;
    while (Clock::now() < end && Readable(bbs)) {
        const ssize_t count = ::recv(bbs, chunk, sizeof chunk, 0);
        if (count <= 0) {
            received.endedCleanly = count == 0;
            break;
        }
        received.bytes += static_cast<size_t>(count);
    }
    return received;
}

struct ClosingCase {
    const char* name;
    bool delivered; // the door waits for its bytes to be acknowledged before it closes
    bool allArrive;
};

void PrintTo(const ClosingCase& value, std::ostream* out)
{
    *out << value.name;
}

class OwnConnectionEnd : public testing::TestWithParam<ClosingCase> {};

// The door's queue holds more than the BBS has taken, and a key came that
// the door never read: a plain close resets the connection and throws the
// queue away, which shows the case catches a door that closes too soon.
TEST_P(OwnConnectionEnd, WithKeysUnread)
{
    Connection connection;
    ASSERT_NO_FATAL_FAILURE(Connect(connection));
    const size_t sent = FillDoorsQueue(connection.door.Get());
    ASSERT_GT(sent, 0u);
    ASSERT_EQ(::send(connection.bbs.Get(), "n", 1, MSG_NOSIGNAL), 1);
    ASSERT_TRUE(Readable(connection.door.Get()));

    // The BBS reads on while the door ends.
    auto received = std::async(std::launch::async, ReadToTheEnd, connection.bbs.Get());
    if (GetParam().delivered) {
        EXPECT_TRUE(colourpager::DeliverOnOwnConnection(connection.door.Get(), Clock::now() + Deadline));
    }
    connection.door.Close();
    const Received result = received.get();

    if (GetParam().allArrive) {
        EXPECT_EQ(result.bytes, sent);
        EXPECT_TRUE(result.endedCleanly) << "the connection was reset";
    } else {
        EXPECT_LT(result.bytes, sent);
        EXPECT_FALSE(result.endedCleanly);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnConnectionEnd,
                         testing::Values(ClosingCase{"DeliveredFirst", true, true},
                                         ClosingCase{"ClosedAtOnce", false, false}),
                         [](const testing::TestParamInfo<ClosingCase>& param) {
                             return std::string{param.param.name};
                         });

TEST(OwnConnectionEnd, ABbsThatNeverReadsHoldsTheEndOnlyUntilTheMomentGiven)
{
    Connection connection;
    ASSERT_NO_FATAL_FAILURE(Connect(connection));
    ASSERT_GT(FillDoorsQueue(connection.door.Get()), 0u);
    auto delivered = std::async(std::launch::async, [&] {
        return colourpager::DeliverOnOwnConnection(connection.door.Get(), Clock::now() + 100ms);
    });
    ASSERT_EQ(delivered.wait_for(Deadline), std::future_status::ready) << "the wait did not end";
    EXPECT_FALSE(delivered.get());
}

TEST(OwnConnectionEnd, AConnectionAlreadyResetEndsAtOnce)
{
    Connection connection;
    ASSERT_NO_FATAL_FAILURE(Connect(connection));
    ASSERT_GT(FillDoorsQueue(connection.door.Get()), 0u);
    // The BBS goes with data unread: its close resets the connection.
    connection.bbs.Close();
    ASSERT_TRUE(Readable(connection.door.Get()));
    auto delivered = std::async(std::launch::async, [&] {
        return colourpager::DeliverOnOwnConnection(connection.door.Get(), Clock::now() + 1h);
    });
    ASSERT_EQ(delivered.wait_for(Deadline), std::future_status::ready) << "the wait did not end";
    EXPECT_FALSE(delivered.get());
}

// Whether the process is blocked at the wait point (the kernel's record of
// the system call it is in).
bool BlockedInWait(pid_t pid)
{
    std::ifstream record("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return record >> number && number == SYS_ppoll;
}

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = Clock::now() + Deadline;
    while (Clock::now() < end) {
        if (condition())
            return true;
        ::poll(nullptr, 0, 10);
    }
    return condition();
}

// Exit statuses of the child that waits.
constexpr int ReturnedEarly = 10;
constexpr int ReturnedAtTheEnd = 11;

struct SignalCase {
    const char* name;
    int signal;
    int status;
};

void PrintTo(const SignalCase& value, std::ostream* out)
{
    *out << value.name;
}

class LingerSignal : public testing::TestWithParam<SignalCase> {};

// A child lingers (a stop signal would end it, so it has a process of its
// own) and is sent the signal while it waits.
TEST_P(LingerSignal, EndsTheLingerOnlyWhenAStop)
{
    const auto linger = GetParam().status == ReturnedEarly ? Clock::duration{1h} : Clock::duration{300ms};
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        colourpager::InstallSignalHandlers();
        const auto end = Clock::now() + linger;
        colourpager::LingerUntil(end);
        ::_exit(Clock::now() < end ? ReturnedEarly : ReturnedAtTheEnd);
    }
    EXPECT_TRUE(WaitUntil([pid] { return BlockedInWait(pid); }));
    ::kill(pid, GetParam().signal);
    int status = -1;
    const bool ended = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "the linger did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Cases, LingerSignal,
                         testing::Values(SignalCase{"Sigterm", SIGTERM, ReturnedEarly},
                                         SignalCase{"Sighup", SIGHUP, ReturnedEarly},
                                         SignalCase{"Sigtstp", SIGTSTP, ReturnedEarly},
                                         SignalCase{"Sigwinch", SIGWINCH, ReturnedAtTheEnd},
                                         SignalCase{"Sigcont", SIGCONT, ReturnedAtTheEnd}),
                         [](const testing::TestParamInfo<SignalCase>& param) { return std::string{param.param.name}; });

// A clock of the test's own that each wait moves on by its whole time.
class PassingClock final : public colourpager::WaitPlace {
public:
    Clock::time_point Now() override { return Clock::time_point{} + now_; }
    colourpager::Wake Wait(const colourpager::WaitRequest& request) override
    {
        ++waits_;
        now_ += request.timeout.value_or(Clock::duration::zero());
        return colourpager::Wake::Timeout;
    }
    int Waits() const { return waits_; }

private:
    Clock::duration now_{};
    int waits_ = 0;
};

// The linger is counted and waited on the place given, as the session's
// other waits are: on a clock of the test's own an hour of it passes at once.
TEST(LingerPlace, WaitsOnThePlacesClock)
{
    PassingClock place;
    colourpager::LingerUntil(place.Now() + 1h, place);
    EXPECT_GT(place.Waits(), 0);
    EXPECT_EQ(place.Now(), Clock::time_point{} + 1h);
}

struct SlaveCase {
    const char* name;
    std::function<int(std::vector<Descriptor>&)> open;
    bool slave;
};

void PrintTo(const SlaveCase& value, std::ostream* out)
{
    *out << value.name;
}

int Keep(std::vector<Descriptor>& opened, int descriptor)
{
    opened.emplace_back(descriptor);
    return descriptor;
}

// The master (or slave) of a new pseudo-terminal.
int PseudoTerminalEnd(std::vector<Descriptor>& opened, bool wantSlave)
{
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return -1;
    Keep(opened, master);
    Keep(opened, slave);
    return wantSlave ? slave : master;
}

class PseudoTerminalSlave : public testing::TestWithParam<SlaveCase> {};

TEST_P(PseudoTerminalSlave, IsToldFromOtherDescriptors)
{
    std::vector<Descriptor> opened;
    const int descriptor = GetParam().open(opened);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(colourpager::IsPseudoTerminalSlave(descriptor), GetParam().slave);
}

// A door on a pseudo-terminal's slave is on its BBS's; a local run's is the
// caller's own, whatever its output is.
TEST_P(PseudoTerminalSlave, IsTheBbssOnlyInADoor)
{
    std::vector<Descriptor> opened;
    const int descriptor = GetParam().open(opened);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(colourpager::IsBbsPseudoTerminal(true, descriptor), GetParam().slave);
    EXPECT_FALSE(colourpager::IsBbsPseudoTerminal(false, descriptor));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PseudoTerminalSlave,
    testing::Values(SlaveCase{"Slave", [](auto& opened) { return PseudoTerminalEnd(opened, true); }, true},
                    SlaveCase{"SlaveOpenedByName",
                              [](auto& opened) {
                                  const int slave = PseudoTerminalEnd(opened, true);
                                  const std::string path = "/proc/self/fd/" + std::to_string(slave);
                                  return Keep(opened, ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
                              },
                              true},
                    SlaveCase{"Master", [](auto& opened) { return PseudoTerminalEnd(opened, false); }, false},
                    SlaveCase{"Pipe",
                              [](auto& opened) {
                                  int ends[2];
                                  if (::pipe2(ends, O_CLOEXEC) != 0)
                                      return -1;
                                  Keep(opened, ends[0]);
                                  return Keep(opened, ends[1]);
                              },
                              false},
                    SlaveCase{"Socket",
                              [](auto& opened) {
                                  int ends[2];
                                  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
                                      return -1;
                                  Keep(opened, ends[0]);
                                  return Keep(opened, ends[1]);
                              },
                              false},
                    SlaveCase{"DevNull",
                              [](auto& opened) { return Keep(opened, ::open("/dev/null", O_WRONLY | O_CLOEXEC)); },
                              false},
                    SlaveCase{"RegularFile",
                              [](auto& opened) { return Keep(opened, ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC)); },
                              false},
                    SlaveCase{"Closed", [](auto&) { return 1000; }, false}),
    [](const testing::TestParamInfo<SlaveCase>& param) { return std::string{param.param.name}; });

} // namespace
