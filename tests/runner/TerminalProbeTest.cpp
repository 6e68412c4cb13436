// The questions to the caller's terminal and what its answers decide: the
// rows, the charset by where one glyph left the cursor, ANSI by any answer;
// and the erasure of what the questions may have drawn.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/probe/TerminalProbe.h"

namespace {

using colourpager::Charset;
using colourpager::Clock;
using colourpager::TerminalProbe;
using colourpager::Unknowns;

// Feeds the terminal's bytes to the probe's parser at one moment; the keys among them.
std::string Answer(TerminalProbe& probe, const std::string& bytes)
{
    std::vector<uint8_t> keys(bytes.size() + probe.Replies().Held());
    const std::vector<uint8_t> in(bytes.begin(), bytes.end());
    const size_t kept = probe.Replies().Filter(in, Clock::time_point{}, keys.data());
    return {keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(kept)};
}

struct ProbeCase {
    const char* name;
    Unknowns unknowns;
    std::string answers;
    bool decided;
    bool answered;
    std::optional<int> rows;
    std::optional<Charset> charset;
};

void PrintTo(const ProbeCase& value, std::ostream* out)
{
    *out << value.name;
}

class TerminalAnswers : public testing::TestWithParam<ProbeCase> {};

TEST_P(TerminalAnswers, DecideRowsCharsetAndAnsi)
{
    const ProbeCase& c = GetParam();
    TerminalProbe probe;
    ASSERT_NE(probe.Ask(c.unknowns), "");
    EXPECT_EQ(Answer(probe, c.answers), "");
    EXPECT_EQ(probe.Decided(), c.decided);
    EXPECT_EQ(probe.Answered(), c.answered);
    EXPECT_EQ(probe.Rows(), c.rows);
    EXPECT_EQ(probe.ShownCharset(), c.charset);
}

constexpr Unknowns RowsAndCharset{.rows = true, .ansi = false, .charset = true};

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalAnswers,
    testing::Values(ProbeCase{"NoAnswer", RowsAndCharset, "", false, false, std::nullopt, std::nullopt},
                    ProbeCase{"OnlyTheSize", RowsAndCharset, "\033[40;80R", false, true, 40, std::nullopt},
                    ProbeCase{"Utf8Terminal", RowsAndCharset, "\033[25;80R\033[25;2R", true, true, 25, Charset::Utf8},
                    ProbeCase{"Cp437Terminal", RowsAndCharset, "\033[25;80R\033[25;4R", true, true, 25, Charset::Cp437},
                    ProbeCase{"AnswersBeyondTheQuestions", RowsAndCharset, "\033[25;80R\033[25;2R\033[1;9R", true, true,
                              25, Charset::Utf8},
                    ProbeCase{"CharsetAlone", {.charset = true}, "\033[7;2R", true, true, std::nullopt, Charset::Utf8},
                    ProbeCase{"SizeAlone", {.rows = true}, "\033[50;132R", true, true, 50, std::nullopt}),
    [](const testing::TestParamInfo<ProbeCase>& param) { return std::string{param.param.name}; });

// The questions start at the left of a line and put the cursor back; the
// erasure blanks as much as any line of them could show printed as text,
// without an escape sequence of its own.
TEST(TerminalQuestions, AreAskedFromTheLeftAndErasedWithBlanks)
{
    TerminalProbe both;
    EXPECT_EQ(both.Ask(RowsAndCharset), "\r\0337\033[999;999H\033[6n\0338\r\xe2\x94\x80\033[6n");
    EXPECT_EQ(both.Erasure(), "\r" + std::string(18, ' ') + "\r");
    TerminalProbe charsetAlone;
    charsetAlone.Ask({.charset = true});
    EXPECT_EQ(charsetAlone.Erasure(), "\r" + std::string(7, ' ') + "\r");
    TerminalProbe none;
    EXPECT_EQ(none.Ask({}), "");
    EXPECT_FALSE(none.Asks());
    EXPECT_EQ(none.Erasure(), "");
}

} // namespace
