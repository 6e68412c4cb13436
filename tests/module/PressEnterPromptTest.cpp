// The Press-Enter prompt's engine: the choice of its style by the host's draw
// count, the cursor parked at column 1 of row 23, the frames of the style in
// cycle order from f2 at the style's column on row 23 whatever the screen
// length, and the keys that do and do not end it.
#include <gtest/gtest.h>

#include <climits>

#include "prompts/PressEnterPrompt.h"
#include "prompts/data/PressEnterFrames.h"
#include "term/Terminal.h"
#include "tests/module/NamedCases.h"
#include "tests/module/PromptLog.h"

namespace {

using promptlog::At;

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
    AppendGoto(expected, 1, 23);
    for (int drawing = 1; drawing <= drawings; ++drawing) {
        const int frame = drawing % frameCount + 1;
        AppendGoto(expected, column, 23);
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
                         [](const ::testing::TestParamInfo<int>& style) { return "Style" + std::to_string(style.param); });

TEST(PressEnterRow, IsRow23WhateverTheScreenLength)
{
    for (int16_t screenLength : std::initializer_list<int16_t>{0, 1, 10, 23, 24, 25, 50, -1}) {
        SCOPED_TRACE("screen length " + std::to_string(screenLength));
        auto& host = recording::Install();
        host.screenLength = screenLength;
        recording::ApplyCaller();
        host.randomNumbers = {4};
        host.keys = {{13, 4}};
        PressEnterPrompt(0);

        const size_t start = ChoiceLines(1, 10).size();
        ASSERT_GT(host.calls.size(), start + 1);
        EXPECT_EQ(host.calls[start + 1].line, PrintLine(At(1, 23)));
        const auto drawings = promptlog::Drawings(host, start + 2);
        ASSERT_EQ(drawings.size(), 3u);
        for (const auto& drawing : drawings)
            EXPECT_EQ(drawing.position, At(PromptStyleTable[4].cursorColumn, 23));
    }
}

TEST(PressEnterKeys, EnterInTheFirstPassSendsOnlyTheCursorParking)
{
    auto& host = recording::Install();
    host.keys = {{13, 1}};
    PressEnterPrompt(5);
    std::vector<std::string> expected = ChoiceLines(1, 10);
    AppendGoto(expected, 1, 23);
    EXPECT_EQ(recording::CallLines(), expected);
    EXPECT_EQ(host.output, "\033[23;1H");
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
    EXPECT_EQ(second[0].position, At(PromptStyleTable[8].cursorColumn, 23));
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
    AppendGoto(expected, 1, 23);
    const std::vector<std::string> lines = recording::CallLines();
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lines.begin()));

    // The one drawing shows f2 of the chosen style at its column.
    const auto drawings = promptlog::Drawings(host, expected.size());
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].position, At(PromptStyleTable[c.style].cursorColumn, 23));
    EXPECT_EQ(drawings[0].frame, FrameText(c.style, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, PressEnterStyleChoice,
    ::testing::Values(ChoiceCase{"CountOneTakesTheFirstDraw", {1}, {23, 45}, 1, 3},
                      ChoiceCase{"CountThreeTakesTheThirdDraw", {3}, {11, 22, 37, 44}, 3, 7},
                      ChoiceCase{"TheRemainderByTenOfTheLargestDraw", {1}, {32767}, 1, 7},
                      ChoiceCase{"CountZeroDrawsOnce", {0}, {8, 9}, 1, 8},
                      ChoiceCase{"ANegativeCountDrawsOnce", {-5}, {6, 9}, 1, 6},
                      ChoiceCase{"TheMostNegativeCountDrawsOnce", {INT32_MIN}, {2, 9}, 1, 2},
                      ChoiceCase{"ZeroAtTheFirstComparisonThenTwo", {0, 2}, {1, 2, 3}, 2, 2},
                      ChoiceCase{"ACountThatFallsEndsEarly", {3, 1}, {4, 5, 6}, 1, 4},
                      ChoiceCase{"ACountThatRisesDrawsOn", {1, 5, 5, 2}, {10, 21, 39, 40}, 3, 9},
                      ChoiceCase{"ACountAboveTheLimitDraws32767Times", {100000}, {0, 1, 5}, 32767, 5},
                      ChoiceCase{"TheLargestCountDraws32767Times", {INT32_MAX}, {6}, 32767, 6}),
    CaseName());

} // namespace
