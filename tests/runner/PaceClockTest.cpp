// The pacing arithmetic: time owed per poll, paid off in waits of a slice.
#include <gtest/gtest.h>

#include "runner/pace/PaceClock.h"

namespace {

using colourpager::PaceClock;
using namespace std::chrono_literals;

TEST(PaceClock, AWaitFallsDueOnceASliceIsOwed)
{
    // Twenty polls of 200us make up the 4ms slice: after the 19th only 3.8ms is owed, so no wait
    // is due yet.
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
    // Eight more polls add 1.6ms to the 2.5ms left over; seven would reach only 3.9ms, just short
    // of a slice.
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
    // The 300us overslept counts against the next slice: 21 polls add 4.2ms but leave 3.9ms owed,
    // so the next wait falls due one poll later than usual, at the 22nd.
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
    // Carried in full, the stall would leave almost 10s of credit and some 50000 polls without a
    // wait; the limit of one slice lets 40 polls pass at most before the next wait.
    EXPECT_EQ(clock.Owed(), -4ms);
}

TEST(PaceClock, PollsLongerThanASliceWaitEveryPoll)
{
    PaceClock clock(10ms, 4ms);
    clock.CountPoll();
    EXPECT_TRUE(clock.WaitDue());
    // The debt is not cut down to a slice: the whole 10ms of the single poll stays owed.
    EXPECT_EQ(clock.Owed(), 10ms);
}

// The part of a wait that no key may cut short: what is owed beyond one
// slice, so a key ends a wait with at most a slice still owed.
struct MinimumWaitCase {
    const char* name;
    PaceClock::Duration perPoll;
    int polls;
    PaceClock::Duration paid; // by a wait made after the polls
    int pollsAfterPay;
    PaceClock::Duration minimum;
};

// For example, AfterAnOverrunThenMorePolls owes 4ms, pays 6ms and so stands at -2ms; 40 more polls
// add 8ms, and the 6ms then owed is 2ms beyond a slice.
constexpr MinimumWaitCase MinimumWaitCases[] = {
    {"LessThanASliceOwed", 200us, 10, 0us, 0, 0us},     {"ExactlyASliceOwed", 200us, 20, 0us, 0, 0us},
    {"FourSlicesOwed", 200us, 80, 0us, 0, 12ms},        {"PollLongerThanASlice", 10ms, 1, 0us, 0, 6ms},
    {"AfterAShortWait", 200us, 80, 5ms, 0, 7ms},        {"AfterAnOverrunThenMorePolls", 200us, 20, 6ms, 40, 2ms},
    {"CreditIsNoNegativeWait", 200us, 20, 6ms, 0, 0us},
};

TEST(PaceClock, MinimumWaitIsWhatIsOwedBeyondOneSlice)
{
    for (const MinimumWaitCase& c : MinimumWaitCases) {
        SCOPED_TRACE(c.name);
        PaceClock clock(c.perPoll, 4ms);
        for (int poll = 0; poll < c.polls; ++poll)
            clock.CountPoll();
        // A paid time of zero means that no wait was made.
        if (c.paid != 0us)
            clock.Pay(c.paid);
        for (int poll = 0; poll < c.pollsAfterPay; ++poll)
            clock.CountPoll();
        EXPECT_EQ(clock.MinimumWait(), c.minimum);
    }
}

TEST(PaceClock, NoPaceNeverWaits)
{
    PaceClock clock(0us, 4ms);
    for (int poll = 0; poll < 100000; ++poll)
        clock.CountPoll();
    EXPECT_FALSE(clock.WaitDue());
}

} // namespace
