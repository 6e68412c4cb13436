// What a descriptor is, as the door's start-up sees it, on real descriptors:
// only a connected stream socket is a caller's connection, and every other
// kind has a name for the line that says so.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <ostream>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "runner/connection/DescriptorKind.h"

namespace {

using colourpager::DescriptorKind;

// Descriptors opened for one case, closed after it.
class Opened {
public:
    // The destructor runs when the test body returns, so each kept descriptor stays open while its
    // kind is asked. A number closed by a case itself must not be kept, or it would be closed a
    // second time here, perhaps after something else had taken the same number.
    ~Opened()
    {
        for (const int descriptor : descriptors_)
            ::close(descriptor);
    }
    // Hands back what it was given, failures too, so a case can open, keep and return in one
    // expression and a -1 still reaches the test's assertion.
    int Keep(int descriptor)
    {
        // A failed open gives -1, which is no descriptor and must not reach close.
        if (descriptor >= 0)
            descriptors_.push_back(descriptor);
        return descriptor;
    }

private:
    std::vector<int> descriptors_;
};

// The port stays 0 from the value initialisation, so bind picks a free one and tests running side
// by side do not compete for a fixed port.
sockaddr_in Loopback()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int Listening(Opened& opened)
{
    const int listener = opened.Keep(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = Loopback();
    // A socket that could not be made is -1 here and makes bind fail, so this one check covers all
    // three calls.
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0)
        return -1;
    return listener;
}

// The accepted end of a TCP connection over loopback.
int Accepted(Opened& opened)
{
    const int listener = Listening(opened);
    sockaddr_in address{};
    // getsockname reads this as the room it may fill, so it needs the size before the call. The
    // address it writes holds the port the kernel picked, which the caller has to connect to.
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int caller = opened.Keep(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The kernel completes a loopback connection in the listener's backlog before anyone accepts
    // it, so one thread can connect first and accept afterwards without blocking.
    if (::connect(caller, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return opened.Keep(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

// Gives one end of a connected Unix pair of the socket type asked for: SOCK_STREAM carries a byte
// stream, SOCK_SEQPACKET is connected too but keeps packets apart, so the two must get different
// kinds.
int Pair(Opened& opened, int type)
{
    int ends[2];
    if (::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    // The other end is kept as well: closed now, it would leave the end under test without a peer.
    opened.Keep(ends[1]);
    return opened.Keep(ends[0]);
}

// One kind of descriptor and what must be said of it. The open function returns a descriptor of 0
// or more, or -1 when the system refused, and leaves the closing to Opened.
struct DescriptorCase {
    const char* name;
    std::function<int(Opened&)> open;
    DescriptorKind kind;
    const char* described;
};

void PrintTo(const DescriptorCase& value, std::ostream* out)
{
    *out << value.name;
}

class KindOfDescriptor : public testing::TestWithParam<DescriptorCase> {};

TEST_P(KindOfDescriptor, IsToldAndNamed)
{
    Opened opened;
    // Declared after Opened, the number is used while its owner lives. A -1 stops the test at the
    // next line, so a system that cannot open the descriptor is not mistaken for a wrong kind.
    const int descriptor = GetParam().open(opened);
    ASSERT_GE(descriptor, 0) << "could not open the descriptor";
    const DescriptorKind kind = colourpager::KindOf(descriptor);
    EXPECT_EQ(kind, GetParam().kind);
    EXPECT_EQ(colourpager::Describe(kind), GetParam().described);
    // Every socket's name says it is one: the message then tells a socket of
    // the wrong kind from something that is no socket at all.
    EXPECT_EQ(colourpager::IsSocket(kind), std::string_view{GetParam().described}.find("socket") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KindOfDescriptor,
    testing::Values(
        DescriptorCase{"TcpConnection", Accepted, DescriptorKind::StreamConnection, "a connected stream socket"},
        DescriptorCase{"UnixStreamPair", [](Opened& o) { return Pair(o, SOCK_STREAM); },
                       DescriptorKind::StreamConnection, "a connected stream socket"},
        DescriptorCase{"TcpListening", Listening, DescriptorKind::ListeningSocket, "a listening socket"},
        DescriptorCase{"TcpNeverConnected",
                       [](Opened& o) { return o.Keep(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)); },
                       DescriptorKind::UnconnectedStream, "a stream socket with no connection"},
        DescriptorCase{"Udp", [](Opened& o) { return o.Keep(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)); },
                       DescriptorKind::DatagramSocket, "a datagram socket"},
        DescriptorCase{"UnixSequencedPackets", [](Opened& o) { return Pair(o, SOCK_SEQPACKET); },
                       DescriptorKind::OtherSocket, "a socket that carries no byte stream"},
        DescriptorCase{"PseudoTerminal",
                       [](Opened& o) {
                           // The slave is the end tested. The master must outlive the question,
                           // since closing it hangs up the slave.
                           int master = -1, slave = -1;
                           if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
                               return -1;
                           o.Keep(master);
                           return o.Keep(slave);
                       },
                       DescriptorKind::Terminal, "a terminal"},
        DescriptorCase{"Pipe",
                       [](Opened& o) {
                           int ends[2];
                           if (::pipe2(ends, O_CLOEXEC) != 0)
                               return -1;
                           o.Keep(ends[1]);
                           return o.Keep(ends[0]);
                       },
                       DescriptorKind::Pipe, "a pipe"},
        DescriptorCase{"RegularFile", [](Opened& o) { return o.Keep(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC)); },
                       DescriptorKind::RegularFile, "a regular file"},
        DescriptorCase{"DevNull", [](Opened& o) { return o.Keep(::open("/dev/null", O_RDONLY | O_CLOEXEC)); },
                       DescriptorKind::DevNull, "/dev/null"},
        DescriptorCase{"DevZero", [](Opened& o) { return o.Keep(::open("/dev/zero", O_RDONLY | O_CLOEXEC)); },
                       DescriptorKind::CharacterDevice, "a character device that is not a terminal"},
        DescriptorCase{"Directory", [](Opened& o) { return o.Keep(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); },
                       DescriptorKind::Directory, "a directory"},
        DescriptorCase{"Closed",
                       [](Opened&) {
                           // The number is returned after its close and not kept. It is still 0 or
                           // more, so it passes the test's first assertion, and it stays unused as
                           // long as nothing opens a descriptor before KindOf looks at it.
                           const int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                           ::close(descriptor);
                           return descriptor;
                       },
                       DescriptorKind::Closed, "not open"}),
    [](const testing::TestParamInfo<DescriptorCase>& param) { return std::string{param.param.name}; });

} // namespace
