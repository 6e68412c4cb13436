// The pace of both animated prompts, counted in key polls: the first drawing
// in pass T + 1 (T the speed factor times 100, taken in 16 bits), then one
// every T + 1 passes; a threshold below 1 draws in every pass; Enter, which
// ends both prompts, ends them in the pass it is polled, before any drawing
// that falls due there.
#include <gtest/gtest.h>

#include <tuple>

#include "module/prompts/MorePrompt.h"
#include "module/prompts/PressEnterPrompt.h"
#include "tests/module/NamedCases.h"
#include "tests/module/PromptLog.h"

namespace {

enum class Prompt { More, PressEnter };

struct TimingCase {
    const char* name;
    int16_t speedFactor;
    int64_t enterPass;
    std::vector<int64_t> drawingPasses;
};

const TimingCase TimingCases[] = {
    {"Speed5", 5, 1504, {501, 1002, 1503}},
    {"Speed5EnterWhenTheSecondFallsDue", 5, 1002, {501}},
    {"Speed5EnterJustBeforeTheFirst", 5, 500, {}},
    {"Speed5EnterWhenTheFirstFallsDue", 5, 501, {}},
    {"Speed5EnterInTheFirstPass", 5, 1, {}},
    {"Speed1", 1, 203, {101, 202}},
    {"Speed30", 30, 6003, {3001, 6002}},
    {"Speed0EveryPass", 0, 4, {1, 2, 3}},
    {"Speed328WrapsBelowZeroEveryPass", 328, 4, {1, 2, 3}},
    {"SpeedMinus2EveryPass", -2, 4, {1, 2, 3}},
    {"Speed656WrapsTo64", 656, 196, {65, 130, 195}},
    {"Speed327", 327, 65403, {32701, 65402}},
    {"Speed983WrapsToTheLargestThreshold32764", 983, 65531, {32765, 65530}},
};

class PromptTiming : public ::testing::TestWithParam<std::tuple<Prompt, TimingCase>> {};

TEST_P(PromptTiming, DrawsInThePassesTheThresholdGives)
{
    const auto& [prompt, timing] = GetParam();
    auto& host = recording::Install();
    host.keys = {{13, timing.enterPass}};

    size_t promptStart = 0;
    if (prompt == Prompt::More) {
        EXPECT_EQ(MorePrompt(timing.speedFactor), MoreGoOn);
    } else {
        PressEnterPrompt(timing.speedFactor);
        // The style choice and the parking of the cursor come first.
        promptStart = static_cast<size_t>(host.call117Calls + host.call1Calls + host.randomCalls + 2);
    }

    EXPECT_EQ(promptlog::Passes(promptlog::Drawings(host, promptStart)), timing.drawingPasses);
    EXPECT_EQ(host.polls, timing.enterPass);
    EXPECT_FALSE(host.ranOutOfKeys);
}

INSTANTIATE_TEST_SUITE_P(BothPrompts, PromptTiming,
                         ::testing::Combine(::testing::Values(Prompt::More, Prompt::PressEnter),
                                            ::testing::ValuesIn(TimingCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Prompt, TimingCase>>& c) {
                             return std::string(std::get<0>(c.param) == Prompt::More ? "More_" : "PressEnter_") +
                                    std::get<1>(c.param).name;
                         });

} // namespace
