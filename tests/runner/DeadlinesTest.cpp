// The caller's time limits on a time line of the test's own: the time left
// counts from the start and keys do not move it; the idle timeout counts from
// the last keys that came; the nearer one is the one waited for; a limit no
// clock can count is none.
#include <gtest/gtest.h>

#include "runner/pace/Deadlines.h"

namespace {

using colourpager::Clock;
using colourpager::Deadlines;
using colourpager::LongestTimeLimit;
using std::chrono::seconds;

const Clock::time_point Start = Clock::time_point{} + std::chrono::hours{1};

TEST(Deadlines, NoLimitsNeverPass)
{
    const Deadlines limits(std::nullopt, seconds{0}, Start);
    EXPECT_EQ(limits.Nearest(), std::nullopt);
    EXPECT_EQ(limits.PassedAt(Start + std::chrono::hours{24 * 365}), Deadlines::Passed::None);
}

TEST(Deadlines, TheIdleClockRestartsWhenKeysComeAndTheTimeLeftDoesNot)
{
    Deadlines limits(seconds{100}, seconds{30}, Start);
    EXPECT_EQ(limits.Nearest(), Start + seconds{30});
    limits.KeysCameAt(Start + seconds{20});
    EXPECT_EQ(limits.Nearest(), Start + seconds{50});
    EXPECT_EQ(limits.PassedAt(Start + seconds{49}), Deadlines::Passed::None);
    EXPECT_EQ(limits.PassedAt(Start + seconds{50}), Deadlines::Passed::Idle);
    limits.KeysCameAt(Start + seconds{90});
    // Now the time left is the nearer one, and keys never move it.
    EXPECT_EQ(limits.Nearest(), Start + seconds{100});
    EXPECT_EQ(limits.PassedAt(Start + seconds{100}), Deadlines::Passed::TimeLeft);
}

TEST(Deadlines, TheTimeLeftIsToldBeforeTheIdleTimeout)
{
    const Deadlines limits(seconds{10}, seconds{10}, Start);
    EXPECT_EQ(limits.PassedAt(Start + seconds{10}), Deadlines::Passed::TimeLeft);
}

TEST(Deadlines, TheIdleClockStartsNoEarlierThanTheFirstPage)
{
    Deadlines limits(std::nullopt, seconds{5}, Start);
    limits.IdleFromNoEarlierThan(Start + seconds{1});
    EXPECT_EQ(limits.Nearest(), Start + seconds{6});
    // A later key is not moved back by it.
    limits.KeysCameAt(Start + seconds{3});
    limits.IdleFromNoEarlierThan(Start + seconds{2});
    EXPECT_EQ(limits.Nearest(), Start + seconds{8});
}

TEST(Deadlines, WhileTheClientIsAskedTheIdleClockCannotEnd)
{
    Deadlines limits(std::nullopt, seconds{1}, Start);
    // The client is asked for a second: no idle end before that second is over.
    limits.IdleFromNoEarlierThan(Start + seconds{1});
    EXPECT_EQ(limits.PassedAt(Start + seconds{1}), Deadlines::Passed::None);
    // The first page starts the clock at its own moment, sooner or later.
    limits.IdleFrom(Start + std::chrono::milliseconds{300});
    EXPECT_EQ(limits.Nearest(), Start + std::chrono::milliseconds{1300});
}

TEST(Deadlines, ALimitNoClockCanCountIsNone)
{
    const seconds past = LongestTimeLimit + seconds{1};
    struct Case {
        const char* name;
        std::optional<seconds> timeLeft;
        seconds idle;
        std::optional<seconds> nearest; // from the start
    } cases[] = {
        {"TimeLeftAtTheLongest", LongestTimeLimit, seconds{0}, LongestTimeLimit},
        {"TimeLeftPastTheLongest", past, seconds{0}, std::nullopt},
        {"MinutesOfAnUnlimitedBbs", seconds{153'722'867LL * 60}, seconds{0}, std::nullopt},
        {"IdlePastTheLongest", std::nullopt, past, std::nullopt},
        {"TimeLeftZeroIsOverAtOnce", seconds{0}, seconds{0}, seconds{0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Deadlines limits(c.timeLeft, c.idle, Start);
        if (c.nearest)
            EXPECT_EQ(limits.Nearest(), Start + *c.nearest);
        else
            EXPECT_EQ(limits.Nearest(), std::nullopt);
    }
}

} // namespace
