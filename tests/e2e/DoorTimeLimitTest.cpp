// A door's time limits under a pseudo-terminal: no key for the idle
// timeout, or the caller's time left used up, ends the session with a line
// for the caller, one on standard error and status 0; any key restarts the
// idle clock, but nothing stops the time left from running out.
#include <gtest/gtest.h>

#include "tests/e2e/Child.h"
#include "tests/e2e/DropFiles.h"
#include "tests/e2e/ScreenChecks.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

const std::string IdleLine = "No key for 1 seconds: the session ends. Goodbye!";
const std::string IdleNote = "colourpager: session ended: no key from the caller for 1 seconds\n";
const std::string TimeUpLine = "Your time is up. Goodbye!";
const std::string TimeUpNote = "colourpager: session ended: the caller's time ran out\n";

// Types a key the More prompt ignores every 0.3 s of the test's clock, for
// as long as the child runs or the test's clock says so.
void TypeIgnoredKeys(PtyChild& child, Clock::duration period)
{
    const auto end = Clock::now() + period;
    while (child.Running() && Clock::now() < end) {
        child.Type("x");
        const auto next = Clock::now() + 300ms;
        while (Clock::now() < next)
            child.Pump(std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()));
    }
}

// The caller's line comes after the closing reset, so the BBS's next screen
// does not start in a prompt's colour.
void ExpectEndedFor(PtyChild& child, const std::string& callerLine, const std::string& note)
{
    EXPECT_EQ(child.WaitForExit(), 0);
    EXPECT_NE(child.Output().find("\033[0m\r\n" + callerLine + "\r\n"), std::string::npos) << child.Output();
    EXPECT_EQ(child.Errors(), note);
}

TEST(DoorTimeLimit, NoKeyForTheIdleTimeoutEndsTheSession)
{
    TempFile text(NumberedLines(60));
    TempFile dropFile(AnsiCallerDoorSys, "door.sys");
    PtyChild child({"--dropfile", dropFile.Path(), "--idle-timeout", "1", text.Path(), "1"}, Feed::Cp437);
    ASSERT_TRUE(child.WaitFor(ShowsMore)) << child.Screen().Text();
    ExpectEndedFor(child, IdleLine, IdleNote);
}

TEST(DoorTimeLimit, IgnoredKeysRestartTheIdleClock)
{
    TempFile text(NumberedLines(60));
    TempFile dropFile(AnsiCallerDoorSys, "door.sys");
    PtyChild child({"--dropfile", dropFile.Path(), "--idle-timeout", "1", text.Path(), "1"}, Feed::Cp437);
    ASSERT_TRUE(child.WaitFor(ShowsMore)) << child.Screen().Text();
    TypeIgnoredKeys(child, 2s);
    ASSERT_TRUE(child.Running()) << "ended although a key came every 0.3 s: " << child.Errors();
    EXPECT_TRUE(ShowsMore(child.Screen())) << "an ignored key left the More prompt";
    ExpectEndedFor(child, IdleLine, IdleNote);
}

TEST(DoorTimeLimit, TheTimeLeftRunsOutWhileKeysCome)
{
    TempFile text(NumberedLines(60));
    TempFile dropFile(AnsiCallerDoorSys, "door.sys");
    PtyChild child({"--dropfile", dropFile.Path(), "--time-left", "1", text.Path(), "1"}, Feed::Cp437);
    ASSERT_TRUE(child.WaitFor(ShowsMore)) << child.Screen().Text();
    TypeIgnoredKeys(child, Deadline);
    ExpectEndedFor(child, TimeUpLine, TimeUpNote);
}

} // namespace
} // namespace e2e
