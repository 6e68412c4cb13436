// The pacing arithmetic: time owed per poll, paid off in waits of a slice.
#include <gtest/gtest.h>

#include "runner/pace/PaceClock.h"

namespace {

using colourpager::PaceClock;
using namespace std::chrono_literals;

TEST(PaceClock, AWaitFallsDueOnceASliceIsOwed)
{
    PaceClock clock(200us, 4ms);
    for (int poll = 1; poll < 20; ++poll) {
        clock.CountPoll();
        EXPECT_FALSE(clock.WaitDue()) << "poll " << poll;
    }
    clock.CountPoll();
    EXPECT_TRUE(clock.WaitDue());
    EXPECT_EQ(clock.Owed(), 4ms);
}

TEST(PaceClock, AWaitCutShortByAKeyPaysOnlyTheTimeItTook)
{
    PaceClock clock(200us, 4ms);
    for (int poll = 0; poll < 20; ++poll)
        clock.CountPoll();
    clock.Pay(1500us);
    EXPECT_EQ(clock.Owed(), 2500us);
    EXPECT_FALSE(clock.WaitDue());
    for (int poll = 0; poll < 8; ++poll)
        clock.CountPoll();
    EXPECT_TRUE(clock.WaitDue());
    EXPECT_EQ(clock.Owed(), 4100us);
}

TEST(PaceClock, AnOverrunIsCarriedSoThePaceHoldsOnAverage)
{
    PaceClock clock(200us, 4ms);
    for (int poll = 0; poll < 20; ++poll)
        clock.CountPoll();
    clock.Pay(4300us);
    EXPECT_EQ(clock.Owed(), -300us);
    for (int poll = 0; poll < 21; ++poll)
        clock.CountPoll();
    EXPECT_EQ(clock.Owed(), 3900us);
    EXPECT_FALSE(clock.WaitDue());
}

TEST(PaceClock, ALongStallIsForgivenBeyondOneSlice)
{
    PaceClock clock(200us, 4ms);
    for (int poll = 0; poll < 20; ++poll)
        clock.CountPoll();
    clock.Pay(10s);
    EXPECT_EQ(clock.Owed(), -4ms);
}

TEST(PaceClock, PollsLongerThanASliceWaitEveryPoll)
{
    PaceClock clock(10ms, 4ms);
    clock.CountPoll();
    EXPECT_TRUE(clock.WaitDue());
    EXPECT_EQ(clock.Owed(), 10ms);
}

TEST(PaceClock, NoPaceNeverWaits)
{
    PaceClock clock(0us, 4ms);
    for (int poll = 0; poll < 100000; ++poll)
        clock.CountPoll();
    EXPECT_FALSE(clock.WaitDue());
}

} // namespace
