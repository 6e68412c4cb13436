// The rhythm of a prompt's frames, from which the runner knows how long
// nothing will reach the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "runner/pace/OutputCadence.h"
#include "runner/pace/PaceClock.h"

namespace {

using colourpager::OutputCadence;

// Polls with output seen at the given poll numbers (1-based); the cadence's
// answer after the last poll.
std::optional<uint64_t> AfterPolls(int polls, const std::vector<int>& outputAt)
{
    OutputCadence cadence;
    for (int poll = 1; poll <= polls; ++poll)
        cadence.CountPoll(std::find(outputAt.begin(), outputAt.end(), poll) != outputAt.end());
    return cadence.PollsUntilNextOutput();
}

TEST(OutputCadence, TwoEqualGapsMakeARhythm)
{
    const struct {
        const char* name;
        int polls;
        std::vector<int> outputAt;
        std::optional<uint64_t> expected;
    } cases[] = {
        {"no output yet", 600, {}, std::nullopt},
        {"one gap only: a page, then the first frame", 700, {1, 502}, std::nullopt},
        {"two unequal gaps", 1500, {1, 300, 801}, std::nullopt},
        {"steady frames, just after one", 1004, {2, 503, 1004}, 500},
        {"steady frames, between two", 1100, {2, 503, 1004}, 501 - 97},
        {"steady frames, the next is due now", 1504, {2, 503, 1004}, std::nullopt},
        {"steady frames, one poll before the next", 1503, {2, 503, 1004}, 1},
        {"the rhythm broken: overdue", 1600, {2, 503, 1004}, std::nullopt},
        {"output in every pass", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, std::nullopt},
        {"a new page restarts the count", 1200, {2, 503, 1004, 1100}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AfterPolls(c.polls, c.outputAt), c.expected) << c.name;
}

TEST(PaceClockAhead, AWaitPlannedAheadCoversThePollsToCome)
{
    using namespace std::chrono_literals;
    colourpager::PaceClock clock(200us, 4ms);
    for (int poll = 0; poll < 20; ++poll)
        clock.CountPoll();
    // The wait covers the 4 ms owed and 400 polls to come.
    clock.Pay(84ms, 80ms);
    EXPECT_EQ(clock.Owed(), -80ms);
    for (int poll = 0; poll < 400; ++poll) {
        clock.CountPoll();
        EXPECT_FALSE(clock.WaitDue()) << "poll " << poll;
    }
    EXPECT_EQ(clock.Owed(), 0ms);
    // Overslept: at most a slice beyond what was planned is carried.
    for (int poll = 0; poll < 20; ++poll)
        clock.CountPoll();
    clock.Pay(10s, 80ms);
    EXPECT_EQ(clock.Owed(), -84ms);
}

} // namespace
