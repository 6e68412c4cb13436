// The terminal's replies (cursor reports in both forms, device attributes)
// taken out of the caller's keys: whole, split across
// reads at every byte, among keys; what only looks like the start of one (a
// lone ESC, other escape sequences, malformed reports) passed on as the keys
// it is, at once or, when it could still become a reply, after a moment;
// and how long that moment is, on a fake clock, while replies are awaited
// and while none is.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/input/KeyInput.h"
#include "runner/probe/TerminalReplies.h"
#include "tests/runner/ScriptedInput.h"

namespace {

using namespace std::chrono_literals;
using colourpager::Clock;
using colourpager::CursorReport;
using colourpager::DeviceAttributes;
using colourpager::KeyInput;
using colourpager::ReplyListener;
using colourpager::TerminalReplies;
using colourpager::TerminalReply;
using testinput::ScriptedInput;

// Keeps every reply; replies are awaited until the moment set, if any.
class RecordingListener final : public ReplyListener {
public:
    void Take(const TerminalReply& reply) override { replies.push_back(reply); }
    std::optional<Clock::time_point> AwaitedUntil() const override { return awaitedUntil; }

    std::vector<TerminalReply> replies;
    std::optional<Clock::time_point> awaitedUntil;
};

// The keys left of the reads, one after another, and the replies taken out.
struct Filtered {
    std::string keys;
    std::vector<TerminalReply> replies;
};

// Feeds the reads to a parser, all at one moment, and lets what is held go
// on as keys at the end.
Filtered FilterReads(const std::vector<std::string>& reads)
{
    RecordingListener listener;
    TerminalReplies replies(listener);
    Filtered result;
    const Clock::time_point now{};
    for (const std::string& read : reads) {
        std::vector<uint8_t> keys(read.size() + replies.Held());
        const std::vector<uint8_t> bytes(read.begin(), read.end());
        const size_t kept = replies.Filter(bytes, now, keys.data());
        result.keys.append(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    std::vector<uint8_t> held(replies.Held());
    replies.Release(held.data());
    result.keys.append(held.begin(), held.end());
    result.replies = listener.replies;
    return result;
}

struct ReplyCase {
    const char* name;
    std::string input;
    std::string keys;
    std::vector<TerminalReply> replies;
};

void PrintTo(const ReplyCase& value, std::ostream* out)
{
    *out << value.name;
}

class ReplyParsing : public testing::TestWithParam<ReplyCase> {};

// In one read, split in two at every byte, and a byte per read: the same
// keys, the same replies.
TEST_P(ReplyParsing, TakesOutRepliesWhereverTheReadsSplitThem)
{
    const ReplyCase& c = GetParam();
    for (size_t split = 0; split <= c.input.size(); ++split) {
        SCOPED_TRACE("split after byte " + std::to_string(split));
        const Filtered filtered = FilterReads({c.input.substr(0, split), c.input.substr(split)});
        EXPECT_EQ(filtered.keys, c.keys);
        EXPECT_EQ(filtered.replies, c.replies);
    }
    SCOPED_TRACE("a byte per read");
    std::vector<std::string> bytes;
    for (const char byte : c.input)
        bytes.emplace_back(1, byte);
    const Filtered filtered = FilterReads(bytes);
    EXPECT_EQ(filtered.keys, c.keys);
    EXPECT_EQ(filtered.replies, c.replies);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyParsing,
    testing::Values(
        ReplyCase{"KeysAlone", "yn\r", "yn\r", {}}, ReplyCase{"AReport", "\033[25;80R", "", {CursorReport{25, 80}}},
        ReplyCase{"ReportsAmongKeys", "y\033[1;2Rn\033[40;132R\r", "yn\r", {CursorReport{1, 2}, CursorReport{40, 132}}},
        ReplyCase{"AnEscapeBeforeAReport", "\033\033[3;4R", "\033", {CursorReport{3, 4}}},
        ReplyCase{"ALoneEscape", "\033", "\033", {}}, ReplyCase{"AnArrowKey", "\033[A\033OB", "\033[A\033OB", {}},
        ReplyCase{"AnotherSequenceEndingInR", "\033[5R", "\033[5R", {}},
        ReplyCase{"NoColumn", "\033[12;R", "\033[12;R", {}}, ReplyCase{"NoRow", "\033[;5R", "\033[;5R", {}},
        ReplyCase{"ThreeNumbers", "\033[1;2;3R", "\033[1;2;3R", {}},
        ReplyCase{"TooManyDigits", "\033[123456;1R", "\033[123456;1R", {}},
        ReplyCase{"TheMostDigits", "\033[99999;99999R", "", {CursorReport{99999, 99999}}},
        ReplyCase{"ANulInside", std::string{"\033[1\0;2R", 7}, std::string{"\033[1\0;2R", 7}, {}},
        // DECXCPR's form, with the page or without.
        ReplyCase{"AnExtendedReport", "\033[?25;80R", "", {CursorReport{25, 80, true}}},
        ReplyCase{"AnExtendedReportWithItsPage", "y\033[?25;80;1Rn", "yn", {CursorReport{25, 80, true}}},
        ReplyCase{"TheMostDigitsWithAPage", "\033[?99999;99999;99999R", "", {CursorReport{99999, 99999, true}}},
        ReplyCase{"FourNumbers", "\033[?1;2;3;4R", "\033[?1;2;3;4R", {}},
        ReplyCase{"TheMarkInsideTheNumbers", "\033[2?5;80R", "\033[2?5;80R", {}},
        ReplyCase{"AMarkWithoutNumbers", "\033[?R", "\033[?R", {}},
        // The device attributes, as short as tmux's and libvterm's or as long as xterm's.
        ReplyCase{"DeviceAttributes", "\033[?1;2c", "", {DeviceAttributes{"?1;2"}}},
        ReplyCase{"LongDeviceAttributes",
                  "y\033[?64;1;2;6;9;15;16;17;18;21;22;28c\033[30;80R",
                  "y",
                  {DeviceAttributes{"?64;1;2;6;9;15;16;17;18;21;22;28"}, CursorReport{30, 80}}},
        ReplyCase{"NoAttributes", "\033[?c", "\033[?c", {}},
        ReplyCase{"AnotherFinalByte", "\033[?1;2x", "\033[?1;2x", {}},
        ReplyCase{"AttributesTooLongForAny",
                  "\033[?" + std::string(61, '1') + "c",
                  "\033[?" + std::string(61, '1') + "c",
                  {}},
        // Twenty reports in one read: none is pushed out by those after it.
        ReplyCase{"ManyReports",
                  [] {
                      std::string reports;
                      for (int row = 1; row <= 20; ++row)
                          reports += "\033[" + std::to_string(row) + ";80R";
                      return reports;
                  }(),
                  "",
                  [] {
                      std::vector<TerminalReply> reports;
                      for (int row = 1; row <= 20; ++row)
                          reports.emplace_back(CursorReport{row, 80});
                      return reports;
                  }()}),
    [](const testing::TestParamInfo<ReplyCase>& param) { return std::string{param.param.name}; });

// A piece of the input at a moment after the start.
struct Arrival {
    std::chrono::milliseconds at;
    std::string bytes;
};

// Keys that went on, at the moment they did.
struct KeysAt {
    std::chrono::milliseconds at;
    std::string keys;
    bool operator==(const KeysAt&) const = default;
};

void PrintTo(const KeysAt& value, std::ostream* out)
{
    *out << value.at.count() << "ms: " << testing::PrintToString(value.keys);
}

struct TimingCase {
    const char* name;
    std::optional<std::chrono::milliseconds> awaitedFor; // replies awaited this long from the start
    std::vector<Arrival> arrivals;
    std::vector<KeysAt> keys;
    std::vector<TerminalReply> replies;
};

void PrintTo(const TimingCase& value, std::ostream* out)
{
    *out << value.name;
}

class ReplyTiming : public testing::TestWithParam<TimingCase> {};

// As the key queue uses the parser: held bytes go on as keys once they are
// due, before the next bytes are taken, and a wait for keys lasts until then.
TEST_P(ReplyTiming, HoldsABeginningAsLongAsAReplyIsLikely)
{
    const TimingCase& c = GetParam();
    const Clock::time_point start{};
    RecordingListener listener;
    if (c.awaitedFor)
        listener.awaitedUntil = start + *c.awaitedFor;
    TerminalReplies replies(listener);
    std::vector<KeysAt> keys;
    const auto note = [&](std::chrono::milliseconds at, const std::vector<uint8_t>& bytes, size_t count) {
        if (count != 0)
            keys.push_back({at, std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count))});
    };
    const auto releaseUpTo = [&](std::chrono::milliseconds at) {
        const auto due = replies.HeldUntil();
        if (!due || *due > start + at)
            return;
        std::vector<uint8_t> held(replies.Held());
        note(std::chrono::duration_cast<std::chrono::milliseconds>(*due - start), held, replies.Release(held.data()));
    };
    for (const Arrival& arrival : c.arrivals) {
        releaseUpTo(arrival.at);
        std::vector<uint8_t> out(arrival.bytes.size() + replies.Held());
        const std::vector<uint8_t> bytes(arrival.bytes.begin(), arrival.bytes.end());
        note(arrival.at, out, replies.Filter(bytes, start + arrival.at, out.data()));
    }
    releaseUpTo(std::chrono::hours{1});
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(listener.replies, c.replies);
}

// The bytes of a text, one every 33 ms from the moment given: 300 bps.
std::vector<Arrival> At300Bps(std::chrono::milliseconds from, const std::string& text)
{
    std::vector<Arrival> arrivals;
    for (size_t at = 0; at < text.size(); ++at)
        arrivals.push_back({from + 33ms * static_cast<int>(at), std::string(1, text[at])});
    return arrivals;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyTiming,
    testing::Values(
        // Nothing awaited: a lone ESC, and a reply's beginning, go on after
        // the escape time from their first byte, as the caller typed them.
        TimingCase{"ALoneEscape", std::nullopt, {{0ms, "\033"}}, {{50ms, "\033"}}, {}},
        TimingCase{"AnEscapeThenAKey", std::nullopt, {{0ms, "\033"}, {10ms, "x"}}, {{10ms, "\033x"}}, {}},
        TimingCase{"ASplitReportNotAwaited",
                   std::nullopt,
                   {{0ms, "\033[3"}, {120ms, "0;80R"}},
                   {{50ms, "\033[3"}, {120ms, "0;80R"}},
                   {}},
        TimingCase{"AReportAt300BpsNotAwaited",
                   std::nullopt,
                   At300Bps(0ms, "\033[30;80R"),
                   {{50ms, "\033["}, {66ms, "3"}, {99ms, "0"}, {132ms, ";"}, {165ms, "8"}, {198ms, "0"}, {231ms, "R"}},
                   {}},
        // Awaited: the beginning waits for its next byte, however long the
        // reply takes as a whole.
        TimingCase{"ASplitReportAwaited", 1000ms, {{0ms, "\033[3"}, {120ms, "0;80R"}}, {}, {CursorReport{30, 80}}},
        TimingCase{"AReportAt300BpsAwaited", 1000ms, At300Bps(0ms, "\033[30;80R"), {}, {CursorReport{30, 80}}},
        TimingCase{"AGapLongerThanAReplyHas",
                   1000ms,
                   {{0ms, "\033[3"}, {400ms, "0;80R"}},
                   {{300ms, "\033[3"}, {400ms, "0;80R"}},
                   {}},
        // Never past the moment replies are awaited until, nor shorter than
        // a lone ESC's wait.
        TimingCase{
            "TheWaitEnds", 100ms, {{0ms, "\033[3"}, {150ms, "0;80R"}}, {{100ms, "\033[3"}, {150ms, "0;80R"}}, {}},
        TimingCase{"AnEscapeJustBeforeTheWaitEnds", 100ms, {{90ms, "\033"}}, {{140ms, "\033"}}, {}},
        TimingCase{
            "AKeyGoesOnAtOnceWhileAwaited", 1000ms, {{0ms, "y"}, {5ms, "\033[A"}}, {{0ms, "y"}, {5ms, "\033[A"}}, {}},
        // A ';' after a plain report's column begins no reply: the bytes go
        // on at once, not after the reply gap.
        TimingCase{"ASemicolonAfterTheColumn", 1000ms, {{0ms, "\033[1;2;"}}, {{0ms, "\033[1;2;"}}, {}}),
    [](const testing::TestParamInfo<TimingCase>& param) { return std::string{param.param.name}; });

// Through the key queue: a reply's beginning at the end of a read waits a
// moment for the rest; a lone ESC goes on as a key once the moment is over,
// and the queue says until when a wait for keys may last.
TEST(KeyInputReplies, HoldABeginningOnlyForAMoment)
{
    ScriptedInput input;
    Clock::time_point now{};
    RecordingListener listener;
    TerminalReplies replies(listener);
    KeyInput keys(input, 0, &replies, [&now] { return now; });
    input.Arrive(1, 'y');
    input.Arrive(1, '\033');
    input.Arrive(1, '[');
    keys.ReadAvailable();
    EXPECT_EQ(keys.Poll(), std::optional<uint8_t>{'y'});
    EXPECT_EQ(keys.Poll(), std::nullopt) << "the beginning went on at once";
    ASSERT_EQ(keys.HeldUntil(), now + TerminalReplies::EscapeTime);

    // The rest comes within the moment: a reply, no keys.
    now += TerminalReplies::EscapeTime / 2;
    for (const char byte : std::string{"30;80R"})
        input.Arrive(1, byte);
    keys.ReadAvailable();
    EXPECT_EQ(keys.Poll(), std::nullopt);
    EXPECT_EQ(listener.replies, (std::vector<TerminalReply>{CursorReport{30, 80}}));
    EXPECT_EQ(keys.HeldUntil(), std::nullopt);

    // A lone ESC: held, then a key once the moment is over.
    input.Arrive(1, '\033');
    keys.ReadAvailable();
    EXPECT_EQ(keys.Poll(), std::nullopt);
    now += TerminalReplies::EscapeTime;
    EXPECT_EQ(keys.Poll(), std::optional<uint8_t>{'\033'});
    EXPECT_EQ(keys.HeldUntil(), std::nullopt);
}

// An input that ends lets the held bytes go as keys: nothing can complete them.
TEST(KeyInputReplies, AnEndReleasesTheHeldBytes)
{
    ScriptedInput input;
    RecordingListener listener;
    TerminalReplies replies(listener);
    KeyInput keys(input, 0, &replies, [] { return Clock::time_point{}; });
    input.Arrive(1, '\033');
    input.Arrive(1, '[');
    input.Arrive(1, '7');
    keys.ReadAvailable();
    input.End();
    keys.ReadAvailable();
    std::string taken;
    while (const auto key = keys.Poll())
        taken += static_cast<char>(*key);
    EXPECT_EQ(taken, "\033[7");
    EXPECT_TRUE(keys.Exhausted());
}

} // namespace
