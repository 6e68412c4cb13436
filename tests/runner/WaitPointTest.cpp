// The followed signals, blocked for the whole run, are let in at the wait
// point only. Each case runs in a child process of its own, so the handlers
// and the mask it sets never reach the other tests.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "runner/pace/Deadlines.h"
#include "runner/signals/Signals.h"
#include "runner/wait/WaitPoint.h"

namespace {

using namespace colourpager;

struct HeldSignal {
    const char* name;
    int signal;
    bool (*noted)(); // whether the signal's note is there
};

void PrintTo(const HeldSignal& value, std::ostream* out)
{
    *out << value.name;
}

// What the child found, as its exit status.
enum Finding {
    AsExpected = 0,
    NotedOutsideTheWait = 1,
    NotLetInByTheWait = 2,
    NotBlockedAfterTheWait = 3,
    AFaultSignalBlocked = 4,
};

Finding RaiseOutsideTheWait(const HeldSignal& held)
{
    BlockFollowedSignals();
    InstallSignalHandlers();
    ::raise(held.signal);
    if (held.noted())
        return NotedOutsideTheWait;
    // Generous: the signal waiting to come in ends the wait at once.
    if (WaitFor({.timeout = std::chrono::seconds{60}}) != Wake::Signal || !held.noted())
        return NotLetInByTheWait;
    sigset_t mask;
    ::sigprocmask(SIG_BLOCK, nullptr, &mask);
    if (sigismember(&mask, held.signal) != 1)
        return NotBlockedAfterTheWait;
    if (sigismember(&mask, SIGSEGV) == 1)
        return AFaultSignalBlocked;
    return AsExpected;
}

class FollowedSignal : public testing::TestWithParam<HeldSignal> {};

TEST_P(FollowedSignal, IsHeldOutsideTheWaitAndEndsItAtOnce)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(RaiseOutsideTheWait(GetParam()));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), AsExpected) << "1: noted outside the wait, 2: not let in by it, "
                                                  "3: not blocked after it, 4: a fault signal blocked";
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowedSignal,
                         testing::Values(HeldSignal{"Stop", SIGTERM, [] { return StopSignal() == SIGTERM; }},
                                         HeldSignal{"RealTimeStop", SIGRTMIN + 1,
                                                    [] { return StopSignal() == SIGRTMIN + 1; }},
                                         HeldSignal{"WindowChange", SIGWINCH, &TakeWindowChange},
                                         HeldSignal{"Continuation", SIGCONT, &TakeContinuation}),
                         [](const testing::TestParamInfo<HeldSignal>& param) { return std::string{param.param.name}; });

// A suspension's own stop comes in at the wait point with every followed
// signal: a stop signal sent while the process is stopped, before the
// continuation (as a shell sends both to a stopped job it kills), is noted
// on the way back, with the continuation.
TEST(Suspension, NotesAStopSignalThatCameWhileStopped)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A group of its own, with a parent outside it: not orphaned, so
        // the stop is not dropped.
        ::setpgid(0, 0);
        BlockFollowedSignals();
        InstallSignalHandlers();
        SuspendProcess();
        if (!TakeContinuation())
            ::_exit(1);
        ::_exit(StopSignal() == SIGTERM ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the process did not stop";
    ::kill(child, SIGTERM);
    ::kill(child, SIGCONT);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the continuation was not noted, 2: the stop signal was not";
}

// A wait as long as the longest time limit a session keeps (a time left of
// nearly a hundred years, past what 32 bits of seconds hold) still watches
// its descriptors: input ready ends it at once, as in any other wait.
TEST(LongWait, EndsOnInputWhateverItsLength)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "k", 1), 1);
    for (const std::chrono::seconds length :
         {std::chrono::seconds{0x7fffffffLL}, std::chrono::seconds{0x80000000LL}, LongestTimeLimit}) {
        SCOPED_TRACE(std::to_string(length.count()) + " s");
        EXPECT_EQ(WaitFor({.input = ends[0], .timeout = length}), Wake::Input);
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

} // namespace
