// Reading the caller's input without waiting, on every kind of descriptor a
// caller comes on, each left blocking as a shell or a BBS hands it over:
// nothing there reads as nothing at once, a closed other end as the end, and
// the descriptor's own flags stay as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <ostream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "runner/connection/NonBlockingReader.h"

namespace {

using colourpager::NonBlockingReader;
using colourpager::ReadBytes;

enum class Kind { Pipe, Socket, Terminal };

// The caller's end and the other end of a blocking pipe, socket pair or
// pseudo-terminal (the caller reads the terminal's side, the other end is
// its master).
struct Ends {
    int caller = -1;
    int other = -1;
};

Ends Open(Kind kind)
{
    int ends[2] = {-1, -1};
    switch (kind) {
    case Kind::Pipe:
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        return {ends[0], ends[1]};
    case Kind::Socket:
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        return {ends[0], ends[1]};
    case Kind::Terminal: {
        int master = -1;
        int terminal = -1;
        EXPECT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
        termios raw{};
        ::tcgetattr(terminal, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(terminal, TCSANOW, &raw);
        return {terminal, master};
    }
    }
    return {};
}

struct ReadCase {
    const char* name;
    Kind kind;
    std::string sent; // written at the other end before the read
    bool otherClosed; // the other end closed, after what it sent
    size_t count;
    bool ended;
};

void PrintTo(const ReadCase& value, std::ostream* out)
{
    *out << value.name;
}

class ReadingWithoutWaiting : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadingWithoutWaiting, GivesWhatCameAndNeverWaits)
{
    const ReadCase& c = GetParam();
    const Ends ends = Open(c.kind);
    const int flagsBefore = ::fcntl(ends.caller, F_GETFL);
    NonBlockingReader reader(ends.caller);
    if (!c.sent.empty()) {
        ASSERT_EQ(::write(ends.other, c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
    }
    if (c.otherClosed)
        ::close(ends.other);
    // What was written to a terminal's master reaches the reader once the
    // line discipline has taken it; a look with a generous bound for that.
    if (c.kind == Kind::Terminal && !c.sent.empty()) {
        pollfd ready{ends.caller, POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 10000), 1);
    }
    uint8_t into[64];
    const ReadBytes read = reader.Read(into, sizeof into);
    EXPECT_EQ(read.count, c.count);
    EXPECT_EQ(read.ended, c.ended);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(into), read.count), c.sent.substr(0, read.count));
    EXPECT_EQ(::fcntl(ends.caller, F_GETFL), flagsBefore) << "the descriptor's flags changed";
    ::close(ends.caller);
    if (!c.otherClosed)
        ::close(ends.other);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadingWithoutWaiting,
                         testing::Values(ReadCase{"PipeWithNothing", Kind::Pipe, "", false, 0, false},
                                         ReadCase{"PipeWithKeys", Kind::Pipe, "yn", false, 2, false},
                                         ReadCase{"PipeKeysBeforeItsEnd", Kind::Pipe, "y", true, 1, false},
                                         ReadCase{"PipeWhoseWriterHasGone", Kind::Pipe, "", true, 0, true},
                                         ReadCase{"SocketWithNothing", Kind::Socket, "", false, 0, false},
                                         ReadCase{"SocketWithKeys", Kind::Socket, "yn", false, 2, false},
                                         ReadCase{"SocketClosedByThePeer", Kind::Socket, "", true, 0, true},
                                         ReadCase{"TerminalWithNothing", Kind::Terminal, "", false, 0, false},
                                         ReadCase{"TerminalWithKeys", Kind::Terminal, "yn", false, 2, false}),
                         [](const testing::TestParamInfo<ReadCase>& param) { return std::string{param.param.name}; });

} // namespace
