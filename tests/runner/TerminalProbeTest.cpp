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
using colourpager::CursorPosition;
using colourpager::TerminalProbe;

struct ProbeCase {
    const char* name;
    bool askRows;
    bool askCharset;
    std::vector<CursorPosition> answers;
    bool settled;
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
    TerminalProbe probe(c.askRows, c.askCharset);
    for (const CursorPosition& answer : c.answers)
        probe.Take(answer);
    EXPECT_EQ(probe.Settled(), c.settled);
    EXPECT_EQ(probe.Answered(), !c.answers.empty());
    EXPECT_EQ(probe.Rows(), c.rows);
    EXPECT_EQ(probe.ShownCharset(), c.charset);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalAnswers,
    testing::Values(ProbeCase{"NoAnswer", true, true, {}, false, std::nullopt, std::nullopt},
                    ProbeCase{"OnlyTheSize", true, true, {{40, 80}}, false, 40, std::nullopt},
                    ProbeCase{"Utf8Terminal", true, true, {{25, 80}, {25, 2}}, true, 25, Charset::Utf8},
                    ProbeCase{"Cp437Terminal", true, true, {{25, 80}, {25, 4}}, true, 25, Charset::Cp437},
                    ProbeCase{
                        "AnswersBeyondTheQuestions", true, true, {{25, 80}, {25, 2}, {1, 9}}, true, 25, Charset::Utf8},
                    ProbeCase{"CharsetAlone", false, true, {{7, 2}}, true, std::nullopt, Charset::Utf8},
                    ProbeCase{"SizeAlone", true, false, {{50, 132}}, true, 50, std::nullopt}),
    [](const testing::TestParamInfo<ProbeCase>& param) { return std::string{param.param.name}; });

// The questions start at the left of a line and put the cursor back; the
// erasure blanks as much as any line of them could show printed as text,
// without an escape sequence of its own.
TEST(TerminalQuestions, AreAskedFromTheLeftAndErasedWithBlanks)
{
    const TerminalProbe both(true, true);
    EXPECT_EQ(both.Questions(), "\r\0337\033[999;999H\033[6n\0338\r\xe2\x94\x80\033[6n");
    EXPECT_EQ(both.Erasure(), "\r" + std::string(18, ' ') + "\r");
    EXPECT_EQ(TerminalProbe(false, true).Erasure(), "\r" + std::string(7, ' ') + "\r");
    const TerminalProbe none(false, false);
    EXPECT_FALSE(none.Asks());
    EXPECT_EQ(none.Questions(), "");
    EXPECT_EQ(none.Erasure(), "");
}

} // namespace
