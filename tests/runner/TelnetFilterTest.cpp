// The telnet layer: byte streams from a client and the keys, window sizes and
// negotiation that come out of them, in data mode and as a telnet service.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "runner/telnet/TelnetFilter.h"

namespace {

using colourpager::TelnetFilter;
using colourpager::WindowSize;
using Mode = TelnetFilter::Mode;

// The protocol's bytes, spelt out here rather than taken from libtelnet, so
// the tests check the wire and not the library against itself.
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
// NOP and AYT are two-byte commands, with no option byte after them, unlike the four negotiation
// commands. The tests use them to show that such a command takes just itself out of the stream and
// leaves the next key alone.
constexpr unsigned char NOP = 241, AYT = 246;
constexpr unsigned char Binary = 0, Echo = 1, Sga = 3, TerminalType = 24, Naws = 31, Linemode = 34, Compress2 = 86;

// Built byte by byte rather than from a literal, so that a 0 in the list (Binary, or the high byte
// of a small size) is kept as data and does not end the string.
std::string Bytes(std::initializer_list<unsigned char> values)
{
    std::string bytes;
    for (const unsigned char value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

// A negotiation is three bytes on the wire. WILL and WONT speak of the sender's own side, DO and
// DONT of the receiver's, so the same option can be negotiated once in each direction.
std::string Negotiation(unsigned char command, unsigned char option)
{
    return Bytes({IAC, command, option});
}

// The report of a window size, with 0xFF doubled as the wire has it.
std::string SizeReport(int columns, int rows)
{
    // 80 by 50 gives the data bytes 0, 80, 0, 50: columns first, each number high byte first. The
    // high bytes are not masked, so both numbers must lie between 0 and 65535.
    std::string report = Bytes({IAC, SB, Naws});
    for (const int value : {columns >> 8, columns & 0xFF, rows >> 8, rows & 0xFF}) {
        report.push_back(static_cast<char>(value));
        // A single 0xFF inside a subnegotiation would be read as the start of a command. 255
        // columns therefore go out as 0, 255, 255, which makes the report one byte longer than
        // usual.
        if (value == 0xFF)
            report.push_back(static_cast<char>(value));
    }
    return report + Bytes({IAC, SE});
}

// Feeds raw in pieces of pieceSize bytes (0: all at once) and returns the keys.
std::string Receive(TelnetFilter& filter, std::string_view raw, size_t pieceSize = 0)
{
    // The filter appends to this string and does not replace it, so the keys of successive pieces
    // add up in order.
    std::string keys;
    if (pieceSize == 0)
        pieceSize = raw.size();
    // With empty input pieceSize stays 0, but the loop ends before its first step, so it can't
    // spin. The last piece may be shorter, since substr stops at the end of raw.
    for (size_t start = 0; start < raw.size(); start += pieceSize)
        filter.Receive(raw.substr(start, pieceSize), keys);
    return keys;
}

constexpr size_t ByteByByte = 1;
// Modes differ in who negotiates, not in which keys come out or how sizes are read, so those tests
// run each case through both.
constexpr Mode BothModes[] = {Mode::Data, Mode::Service};

const char* ModeName(Mode mode)
{
    return mode == Mode::Data ? "data mode" : "service mode";
}

// ---- Keys: the same in both modes, however the bytes are split ----

struct KeyCase {
    // Also becomes the last part of the test's name, so it must be unique within its instantiation
    // and made of letters and digits, as GoogleTest requires.
    const char* name;
    // A std::string rather than a char pointer, because some cases contain NUL bytes and need
    // their length kept.
    std::string raw;
    std::string keys;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// output would show the raw contents, which run to a megabyte in one of the cases below.
void PrintTo(const KeyCase& value, std::ostream* out)
{
    *out << value.name;
}

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, InOneReceive)
{
    for (const Mode mode : BothModes) {
        SCOPED_TRACE(ModeName(mode));
        // Each mode gets a fresh filter, because a filter remembers an unfinished command or a
        // last CR between reads and would carry it into the next pass.
        TelnetFilter filter(mode);
        EXPECT_EQ(Receive(filter, GetParam().raw), GetParam().keys);
    }
}

// Every split a read can make: a command, a CR LF pair, a doubled IAC cut in two.
TEST_P(Keys, ByteByByte)
{
    for (const Mode mode : BothModes) {
        SCOPED_TRACE(ModeName(mode));
        TelnetFilter filter(mode);
        EXPECT_EQ(Receive(filter, GetParam().raw, ByteByByte), GetParam().keys);
    }
}

// Expected keys such as "a\xff" "b" are split because a hex escape takes every hex digit that
// follows, and b is one. A CR gives its Enter at once and then swallows at most one LF or NUL:
// "\r\n\n" gives "\r\n", and "\r\r\n" gives two Enters. A command between CR and LF does not part
// the pair. In the broken mark, IAC 0 ends the subnegotiation, so the doubled IAC after it is a
// real key.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    testing::Values(
        KeyCase{"PlainKeys", "hello 123", "hello 123"}, KeyCase{"HighBytesUnchanged", "\x80\xb3\xfe", "\x80\xb3\xfe"},
        KeyCase{"DoubledIacIsOneKey", "a" + Bytes({IAC, IAC}) + "b",
                "a\xff"
                "b"},
        KeyCase{"CommandsRemoved", "a" + Bytes({IAC, NOP}) + "b" + Bytes({IAC, AYT}) + "c", "abc"},
        KeyCase{"NegotiationsRemoved",
                Negotiation(WILL, Echo) + "x" + Negotiation(DO, Sga) + Negotiation(WONT, TerminalType) +
                    Negotiation(DONT, Linemode) + "y",
                "xy"},
        KeyCase{"SubnegotiationRemoved", "a" + Bytes({IAC, SB, TerminalType, 0}) + "xterm" + Bytes({IAC, SE}) + "b",
                "ab"},
        KeyCase{"SizeReportRemoved", "a" + SizeReport(80, 50) + "b", "ab"}, KeyCase{"CrLfIsOneEnter", "a\r\nb", "a\rb"},
        KeyCase{"CrNulIsOneEnter", std::string("a\r\0b", 4), "a\rb"}, KeyCase{"LoneCrIsEnter", "a\rb", "a\rb"},
        KeyCase{"CrAtTheEndIsEnterAtOnce", "a\r", "a\r"}, KeyCase{"TwoCrsAreTwoEnters", "\r\r\n", "\r\r"},
        KeyCase{"OnlyOneLfJoinsTheCr", "\r\n\n", "\r\n"}, KeyCase{"LoneLfStays", "a\nb", "a\nb"},
        KeyCase{"NulAloneStays", std::string("a\0b", 3), std::string("a\0b", 3)},
        KeyCase{"CommandBetweenCrAndLf", "\r" + Bytes({IAC, NOP}) + "\n", "\r"},
        // A server's mark that compressed data follows: from a client it
        // compresses nothing, and the keys after it stay keys.
        KeyCase{"CompressionMarkFromTheClientIgnored", Bytes({IAC, SB, Compress2, IAC, SE}) + "yn\r", "yn\r"},
        KeyCase{"BrokenCompressionMarkIgnored", Bytes({IAC, SB, Compress2, IAC, 0, IAC, IAC}) + "a",
                "\xff"
                "a"}),
    [](const testing::TestParamInfo<KeyCase>& param) { return std::string{param.param.name}; });

// A CR at the end of one read and its partner at the start of the next.
TEST(KeysAcrossReceives, CrThenItsPartnerInTheNextRead)
{
    TelnetFilter filter(Mode::Data);
    std::string keys;
    filter.Receive("a\r", keys);
    EXPECT_EQ(keys, "a\r") << "the Enter must not wait for the next read";
    // The LF completes the CR of the read before and vanishes, b is a key, and the new CR is again
    // passed on at once. The NUL that opens the third read then vanishes in the same way, leaving
    // only c. The explicit lengths are needed for the literal that starts with NUL.
    filter.Receive(std::string("\nb\r", 3), keys);
    filter.Receive(std::string("\0c", 2), keys);
    EXPECT_EQ(keys, "a\rb\rc");
}

// ---- Subnegotiations of any length: never keys ----

std::string Subnegotiation(unsigned char option, const std::string& data)
{
    // The data goes in as it is, so a caller who wants a 0xFF in it must double it beforehand.
    // SizeReport, by contrast, does its own doubling.
    return Bytes({IAC, SB, option}) + data + Bytes({IAC, SE});
}

// The data bytes, count of them, each 'n' (a key that would end the session).
std::string Ns(size_t count)
{
    return std::string(count, 'n');
}

// Taken from the filter itself, so the cases on either side of the limit move with it if it
// changes.
constexpr size_t Longest = TelnetFilter::LongestSubnegotiation;

class LongSubnegotiations : public testing::TestWithParam<KeyCase> {};

// However a read splits them: at once, byte by byte, in reads of the
// session's size, and in reads that cut an IAC from its partner.
TEST_P(LongSubnegotiations, AreNoKeys)
{
    for (const Mode mode : BothModes) {
        // The filter is made inside this loop as well, so no piece size starts with what another
        // left behind.
        for (const size_t pieceSize : {size_t{0}, ByteByByte, size_t{4096}, Longest + 1}) {
            SCOPED_TRACE(std::string(ModeName(mode)) + ", pieces of " + std::to_string(pieceSize));
            TelnetFilter filter(mode);
            EXPECT_EQ(Receive(filter, GetParam().raw, pieceSize), GetParam().keys);
            // Checked for every case, which matters for the overlong Naws one: its first four
            // bytes would read as 80 by 50 if the start of a cut report were used.
            EXPECT_FALSE(filter.TakeWindowSize());
        }
    }
}

// The first two cases sit on either side of the limit, at Longest and Longest + 1 data bytes, and
// the others go far past it. The data is all 'n', so a single byte leaking out would show up among
// the expected keys. The last three end without IAC SE: the command after the IAC closes the
// subnegotiation and is itself removed, and b is a key again.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongSubnegotiations,
    testing::Values(
        KeyCase{"TheLongestKept", "a" + Subnegotiation(TerminalType, Ns(Longest)) + "b", "ab"},
        KeyCase{"OneByteLonger", "a" + Subnegotiation(TerminalType, Ns(Longest + 1)) + "b", "ab"},
        KeyCase{"PastLibtelnetsBuffer", "a" + Subnegotiation(TerminalType, Ns(20000)) + "b", "ab"},
        KeyCase{"AMegabyte", "a" + Subnegotiation(TerminalType, Ns(1 << 20)) + "b", "ab"},
        KeyCase{"DoubledIacsInIt",
                "a" +
                    Subnegotiation(TerminalType,
                                   [] {
                                       std::string data;
                                       // Each round adds three wire bytes that stand for two,
                                       // 30000 for 20000 in all. The data starts at offset 4, so
                                       // in reads of 4096 the third boundary, at 12288, falls
                                       // between an IAC and its double. The filter must still know
                                       // there that the second IAC is data.
                                       for (int count = 0; count < 10000; ++count)
                                           data += "n" + Bytes({IAC, IAC});
                                       return data;
                                   }()) +
                    "b",
                "ab"},
        KeyCase{"AWindowSizeReportNoSize", Subnegotiation(Naws, Bytes({0, 80, 0, 50}) + Ns(20000)) + "y", "y"},
        KeyCase{"OneAfterAnother",
                Subnegotiation(TerminalType, Ns(20000)) + "y" + Subnegotiation(TerminalType, Ns(20000)) + "\r", "y\r"},
        // Any other command after an IAC ends a subnegotiation, as libtelnet
        // ends a short one; the command is taken as one.
        KeyCase{"AShortOneEndedByACommand", "a" + Bytes({IAC, SB, TerminalType}) + "nn" + Bytes({IAC, NOP}) + "b",
                "ab"},
        KeyCase{"ALongOneEndedByACommand", "a" + Bytes({IAC, SB, TerminalType}) + Ns(20000) + Bytes({IAC, NOP}) + "b",
                "ab"},
        KeyCase{"ALongOneEndedByANegotiation",
                "a" + Bytes({IAC, SB, TerminalType}) + Ns(20000) + Negotiation(WILL, Echo) + "b", "ab"}),
    [](const testing::TestParamInfo<KeyCase>& param) { return std::string{param.param.name}; });

// The session is told of the report that follows a cut one, and a telnet
// service still answers what comes after it.
TEST(LongSubnegotiation, LeavesWhatFollowsAsItWas)
{
    // One filter serves both passes, so the second also shows that nothing of the first is left
    // over: the size and the reply have been taken, and the same refusal is given again when asked
    // again.
    TelnetFilter filter(Mode::Service);
    const std::string raw = Subnegotiation(Naws, Ns(20000)) + SizeReport(132, 43) + Negotiation(DO, TerminalType) + "y";
    for (const size_t pieceSize : {size_t{0}, ByteByByte}) {
        SCOPED_TRACE("pieces of " + std::to_string(pieceSize));
        EXPECT_EQ(Receive(filter, raw, pieceSize), "y");
        const std::optional<WindowSize> size = filter.TakeWindowSize();
        // Fatal, since the lines below read the optional.
        ASSERT_TRUE(size);
        EXPECT_EQ(size->columns, 132);
        EXPECT_EQ(size->rows, 43);
        EXPECT_EQ(filter.TakeOutgoing(), Negotiation(WONT, TerminalType));
    }
}

// ---- Window size: followed in both modes ----

struct SizeCase {
    const char* name;
    std::string raw;
    // No value means that no usable size comes out, whether no report was sent, it was malformed,
    // or it named a zero dimension.
    std::optional<WindowSize> size;
};

void PrintTo(const SizeCase& value, std::ostream* out)
{
    *out << value.name;
}

class WindowSizeReports : public testing::TestWithParam<SizeCase> {
protected:
    void ExpectReported(std::optional<WindowSize> reported)
    {
        const std::optional<WindowSize>& expected = GetParam().size;
        // Stops this helper before an empty optional is read, but a fatal failure returns only
        // from the helper, and the calling test goes on.
        ASSERT_EQ(reported.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(reported->columns, expected->columns);
            EXPECT_EQ(reported->rows, expected->rows);
        }
    }
};

TEST_P(WindowSizeReports, InOneReceive)
{
    for (const Mode mode : BothModes) {
        SCOPED_TRACE(ModeName(mode));
        TelnetFilter filter(mode);
        // Every case spells out "keys" around or between its reports, so a report that leaks bytes
        // or swallows a key fails here before the size is looked at.
        EXPECT_EQ(Receive(filter, GetParam().raw), "keys");
        ExpectReported(filter.TakeWindowSize());
        EXPECT_FALSE(filter.TakeWindowSize()) << "a report is taken once";
    }
}

TEST_P(WindowSizeReports, ByteByByte)
{
    for (const Mode mode : BothModes) {
        SCOPED_TRACE(ModeName(mode));
        TelnetFilter filter(mode);
        EXPECT_EQ(Receive(filter, GetParam().raw, ByteByByte), "keys");
        ExpectReported(filter.TakeWindowSize());
    }
}

// 255 by 511 is sent as 0, 255, 255, 1, 255, 255: both low bytes are doubled, and 1 * 256 + 255
// gives 511. The short report has three data bytes where four are needed. A later usable size
// replaces an earlier one, but a report of 0 by 0 does not erase the 80 by 50 before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSizeReports,
    testing::Values(SizeCase{"AmongKeys", "ke" + SizeReport(80, 50) + "ys", WindowSize{80, 50}},
                    SizeCase{"BigEndianWithDoubledFF", "keys" + SizeReport(0x00FF, 0x01FF), WindowSize{255, 511}},
                    SizeCase{"TheLatestOfTwo", SizeReport(80, 25) + "keys" + SizeReport(132, 43), WindowSize{132, 43}},
                    SizeCase{"ZeroRowsIsUnknown", "keys" + SizeReport(80, 0), std::nullopt},
                    SizeCase{"UnknownAfterKnownLeavesTheKnown", SizeReport(80, 50) + SizeReport(0, 0) + "keys",
                             WindowSize{80, 50}},
                    SizeCase{"ShortReportIgnored", Bytes({IAC, SB, Naws, 0, 80, 0, IAC, SE}) + "keys", std::nullopt},
                    SizeCase{"OtherSubnegotiationIsNoSize",
                             Bytes({IAC, SB, TerminalType, 0, 80, 0, 50, IAC, SE}) + "keys", std::nullopt},
                    SizeCase{"NoneSent", "keys", std::nullopt}),
    [](const testing::TestParamInfo<SizeCase>& param) { return std::string{param.param.name}; });

// ---- Data mode: the BBS owns the negotiation ----

TEST(DataMode, NeverNegotiates)
{
    TelnetFilter filter(Mode::Data);
    // Making offers is a no-op in data mode, and the requests that follow get no reply either, not
    // even a refusal.
    filter.Offer();
    Receive(filter, Negotiation(DO, Echo) + Negotiation(WILL, Naws) + Negotiation(DO, TerminalType) +
                        Negotiation(WILL, Linemode) + Negotiation(DONT, Sga) + Negotiation(WONT, Binary) +
                        Bytes({IAC, SB, TerminalType, 1, IAC, SE, IAC, AYT}));
    EXPECT_EQ(filter.TakeOutgoing(), "");
    EXPECT_TRUE(filter.NegotiationSettled()) << "nothing to wait for";
}

// ---- Service mode: we negotiate as a BBS ----

const std::string OurOffers = Negotiation(WILL, Echo) + Negotiation(WILL, Sga) + Negotiation(WILL, Binary) +
                              Negotiation(DO, Binary) + Negotiation(DO, Naws);

TEST(ServiceMode, OffersEchoGoAheadBinaryAndSizeReports)
{
    TelnetFilter filter(Mode::Service);
    filter.Offer();
    // Compared as one string, so the order of the five offers is fixed too. Binary appears twice
    // because each direction is offered separately.
    EXPECT_EQ(filter.TakeOutgoing(), OurOffers);
    EXPECT_EQ(filter.TakeOutgoing(), "") << "the offers are taken once";
    EXPECT_FALSE(filter.NegotiationSettled()) << "no answer has come";
}

struct SettleCase {
    const char* name;
    std::string answers;
    // Whether the negotiation counts as finished, which is separate from whether a size is known:
    // a client may refuse to report, or report an unknown size, and still settle it.
    bool settled;
    std::optional<WindowSize> size;
};

void PrintTo(const SettleCase& value, std::ostream* out)
{
    *out << value.name;
}

// DO Binary answers our WILL Binary, and WILL Binary answers our DO Binary. The answer to the
// offer of size reports is left out so that each case can add its own.
const std::string AgreesToAllButSize = Negotiation(DO, Echo) + Negotiation(DO, Sga) + Negotiation(DO, Binary) +
                                       Negotiation(WILL, Binary);
// One refusal for each of the five offers: DONT answers a WILL, and WONT answers a DO.
const std::string RefusesAll = Negotiation(DONT, Echo) + Negotiation(DONT, Sga) + Negotiation(DONT, Binary) +
                               Negotiation(WONT, Binary) + Negotiation(WONT, Naws);

// A client that has been made our offers, and what its answers settle.
class ServiceNegotiation : public testing::TestWithParam<SettleCase> {
protected:
    // The offers are taken away here, so that whatever TakeOutgoing returns later can only be a
    // reply to the client. The filter is a member with an initializer and already exists when this
    // body runs, though it is declared further down.
    ServiceNegotiation()
    {
        filter.Offer();
        filter.TakeOutgoing();
    }

    void ExpectOutcome()
    {
        EXPECT_EQ(filter.NegotiationSettled(), GetParam().settled);
        // If an answer were itself answered, two sides doing so could go on replying to each other
        // without end.
        EXPECT_EQ(filter.TakeOutgoing(), "") << "answers to our offers need no reply";
        const std::optional<WindowSize> size = filter.TakeWindowSize();
        ASSERT_EQ(size.has_value(), GetParam().size.has_value());
        if (size) {
            EXPECT_EQ(size->columns, GetParam().size->columns);
            EXPECT_EQ(size->rows, GetParam().size->rows);
        }
    }

    TelnetFilter filter{Mode::Service};
};

TEST_P(ServiceNegotiation, InOneReceive)
{
    EXPECT_EQ(Receive(filter, GetParam().answers), "");
    ExpectOutcome();
}

TEST_P(ServiceNegotiation, ByteByByte)
{
    EXPECT_EQ(Receive(filter, GetParam().answers, ByteByByte), "");
    ExpectOutcome();
}

// Settled means that all five offers have an answer and, where the client agreed to Naws, that a
// report has come, even one with an unknown size or one sent ahead of the agreement.
// OneOfferUnanswered lacks only WILL Binary, so the DO Binary it does contain must not count for
// both directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceNegotiation,
    testing::Values(
        SettleCase{"AgreesToAllAndReportsItsSize", AgreesToAllButSize + Negotiation(WILL, Naws) + SizeReport(80, 50),
                   true, WindowSize{80, 50}},
        SettleCase{"SizeReportComesFirst", SizeReport(100, 30) + Negotiation(WILL, Naws) + AgreesToAllButSize, true,
                   WindowSize{100, 30}},
        SettleCase{"AgreesToSizeReportsButNoneCameYet", AgreesToAllButSize + Negotiation(WILL, Naws), false,
                   std::nullopt},
        SettleCase{"AnUnknownSizeStillSettles", AgreesToAllButSize + Negotiation(WILL, Naws) + SizeReport(80, 0), true,
                   std::nullopt},
        SettleCase{"RefusesAll", RefusesAll, true, std::nullopt},
        SettleCase{"AgreesButRefusesSizeReports", AgreesToAllButSize + Negotiation(WONT, Naws), true, std::nullopt},
        SettleCase{"OneOfferUnanswered",
                   Negotiation(DO, Echo) + Negotiation(DO, Sga) + Negotiation(DO, Binary) + Negotiation(WONT, Naws),
                   false, std::nullopt},
        SettleCase{"NothingAnswered", "", false, std::nullopt}),
    [](const testing::TestParamInfo<SettleCase>& param) { return std::string{param.param.name}; });

// The client's own WILL Echo is a request about its side, not an answer to
// our WILL Echo: the offer stays open, and the request is refused.
TEST(ServiceMode, ARequestIsNoAnswerToTheSameOffer)
{
    TelnetFilter filter(Mode::Service);
    filter.Offer();
    filter.TakeOutgoing();
    // Everything but our WILL Echo is answered here, and Naws is refused so that no size report is
    // awaited. Only the echo offer can then keep the negotiation open, and the DO Echo below
    // settles it.
    Receive(filter, Negotiation(DO, Sga) + Negotiation(DO, Binary) + Negotiation(WILL, Binary) +
                        Negotiation(WONT, Naws) + Negotiation(WILL, Echo));
    EXPECT_FALSE(filter.NegotiationSettled());
    EXPECT_EQ(filter.TakeOutgoing(), Negotiation(DONT, Echo));
    Receive(filter, Negotiation(DO, Echo));
    EXPECT_TRUE(filter.NegotiationSettled());
}

struct RequestCase {
    const char* name;
    // May hold several negotiations in a row; the reply then lists their answers in the same
    // order.
    std::string request;
    std::string reply;
};

void PrintTo(const RequestCase& value, std::ostream* out)
{
    *out << value.name;
}

// What the client asks of its own accord, before any offer of ours.
class ClientRequests : public testing::TestWithParam<RequestCase> {};

// Offer is not called, so the outgoing bytes hold nothing but replies. After an offer, a DO Echo
// would count as its answer and get none.
TEST_P(ClientRequests, AnsweredByTheOptionTable)
{
    TelnetFilter filter(Mode::Service);
    EXPECT_EQ(Receive(filter, GetParam().request), "");
    EXPECT_EQ(filter.TakeOutgoing(), GetParam().reply);
}

// Direction decides as much as the option does. Echo is accepted only on our side and size reports
// only from the client, Sga and Binary both ways, and TerminalType and Linemode are refused. A DO
// is answered with WILL or WONT, and a WILL with DO or DONT.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientRequests,
    testing::Values(RequestCase{"TerminalTypeRefused", Negotiation(DO, TerminalType), Negotiation(WONT, TerminalType)},
                    RequestCase{"LinemodeRefused", Negotiation(WILL, Linemode), Negotiation(DONT, Linemode)},
                    RequestCase{"ClientEchoRefused", Negotiation(WILL, Echo), Negotiation(DONT, Echo)},
                    RequestCase{"OurSizeReportsRefused", Negotiation(DO, Naws), Negotiation(WONT, Naws)},
                    RequestCase{"OurEchoAccepted", Negotiation(DO, Echo), Negotiation(WILL, Echo)},
                    RequestCase{"GoAheadSuppressionAccepted", Negotiation(DO, Sga) + Negotiation(WILL, Sga),
                                Negotiation(WILL, Sga) + Negotiation(DO, Sga)},
                    RequestCase{"BinaryAccepted", Negotiation(WILL, Binary) + Negotiation(DO, Binary),
                                Negotiation(DO, Binary) + Negotiation(WILL, Binary)},
                    RequestCase{"ClientSizeReportsAccepted", Negotiation(WILL, Naws), Negotiation(DO, Naws)},
                    RequestCase{"AnsweredAfterACompressionMark",
                                Bytes({IAC, SB, Compress2, IAC, SE}) + Negotiation(DO, TerminalType),
                                Negotiation(WONT, TerminalType)}),
    [](const testing::TestParamInfo<RequestCase>& param) { return std::string{param.param.name}; });

} // namespace
