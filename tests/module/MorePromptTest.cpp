// The More prompt's engine: its answer to the five decision keys, nothing
// sent when it is answered before its first drawing, frames m2 onwards in
// cycle order at column 33 of the row the screen length gives at each
// drawing, and a fresh start at every call.
#include <gtest/gtest.h>

#include "module/prompts/MorePrompt.h"
#include "module/prompts/data/MoreFrames.h"
#include "module/term/Terminal.h"
#include "tests/module/NamedCases.h"
#include "tests/module/PromptLog.h"

namespace {

using promptlog::At;

std::string FrameText(int frameNumber)
{
    return recording::Escape(MoreFrames[frameNumber]);
}

struct DecisionCase {
    const char* name;
    int16_t key;
    int16_t answer;
};

class MoreDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(MoreDecision, AnsweredInTheFirstPassSendsNothing)
{
    auto& host = recording::Install();
    host.keys = {{GetParam().key, 1}};
    EXPECT_EQ(MorePrompt(5), GetParam().answer);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.output, "");
    EXPECT_EQ(host.polls, 1);
}

TEST_P(MoreDecision, AnsweredJustBeforeTheFirstDrawingSendsNothing)
{
    auto& host = recording::Install();
    host.keys = {{GetParam().key, 501}};
    EXPECT_EQ(MorePrompt(5), GetParam().answer);
    EXPECT_TRUE(host.calls.empty());
}

TEST_P(MoreDecision, AnsweredWhenAFrameFallsDueDrawsNoMore)
{
    auto& host = recording::Install();
    host.keys = {{GetParam().key, 3}};
    EXPECT_EQ(MorePrompt(0), GetParam().answer);
    const auto drawings = promptlog::Drawings(host);
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_EQ(drawings[0].frame, FrameText(2));
    EXPECT_EQ(drawings[1].frame, FrameText(3));
    EXPECT_EQ(host.polls, 3);
}

INSTANTIATE_TEST_SUITE_P(Keys, MoreDecision,
                         ::testing::Values(DecisionCase{"Enter", 13, MoreGoOn}, DecisionCase{"LowerY", 'y', MoreGoOn},
                                           DecisionCase{"UpperY", 'Y', MoreGoOn}, DecisionCase{"LowerN", 'n', MoreStop},
                                           DecisionCase{"UpperN", 'N', MoreStop},
                                           DecisionCase{"EnterWithHighBitsSet", 256 + 13, MoreGoOn},
                                           DecisionCase{"YInTheLowByte", static_cast<int16_t>(0xff79), MoreGoOn},
                                           DecisionCase{"NInTheLowByte", 512 + 'N', MoreStop}),
                         CaseName());

TEST(MoreKeys, EveryOtherKeyIsIgnored)
{
    auto& host = recording::Install();
    const int16_t ignored[] = {27, ' ', 'x', 'q', 'm', 'e', 10, 9, 256, '0', 'j', 'o'};
    for (int16_t key : ignored)
        host.keys.push_back({key, 1});
    host.keys.push_back({'n', 1});
    EXPECT_EQ(MorePrompt(0), MoreStop);
    EXPECT_EQ(promptlog::Drawings(host).size(), std::size(ignored));
    EXPECT_FALSE(host.ranOutOfKeys);
}

TEST(MoreFrameOrder, StartsAtM2AndCyclesThroughM11M0M1AtColumn33OfTheBottomRow)
{
    auto& host = recording::Install();
    host.screenLength = 24;
    recording::ApplyCaller();
    const int drawings = 25;
    host.keys = {{'y', drawings + 1}};
    CurrentColour = 12;

    EXPECT_EQ(MorePrompt(0), MoreGoOn);

    std::vector<std::string> expected;
    std::vector<std::string> formats;
    for (int drawing = 1; drawing <= drawings; ++drawing) {
        const int frame = (drawing + 1) % MoreFrameCount;
        expected.push_back("HostFormat(\"" + At(33, 24) + "\")");
        expected.push_back("HostPrint(\"" + At(33, 24) + "\")");
        expected.push_back("HostPrint(\"" + FrameText(frame) + "\")");
        formats.insert(formats.end(), {"%s", MoreFrames[frame]});
    }
    EXPECT_EQ(recording::CallLines(), expected);
    // Each frame is the format itself.
    EXPECT_EQ(host.printFormats, formats);
    // The frames carry their own colours; the pager's cache is not touched.
    EXPECT_EQ(CurrentColour, 12);
}

TEST(MoreRow, FollowsTheScreenLengthAtEachDrawing)
{
    auto& host = recording::Install();
    host.screenLength = 24;
    recording::ApplyCaller();
    // The caller's screen changes while the prompt waits, before the polls of
    // passes 3 and 5; at speed 0 a frame is drawn in every pass.
    host.beforePoll = [&host](int64_t polls) {
        if (polls == 2)
            host.screenLength = 30;
        if (polls == 4)
            host.screenLength = 10;
        recording::ApplyCaller();
    };
    host.keys = {{'n', 9}};
    EXPECT_EQ(MorePrompt(0), MoreStop);

    std::vector<std::string> rows;
    for (const auto& drawing : promptlog::Drawings(host))
        rows.push_back(drawing.position);
    EXPECT_EQ(rows, (std::vector<std::string>{At(33, 24), At(33, 24), At(33, 30), At(33, 30), At(33, 10), At(33, 10),
                                              At(33, 10), At(33, 10)}));
}

TEST(MoreCalls, EachCallStartsAgainAtM2AfterItsOwnThreshold)
{
    auto& host = recording::Install();
    host.keys = {{'y', 1100}, {'n', 600}};
    EXPECT_EQ(MorePrompt(5), MoreGoOn);
    const size_t secondStart = host.calls.size();
    EXPECT_EQ(MorePrompt(5), MoreStop);

    const auto first = promptlog::Drawings(host);
    ASSERT_EQ(first.size(), 3u); // m2, m3 of the first call, then m2 of the second
    EXPECT_EQ(first[0].frame, FrameText(2));
    EXPECT_EQ(first[1].frame, FrameText(3));
    const auto second = promptlog::Drawings(host, secondStart, 1100);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].pass, 501);
    EXPECT_EQ(second[0].frame, FrameText(2));
}

} // namespace
