// The terminal primitives: SetColour's one-entry cache, GotoXY's cursor
// sequence (row first, values unchanged) and ClearScreen.
#include <gtest/gtest.h>

#include <vector>

#include "module/term/Terminal.h"
#include "tests/module/NamedCases.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/Screen.h"

namespace {

struct ColourRunCase {
    const char* name;
    std::vector<ColourIndex> calls; // SetColour arguments, in order, on a newly loaded module
    const char* sent;               // every byte those calls send
};

class SetColourCache : public ::testing::TestWithParam<ColourRunCase> {};

TEST_P(SetColourCache, SendsOnlyWhatChangesTheCachedColour)
{
    auto& host = recording::Install();
    for (ColourIndex index : GetParam().calls)
        SetColour(index);
    EXPECT_EQ(recording::Escape(host.output), recording::Escape(GetParam().sent));
    // One host call per text: nothing is split or repeated.
    size_t texts = 0;
    for (size_t at = host.output.find('\033'); at != std::string::npos; at = host.output.find('\033', at + 1))
        ++texts;
    EXPECT_EQ(host.calls.size(), texts);
    EXPECT_EQ(CurrentColour, GetParam().calls.back());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SetColourCache,
    ::testing::Values(
        ColourRunCase{"TheSameColourTwiceSendsOnce", {7, 7}, "\033[0;37m"},
        ColourRunCase{"AFirstBlackSendsNothing", {0}, ""}, ColourRunCase{"AFirstBlueSendsItsText", {1}, "\033[0;34m"},
        ColourRunCase{"SixteenSendsNothingAndTheNextSevenSendsAgain", {7, 16, 7}, "\033[0;37m\033[0;37m"},
        ColourRunCase{"MinusOneSendsNothingAndTheNextSevenSendsAgain", {7, -1, 7}, "\033[0;37m\033[0;37m"},
        ColourRunCase{"AfterForgettingEvenBlackIsSent", {-1, 0}, "\033[0;30m"},
        ColourRunCase{"AnOutOfRangeValueIsCachedAsItIs", {16, 16, 32767, -32768}, ""},
        ColourRunCase{"BrightRedAfterRedSetsBold", {4, 12}, "\033[0;31m\033[1;31m"},
        ColourRunCase{"RedAfterBrightRedResetsBold", {12, 4}, "\033[1;31m\033[0;31m"},
        ColourRunCase{"OnlyChangesAreSent", {3, 3, 11, 11, 3, 0, 0}, "\033[0;36m\033[1;36m\033[0;36m\033[0;30m"}),
    CaseName());

// Each colour's text, sent after any other colour's, shows the next
// character in that colour on a caller's screen: its intensity is set anew
// every time, so a bright colour never leaks into a normal one.
TEST(SetColourTexts, EveryColourShowsAsItselfAfterAnyOther)
{
    for (ColourIndex before = 0; before < ColourCount; ++before) {
        for (ColourIndex index = 0; index < ColourCount; ++index) {
            SCOPED_TRACE("colour " + std::to_string(index) + " after " + std::to_string(before));
            auto& host = recording::Install();
            SetColour(before);
            SetColour(-1);
            const size_t sentBefore = host.output.size();
            const size_t textsBefore = host.printFormats.size();
            SetColour(index);
            // One text, sent as the format itself, with nothing to insert.
            ASSERT_EQ(host.printFormats.size(), textsBefore + 1);
            EXPECT_EQ(host.printFormats.back(), host.output.substr(sentBefore));
            screen::Screen screen;
            screen.FeedModuleOutput(host.output + "X");
            EXPECT_EQ(screen.At(1, 1).colour, index);
        }
    }
}

TEST(SetColourCache, CursorAndClearingLeaveTheCacheAlone)
{
    auto& host = recording::Install();
    SetColour(9);
    GotoXY(1, 1);
    ClearScreen();
    SetColour(9);
    EXPECT_EQ(recording::Escape(host.output), recording::Escape("\033[1;34m\033[1;1H\033[2J"));
    EXPECT_EQ(CurrentColour, 9);
}

struct GotoCase {
    const char* name;
    int16_t column;
    int16_t row;
    const char* sequence;
};

class GotoXYSequence : public ::testing::TestWithParam<GotoCase> {};

TEST_P(GotoXYSequence, FormatsRowThenColumnUnchangedAndSendsTheText)
{
    const GotoCase& c = GetParam();
    auto& host = recording::Install();
    GotoXY(c.column, c.row);
    const std::string escaped = recording::Escape(c.sequence);
    EXPECT_EQ(recording::CallLines(),
              (std::vector<std::string>{"HostFormat(\"" + escaped + "\")", "HostPrint(\"" + escaped + "\")"}));
    EXPECT_EQ(host.output, c.sequence);
    // The formatted text goes out through "%s", never read as a format itself.
    EXPECT_EQ(host.printFormats, std::vector<std::string>{"%s"});
}

INSTANTIATE_TEST_SUITE_P(Positions, GotoXYSequence,
                         ::testing::Values(GotoCase{"MorePromptColumnOnRow24", 33, 24, "\033[24;33H"},
                                           GotoCase{"PressEnterStartWithoutAScreenLength", 1, 23, "\033[23;1H"},
                                           GotoCase{"ZeroStaysZero", 0, 0, "\033[0;0H"},
                                           GotoCase{"NegativeValuesAreNotClipped", -5, -7, "\033[-7;-5H"},
                                           GotoCase{"LargeValuesAreNotClipped", 32767, 1000, "\033[1000;32767H"}),
                         CaseName());

TEST(ClearScreen, SendsEraseDisplayAlone)
{
    recording::Install();
    ClearScreen();
    EXPECT_EQ(recording::CallLines(), std::vector<std::string>{"HostPrint(\"\\e[2J\")"});
    EXPECT_EQ(recording::Host().printFormats, std::vector<std::string>{"\033[2J"});
}

} // namespace
