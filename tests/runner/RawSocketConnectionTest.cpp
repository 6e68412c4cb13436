// A socket of plain data over a real socket pair: every byte that comes is
// a key as it is, and telnet commands among them (a BBS that passes telnet
// through) are told to the sysop once, an IAC split from its command by a
// read too, while a 0xFF that is data is not.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "runner/connection/RawSocketConnection.h"

namespace {

using namespace std::string_literals;
using colourpager::RawSocketConnection;
using colourpager::ReadOutcome;

const std::string TelnetNotice =
    "the connection carries telnet commands (IAC): if the BBS passes telnet through, use --socket-data telnet";

// The two ends of a stream socket pair: the BBS's, and the door's.
class SocketPair {
public:
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0); }
    ~SocketPair()
    {
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    void Send(const std::string& bytes)
    {
        ASSERT_EQ(::send(ends_[0], bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
    int Door() const { return ends_[1]; }

private:
    int ends_[2] = {-1, -1};
};

// Reads what was sent as keys, all of it in one read.
std::string ReadKeys(RawSocketConnection& connection)
{
    uint8_t keys[64];
    const auto result = connection.Read(keys, sizeof keys);
    EXPECT_EQ(result.outcome, ReadOutcome::Received);
    EXPECT_EQ(result.bytes, result.keys);
    return std::string(reinterpret_cast<const char*>(keys), result.keys);
}

struct TelnetSignCase {
    const char* name;
    std::vector<std::string> reads; // each sent, then read, on its own
    size_t noticedAfterRead;        // the read after which the notice is there; reads.size(): never
};

void PrintTo(const TelnetSignCase& value, std::ostream* out)
{
    *out << value.name;
}

class TelnetOnPlainData : public testing::TestWithParam<TelnetSignCase> {};

TEST_P(TelnetOnPlainData, IsToldOnceAndTheBytesStayKeys)
{
    const TelnetSignCase& signCase = GetParam();
    SocketPair sockets;
    RawSocketConnection connection(sockets.Door(), colourpager::ConnectionOrigin::Inherited);
    for (size_t read = 0; read < signCase.reads.size(); ++read) {
        SCOPED_TRACE("read " + std::to_string(read));
        sockets.Send(signCase.reads[read]);
        EXPECT_EQ(ReadKeys(connection), signCase.reads[read]);
        if (read == signCase.noticedAfterRead)
            EXPECT_EQ(connection.TakeNotice(), TelnetNotice);
        else
            EXPECT_EQ(connection.TakeNotice(), std::nullopt);
    }
}

const TelnetSignCase TelnetSignCases[] = {
    {"PlainKeys", {"yn \r"}, 1},
    // The window-size report a client sends for 110 columns and 30 rows;
    // what follows it is told no more.
    {"WindowSizeReport", {"\xff\xfa\x1f\x00\x6e\x00\x1e\xff\xf0"s, "\xff\xfb\x01", "y"}, 0},
    {"DoSplitAcrossReads", {"ab\xff", "\xfd\x03", "\xff\xfc\x01"}, 1},
    {"Will", {"\xff\xfb\x01"}, 0},
    {"Wont", {"\xff\xfc\x01"}, 0},
    {"Dont", {"\xff\xfe\x01"}, 0},
    // Code page 437's non-breaking space before A, a shade, a middle dot,
    // or a square root (a 0xFF passed on escaped, then the root, in one
    // read and split across two).
    {"Cp437Data", {"\xff\x41", "\xff\xb0", "\xff\xf9", "\xff\xff\xfb", "\xff", "\xff\xfb"}, 6},
};

INSTANTIATE_TEST_SUITE_P(Cases, TelnetOnPlainData, testing::ValuesIn(TelnetSignCases),
                         [](const testing::TestParamInfo<TelnetSignCase>& param) {
                             return std::string{param.param.name};
                         });

// The sysop hears of it once, however many commands came before the notice
// was taken.
TEST(TelnetOnPlainData, IsToldOnceWhenTakenLate)
{
    SocketPair sockets;
    RawSocketConnection connection(sockets.Door(), colourpager::ConnectionOrigin::Inherited);
    for (const std::string bytes : {"\xff\xfb\x1f", "\xff\xfd\x01"}) {
        sockets.Send(bytes);
        ReadKeys(connection);
    }
    EXPECT_EQ(connection.TakeNotice(), TelnetNotice);
    EXPECT_EQ(connection.TakeNotice(), std::nullopt);
}

} // namespace
