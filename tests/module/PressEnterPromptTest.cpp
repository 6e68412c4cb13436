// The Press-Enter prompt's engine: the choice of its style by the host's draw
// count, the cursor parked at column 1 of the caller's bottom row (row 23 for
// a caller without a screen length), the frames of the style in cycle order
// from f2 at the style's column on that row, and the keys that do and do not
// end it.
#include <gtest/gtest.h>

#include <climits>

#include "module/prompts/PressEnterPrompt.h"
#include "module/prompts/data/PressEnterFrames.h"
#include "module/term/Terminal.h"
#include "tests/module/NamedCases.h"
#include "tests/module/PromptLog.h"

namespace {

using promptlog::At;

// The recording host's caller has 24 lines unless a test says otherwise.
constexpr int BottomRow = 24;

std::string PrintLine(const std::string& escapedText)
{
    return "HostPrint(\"" + escapedText + "\")";
}

std::string FormatLine(const std::string& escapedText)
{
    return "HostFormat(\"" + escapedText + "\")";
}

// GotoXY's two calls.
void AppendGoto(std::vector<std::string>& lines, int column, int row)
{
    lines.push_back(FormatLine(At(column, row)));
    lines.push_back(PrintLine(At(column, row)));
}

std::string FrameText(int style, int frameNumber)
{
    return recording::Escape(PromptStyleTable[style].frames[static_cast<size_t>(frameNumber - 1)]);
}

// The log of a choice that makes `draws` draws, the count answered by HostCall1
// being logged as its argument `handedOn`.
std::vector<std::string> ChoiceLines(int draws, int32_t handedOn)
{
    std::vector<std::string> lines;
    for (int pass = 0; pass <= draws; ++pass) {
        lines.push_back("HostCall117(10)");
        lines.push_back("HostCall1(" + std::to_string(handedOn) + ")");
        if (pass < draws)
            lines.push_back("HostRandom()");
    }
    return lines;
}

class PressEnterFrameOrder : public ::testing::TestWithParam<int> {};

TEST_P(PressEnterFrameOrder, ParksTheCursorThenDrawsF2OnwardsAndWrapsAfterTheLastFrame)
{
    const int style = GetParam();
    const int frameCount = static_cast<int>(PromptStyleTable[style].frames.size());
    const int column = PromptStyleTable[style].cursorColumn;
    const int drawings = 2 * frameCount + 1;

    auto& host = recording::Install();
    host.randomNumbers = {static_cast<int16_t>(style)};
    host.keys = {{13, drawings + 1}};
    CurrentColour = 5;

    PressEnterPrompt(0);

    std::vector<std::string> expected = ChoiceLines(1, 10);
    std::vector<std::string> formats = {"%s"};
    AppendGoto(expected, 1, BottomRow);
    for (int drawing = 1; drawing <= drawings; ++drawing) {
        const int frame = drawing % frameCount + 1;
        AppendGoto(expected, column, BottomRow);
        expected.push_back(PrintLine(FrameText(style, frame)));
        formats.insert(formats.end(), {"%s", PromptStyleTable[style].frames[static_cast<size_t>(frame - 1)]});
    }
    EXPECT_EQ(recording::CallLines(), expected);
    // Each frame is the format itself.
    EXPECT_EQ(host.printFormats, formats);
    // The frames carry their own colours; the pager's cache is not touched.
    EXPECT_EQ(CurrentColour, 5);
}

INSTANTIATE_TEST_SUITE_P(AllStyles, PressEnterFrameOrder, ::testing::Range(0, static_cast<int>(PromptStyleCount)),
                         [](const ::testing::TestParamInfo<int>& style) {
                             return "Style" + std::to_string(style.param);
                         });

struct RowCase {
    const char* name;
    int16_t screenLength;
    int row; // where the cursor is parked and every frame drawn
};

class PressEnterRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(PressEnterRow, ParksAndDrawsOnTheBottomRowOrRow23WithoutAScreenLength)
{
    const RowCase& c = GetParam();
    auto& host = recording::Install();
    host.screenLength = c.screenLength;
    recording::ApplyCaller();
    host.randomNumbers = {4};
    host.keys = {{13, 4}};
    PressEnterPrompt(0);

    const size_t start = ChoiceLines(1, 10).size();
    ASSERT_GT(host.calls.size(), start + 1);
    EXPECT_EQ(host.calls[start + 1].line, PrintLine(At(1, c.row)));
    const auto drawings = promptlog::Drawings(host, start + 2);
    ASSERT_EQ(drawings.size(), 3u);
    for (const auto& drawing : drawings)
        EXPECT_EQ(drawing.position, At(PromptStyleTable[4].cursorColumn, c.row));
}

INSTANTIATE_TEST_SUITE_P(ScreenLengths, PressEnterRow,
                         ::testing::Values(RowCase{"OneLineIsTheTopRow", 1, 1}, RowCase{"TwentyFourLines", 24, 24},
                                           RowCase{"TwentyFiveLines", 25, 25}, RowCase{"FiftyLines", 50, 50},
                                           RowCase{"TheLargestLength", INT16_MAX, INT16_MAX},
                                           RowCase{"ZeroFallsBackToRow23", 0, 23},
                                           RowCase{"ANegativeLengthFallsBackToRow23", -1, 23},
                                           RowCase{"TheMostNegativeLengthFallsBackToRow23", INT16_MIN, 23}),
                         CaseName());

TEST(PressEnterRowChange, EachDrawingFollowsTheScreenLengthOfItsMoment)
{
    auto& host = recording::Install();
    host.randomNumbers = {4};
    // The caller's screen changes while the prompt waits, before the polls of
    // passes 3, 5 and 7; at speed 0 a frame is drawn in every pass.
    host.beforePoll = [&host](int64_t polls) {
        if (polls == 2)
            host.screenLength = 30;
        if (polls == 4)
            host.screenLength = 0;
        if (polls == 6)
            host.screenLength = 10;
        recording::ApplyCaller();
    };
    host.keys = {{13, 8}};
    PressEnterPrompt(0);

    const int column = PromptStyleTable[4].cursorColumn;
    std::vector<std::string> rows;
    for (const auto& drawing : promptlog::Drawings(host))
        rows.push_back(drawing.position);
    EXPECT_EQ(rows, (std::vector<std::string>{At(column, 24), At(column, 24), At(column, 30), At(column, 30),
                                              At(column, 23), At(column, 23), At(column, 10)}));
}

TEST(PressEnterKeys, EnterInTheFirstPassSendsOnlyTheCursorParking)
{
    auto& host = recording::Install();
    host.keys = {{13, 1}};
    PressEnterPrompt(5);
    std::vector<std::string> expected = ChoiceLines(1, 10);
    AppendGoto(expected, 1, BottomRow);
    EXPECT_EQ(recording::CallLines(), expected);
    EXPECT_EQ(host.output, "\033[24;1H");
    EXPECT_EQ(host.polls, 1);
}

struct KeysCase {
    const char* name;
    std::vector<int16_t> keys; // one per pass, from the first
    size_t drawings;           // at speed 0, one per pass before the one that ends the prompt
};

TEST(PressEnterKeys, OnlyEnterInTheLowByteEndsThePrompt)
{
    const KeysCase cases[] = {
        {"Enter", {13}, 0},
        {"EnterWithHighBitsSet", {256 + 13}, 0},
        {"EnterInTheLowByteOfANegativeCode", {static_cast<int16_t>(0xff0d)}, 0},
        {"MoreKeysAndOthersAreIgnored", {'y', 'Y', 'n', 'N', ' ', 27, 10, 'q', 13}, 8},
        {"AHighByteAloneIsNoKey", {256, 13}, 1},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto& host = recording::Install();
        for (int16_t key : c.keys)
            host.keys.push_back({key, 1});
        PressEnterPrompt(0);
        EXPECT_EQ(promptlog::Drawings(host).size(), c.drawings);
        EXPECT_EQ(host.polls, static_cast<int64_t>(c.keys.size()));
        EXPECT_FALSE(host.ranOutOfKeys);
    }
}

TEST(PressEnterCalls, EachCallChoosesAfreshAndStartsAgainAtF2)
{
    auto& host = recording::Install();
    host.randomNumbers = {3, 8};
    host.keys = {{13, 1003}, {13, 600}};
    PressEnterPrompt(5);
    const size_t secondStart = host.calls.size();
    PressEnterPrompt(5);

    const auto first = promptlog::Drawings(host, 0);
    ASSERT_EQ(first.size(), 3u); // f2, f3 of style 3, then f2 of style 8
    EXPECT_EQ(first[0].frame, FrameText(3, 2));
    EXPECT_EQ(first[1].frame, FrameText(3, 3));
    const auto second = promptlog::Drawings(host, secondStart, 1003);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].pass, 501);
    EXPECT_EQ(second[0].frame, FrameText(8, 2));
    EXPECT_EQ(second[0].position, At(PromptStyleTable[8].cursorColumn, BottomRow));
    EXPECT_EQ(host.call117Calls, 4);
}

struct ChoiceCase {
    const char* name;
    std::vector<int32_t> counts;  // HostCall1's answers, one per comparison (the last repeats)
    std::vector<int16_t> randoms; // HostRandom's answers (the last repeats)
    int draws;
    int style;
};

class PressEnterStyleChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PressEnterStyleChoice, DrawsAsOftenAsTheCountSaysAndKeepsTheLastDraw)
{
    const ChoiceCase& c = GetParam();
    auto& host = recording::Install();
    host.drawCounts = c.counts;
    host.randomNumbers = c.randoms;
    host.call117Answer = 77;
    host.keys = {{13, 2}};

    PressEnterPrompt(0);

    EXPECT_EQ(host.call117Calls, c.draws + 1);
    EXPECT_EQ(host.call1Calls, c.draws + 1);
    EXPECT_EQ(host.randomCalls, c.draws);
    std::vector<std::string> expected = ChoiceLines(c.draws, 77);
    AppendGoto(expected, 1, BottomRow);
    const std::vector<std::string> lines = recording::CallLines();
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lines.begin()));

    // The one drawing shows f2 of the chosen style at its column.
    const auto drawings = promptlog::Drawings(host, expected.size());
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].position, At(PromptStyleTable[c.style].cursorColumn, BottomRow));
    EXPECT_EQ(drawings[0].frame, FrameText(c.style, 2));
}

INSTANTIATE_TEST_SUITE_P(Counts, PressEnterStyleChoice,
                         ::testing::Values(ChoiceCase{"CountOneTakesTheFirstDraw", {1}, {23, 45}, 1, 3},
                                           ChoiceCase{"CountThreeTakesTheThirdDraw", {3}, {11, 22, 37, 44}, 3, 7},
                                           ChoiceCase{"TheRemainderByTenOfTheLargestDraw", {1}, {32767}, 1, 7},
                                           ChoiceCase{"CountZeroDrawsOnce", {0}, {8, 9}, 1, 8},
                                           ChoiceCase{"ANegativeCountDrawsOnce", {-5}, {6, 9}, 1, 6},
                                           ChoiceCase{"TheMostNegativeCountDrawsOnce", {INT32_MIN}, {2, 9}, 1, 2},
                                           ChoiceCase{"ZeroAtTheFirstComparisonThenTwo", {0, 2}, {1, 2, 3}, 2, 2},
                                           ChoiceCase{"ACountThatFallsEndsEarly", {3, 1}, {4, 5, 6}, 1, 4},
                                           ChoiceCase{"ACountThatRisesDrawsOn", {1, 5, 5, 2}, {10, 21, 39, 40}, 3, 9},
                                           ChoiceCase{
                                               "ACountAboveTheLimitDraws32767Times", {100000}, {0, 1, 5}, 32767, 5},
                                           ChoiceCase{"TheLargestCountDraws32767Times", {INT32_MAX}, {6}, 32767, 6}),
                         CaseName());

} // namespace
