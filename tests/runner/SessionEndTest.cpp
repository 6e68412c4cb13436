// Each way a session ends, as one value: the exit status it gives, whether
// the caller still gets the closing bytes, and how the sysop's log names
// it; and the one change an end takes once it is set, the caller found gone.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>

#include "runner/session/SessionEnd.h"

namespace {

using namespace colourpager;

struct EndCase {
    const char* name;
    std::function<SessionEnd()> make;
    int status;
    bool callerReachable;
    bool timeLimit;
    std::string ended;  // as the log names it
    std::string detail; // what the record's detail begins with
};

void PrintTo(const EndCase& value, std::ostream* out)
{
    *out << value.name;
}

SessionRecord RecordOf(const SessionEnd& end)
{
    SessionRecord record;
    RecordEnding(record, end);
    return record;
}

class EveryEnd : public testing::TestWithParam<EndCase> {};

TEST_P(EveryEnd, SayWhatFollowsThem)
{
    const EndCase& test = GetParam();
    const SessionEnd end = test.make();
    EXPECT_EQ(end.Status(), test.status);
    EXPECT_EQ(end.CallerReachable(), test.callerReachable);
    EXPECT_EQ(end.IsTimeLimit(), test.timeLimit);
    const SessionRecord record = RecordOf(end);
    EXPECT_EQ(EndingText(record), test.ended);
    EXPECT_EQ(record.detail, test.detail);
}

// Whatever the end, a caller found gone gets nothing more; nothing else
// about the end changes.
TEST_P(EveryEnd, KeepAllButTheCallerWhenTheCallerGoes)
{
    const EndCase& test = GetParam();
    SessionEnd end = test.make();
    end.CallerGone();
    EXPECT_FALSE(end.CallerReachable());
    EXPECT_EQ(end.Status(), test.status);
    EXPECT_EQ(EndingText(RecordOf(end)), test.ended);
    end.CallerGone();
    EXPECT_FALSE(end.CallerReachable());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EveryEnd,
    testing::Values(
        EndCase{"ReadToTheEnd", [] { return SessionEnd::ReadToEnd(); }, ExitNormal, true, false, "read to the end", ""},
        EndCase{"NAtAPage", [] { return SessionEnd::StoppedAt(3); }, ExitNormal, true, false, "n at page 3", ""},
        EndCase{"HungUp", [] { return SessionEnd::HungUp(); }, ExitNormal, false, false, "hung up", ""},
        // A SIGHUP is the line dropped, and no failure; the closing bytes are
        // tried all the same, and a write that finds the caller gone stops them.
        EndCase{"SignalHangUp", [] { return SessionEnd::BySignal(SIGHUP); }, ExitNormal, true, false, "hung up", ""},
        EndCase{"SignalTerm", [] { return SessionEnd::BySignal(SIGTERM); }, 128 + SIGTERM, true, false, "signal 15",
                ""},
        EndCase{"Idle", [] { return SessionEnd::TimeLimit(Deadlines::Passed::Idle, "bye"); }, ExitNormal, true, true,
                "idle", ""},
        EndCase{"TimeUp", [] { return SessionEnd::TimeLimit(Deadlines::Passed::TimeLeft, "bye"); }, ExitNormal, true,
                true, "time up", ""},
        EndCase{"AFileProblem", [] { return SessionEnd::Failure("no such file", ExitFileProblem, false); },
                ExitFileProblem, false, false, "error: no such file", ""},
        EndCase{"AProblemAfterThePages", [] { return SessionEnd::Failure("closing: gone", ExitFileProblem, true); },
                ExitFileProblem, true, false, "error: closing: gone", ""},
        // An exception: its own ending, its text in the detail; the caller's
        // terminal is still put back.
        EndCase{"AFault", [] { return SessionEnd::Fault("std::bad_alloc"); }, ExitFileProblem, true, false, "fault",
                "std::bad_alloc"}),
    [](const testing::TestParamInfo<EndCase>& param) { return std::string{param.param.name}; });

TEST(SessionEndTimeLimit, KeepsTheLineForTheCaller)
{
    EXPECT_EQ(SessionEnd::TimeLimit(Deadlines::Passed::TimeLeft, "Your time is up.").CallerLine(), "Your time is up.");
    EXPECT_EQ(SessionEnd::StoppedAt(1).CallerLine(), "");
}

} // namespace
