// The questions to the caller's terminal and what its answers decide: the
// rows, the charset by where one glyph left the cursor, ANSI by any answer,
// the device attributes named;
// each answer matched to its question by its shape and its order, whatever
// the pieces it comes in and however slowly; and the erasure of what the
// questions may have drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/probe/TerminalProbe.h"

namespace {

using namespace std::chrono_literals;
using colourpager::Charset;
using colourpager::Clock;
using colourpager::TerminalProbe;
using colourpager::Unknowns;

// A piece of what the terminal sent, at a moment after the questions.
struct Piece {
    std::chrono::milliseconds at;
    std::string bytes;
};

// Feeds the pieces to the probe's parser as the key queue does, on a fake
// clock: held bytes go on as keys once due, before the next piece, and at
// the end. The keys among them.
std::string Feed(TerminalProbe& probe, const std::vector<Piece>& pieces)
{
    const Clock::time_point start{};
    colourpager::ReplyFilter& replies = probe.Replies();
    std::string keys;
    const auto releaseDue = [&](Clock::time_point now) {
        if (const auto due = replies.HeldUntil(); due && *due <= now) {
            std::vector<uint8_t> held(replies.Held());
            replies.Release(held.data());
            keys.append(held.begin(), held.end());
        }
    };
    for (const Piece& piece : pieces) {
        releaseDue(start + piece.at);
        std::vector<uint8_t> out(piece.bytes.size() + replies.Held());
        const std::vector<uint8_t> bytes(piece.bytes.begin(), piece.bytes.end());
        const size_t kept = replies.Filter(bytes, start + piece.at, out.data());
        keys.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    releaseDue(start + 1h);
    return keys;
}

constexpr Unknowns RowsAndCharset{.rows = true, .ansi = false, .charset = true};

struct ProbeCase {
    const char* name;
    Unknowns unknowns;
    std::string answers; // what the terminal sent, keys and answers
    std::string keys;    // what of it goes on as keys
    std::string beyond;  // more replies, in the same read as the answers' last byte
    bool decided;
    bool answered;
    std::optional<int> rows;
    std::optional<Charset> charset;
    std::string remarks = ""; // what else the verbose line names
};

void PrintTo(const ProbeCase& value, std::ostream* out)
{
    *out << value.name;
}

class TerminalAnswers : public testing::TestWithParam<ProbeCase> {};

// The same findings, and the same keys, from the answers in one read, split
// in two at every byte with 120 ms between the pieces, and sent at 300 bps
// (a byte every 33 ms), all within the probe's wait. Replies after every
// question has its answer are awaited no more than a lone ESC: they come
// with the last.
TEST_P(TerminalAnswers, DecideRowsCharsetAndAnsiHoweverTheyCome)
{
    const ProbeCase& c = GetParam();
    const auto check = [&c](std::vector<Piece> pieces) {
        if (pieces.empty())
            pieces.push_back({0ms, ""});
        pieces.back().bytes += c.beyond;
        TerminalProbe probe;
        ASSERT_NE(probe.Ask(c.unknowns), "");
        probe.AwaitAnswersUntil(Clock::time_point{} + 60s);
        EXPECT_EQ(Feed(probe, pieces), c.keys);
        EXPECT_EQ(probe.Decided(), c.decided);
        EXPECT_EQ(probe.Answered(), c.answered);
        EXPECT_EQ(probe.Rows(), c.rows);
        EXPECT_EQ(probe.ShownCharset(), c.charset);
        EXPECT_EQ(probe.Remarks(), c.remarks);
    };
    {
        SCOPED_TRACE("in one read");
        check({{0ms, c.answers}});
    }
    for (size_t split = 1; split < c.answers.size(); ++split) {
        SCOPED_TRACE("split after byte " + std::to_string(split));
        check({{0ms, c.answers.substr(0, split)}, {120ms, c.answers.substr(split)}});
    }
    SCOPED_TRACE("at 300 bps");
    std::vector<Piece> bytes;
    for (size_t at = 0; at < c.answers.size(); ++at)
        bytes.push_back({33ms * static_cast<int>(at), c.answers.substr(at, 1)});
    check(bytes);
}

// Twenty more reports after the answers, as many as a flood of them.
std::string ManyReports()
{
    std::string reports;
    for (int row = 1; row <= 20; ++row)
        reports += "\033[" + std::to_string(row) + ";9R";
    return reports;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalAnswers,
    testing::Values(
        ProbeCase{"NoAnswer", RowsAndCharset, "", "", "", false, false, std::nullopt, std::nullopt},
        ProbeCase{"OnlyTheSize", RowsAndCharset, "\033[40;80R", "", "", false, true, 40, std::nullopt},
        ProbeCase{"Utf8Terminal", RowsAndCharset, "\033[25;80R\033[25;2R", "", "", true, true, 25, Charset::Utf8},
        ProbeCase{"Cp437Terminal", RowsAndCharset, "\033[25;80R\033[25;4R", "", "", true, true, 25, Charset::Cp437},
        ProbeCase{"AWideGlyph", RowsAndCharset, "\033[25;80R\033[25;3R", "", "", true, true, 25, Charset::Utf8},
        ProbeCase{"TheCharsetOnTheTopRow", RowsAndCharset, "\033[25;80R\033[1;2R", "", "", true, true, 25,
                  Charset::Utf8},
        ProbeCase{"AnswersBeyondTheQuestions", RowsAndCharset, "\033[25;80R\033[25;2R", "", "\033[1;9R", true, true, 25,
                  Charset::Utf8},
        ProbeCase{"ManyReportsAfterTheAnswers", RowsAndCharset, "\033[25;80R\033[25;4R", "", ManyReports(), true, true,
                  25, Charset::Cp437},
        // The size is asked first even when the rows are known: the charset's
        // answer comes after it.
        ProbeCase{"CharsetAlone", {.charset = true}, "\033[7;80R\033[7;2R", "", "", true, true, 7, Charset::Utf8},
        ProbeCase{"SizeAlone", {.rows = true}, "\033[50;132R", "", "", true, true, 50, std::nullopt},
        ProbeCase{"AnsiAlone", {.ansi = true}, "\033[50;132R", "", "", true, true, 50, std::nullopt},
        ProbeCase{"TheFewestRows", RowsAndCharset, "\033[5;80R\033[5;2R", "", "", true, true, 5, Charset::Utf8},
        ProbeCase{"TheMostRows", RowsAndCharset, "\033[255;80R\033[9;2R", "", "", true, true, 255, Charset::Utf8},
        // Rows no screen has: the answer tells ANSI and nothing of the rows.
        ProbeCase{"NoRows", RowsAndCharset, "\033[0;80R\033[1;2R", "", "", true, true, std::nullopt, Charset::Utf8},
        ProbeCase{"OneRow", RowsAndCharset, "\033[1;80R\033[1;2R", "", "", true, true, std::nullopt, Charset::Utf8},
        ProbeCase{"TwoRows", RowsAndCharset, "\033[2;80R\033[2;4R", "", "", true, true, std::nullopt, Charset::Cp437},
        ProbeCase{"FourRows", RowsAndCharset, "\033[4;80R\033[4;4R", "", "", true, true, std::nullopt, Charset::Cp437},
        ProbeCase{"TooManyRows", RowsAndCharset, "\033[256;80R\033[9;2R", "", "", true, true, std::nullopt,
                  Charset::Utf8},
        ProbeCase{"AsManyRowsAsAShortHolds", RowsAndCharset, "\033[32767;80R\033[9;2R", "", "", true, true,
                  std::nullopt, Charset::Utf8},
        ProbeCase{"TheMostRowsAReportHolds", RowsAndCharset, "\033[99999;80R\033[9;2R", "", "", true, true,
                  std::nullopt, Charset::Utf8},
        // xterm's F3 with Shift, Ctrl or Alt sends a report's bytes: typed
        // before the answers, they answer nothing.
        ProbeCase{"ShiftF3BeforeTheAnswers", RowsAndCharset, "\033[1;2R\033[30;80R\033[30;4R", "", "", true, true, 30,
                  Charset::Cp437},
        ProbeCase{"CtrlF3BeforeTheAnswers", RowsAndCharset, "\033[1;5R\033[1;5R\033[30;80R\033[30;2R", "", "", true,
                  true, 30, Charset::Utf8},
        ProbeCase{"ShiftF3AndNoAnswer", RowsAndCharset, "\033[1;2R", "", "", false, false, std::nullopt, std::nullopt},
        // Terminals that know DECXCPR (libvterm; xterm, which adds the page)
        // answer both forms of each question, that one first; one that takes
        // it for CPR answers CPR twice.
        ProbeCase{"ADecxcprTerminal", RowsAndCharset, "\033[?25;80R\033[25;80R\033[?25;2R\033[25;2R", "", "", true,
                  true, 25, Charset::Utf8},
        ProbeCase{"ADecxcprTerminalWithPages", RowsAndCharset, "\033[?25;80;1R\033[25;80R\033[?1;4;1R\033[1;4R", "", "",
                  true, true, 25, Charset::Cp437},
        ProbeCase{"ShiftF3BetweenTheAnswersOfADecxcprTerminal", RowsAndCharset,
                  "\033[?30;80;1R\033[30;80R\033[1;2R\033[?30;4;1R\033[30;4R", "", "", true, true, 30, Charset::Cp437},
        ProbeCase{"DecxcprTakenForCpr", RowsAndCharset, "\033[25;80R\033[25;80R\033[25;4R\033[25;4R", "", "", true,
                  true, 25, Charset::Cp437},
        // The device attributes, asked last, named when they come; the first
        // page does not wait for them.
        ProbeCase{"DeviceAttributes", RowsAndCharset, "\033[30;80R\033[30;2R\033[?1;2c", "", "", true, true, 30,
                  Charset::Utf8, "device attributes ?1;2"},
        ProbeCase{"AnXtermsAnswers", RowsAndCharset,
                  "\033[?30;80;1R\033[30;80R\033[?30;2;1R\033[30;2R\033[?64;1;2;6;9;15;16;17;18;21;22;28c", "", "",
                  true, true, 30, Charset::Utf8, "device attributes ?64;1;2;6;9;15;16;17;18;21;22;28"},
        ProbeCase{"OnlyTheDeviceAttributes", RowsAndCharset, "\033[?1;2c", "", "", false, true, std::nullopt,
                  std::nullopt, "device attributes ?1;2"},
        ProbeCase{"MoreAfterTheDeviceAttributes",
                  {.ansi = true},
                  "\033[30;80R\033[?1;2c",
                  "",
                  "\033[9;9R",
                  true,
                  true,
                  30,
                  std::nullopt,
                  "device attributes ?1;2"},
        // Keys among the answers go on as keys, in their order.
        ProbeCase{"KeysAmongTheAnswers", RowsAndCharset, "y\033[30;80R\033\033[A\033[30;4Rn", "y\033\033[An", "", true,
                  true, 30, Charset::Cp437}),
    [](const testing::TestParamInfo<ProbeCase>& param) { return std::string{param.param.name}; });

// Answers after the first page began change nothing it was decided by.
TEST(TerminalAnswersLate, ChangeNothing)
{
    TerminalProbe probe;
    probe.Ask(RowsAndCharset);
    probe.AwaitAnswersUntil(Clock::time_point{} + 1s);
    EXPECT_EQ(Feed(probe, {{0ms, "\033[30;80R"}}), "");
    probe.Settle();
    EXPECT_EQ(Feed(probe, {{2s, "\033[30;2R\033[40;80R"}}), "");
    EXPECT_EQ(probe.Rows(), 30);
    EXPECT_EQ(probe.ShownCharset(), std::nullopt);
}

// The questions start at the left of a line and put the cursor back; the
// erasure blanks as much as any line of them could show printed as text,
// without an escape sequence of its own.
TEST(TerminalQuestions, AreAskedFromTheLeftAndErasedWithBlanks)
{
    TerminalProbe both;
    EXPECT_EQ(both.Ask(RowsAndCharset), "\r\0337\033[999;999H\033[?6n\033[6n\0338\r\xe2\x94\x80\033[?6n\033[6n\033[c");
    EXPECT_EQ(both.Erasure(), "\r" + std::string(23, ' ') + "\r");
    TerminalProbe charsetAlone;
    EXPECT_EQ(charsetAlone.Ask({.charset = true}), both.Ask(RowsAndCharset)) << "the size is asked first";
    TerminalProbe none;
    EXPECT_EQ(none.Ask({}), "");
    EXPECT_FALSE(none.Asks());
    EXPECT_EQ(none.Erasure(), "");
}

} // namespace
