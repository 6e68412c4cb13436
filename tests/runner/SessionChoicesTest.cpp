// Two of the choices a session makes from what it knows: the display a
// caller gets (the module's colour display or the host's plain one, and
// why), and the bytes the caller gets last (the reset, the prompt's
// erasure, the time limit's line) with how long they may wait for room.
#include <gtest/gtest.h>

#include <ostream>

#include "runner/session/ClosingBytes.h"
#include "runner/session/DisplayChoice.h"

namespace {

using namespace colourpager;

struct DisplayCase {
    const char* name;
    DisplayFacts facts;
    bool colour;
    std::string detail;
};

void PrintTo(const DisplayCase& value, std::ostream* out)
{
    *out << value.name;
}

class Display : public testing::TestWithParam<DisplayCase> {};

TEST_P(Display, IsChosenFromTheCallerAndTheFile)
{
    const DisplayCase& test = GetParam();
    const DisplayChoice chosen = ChooseDisplay(test.facts);
    EXPECT_EQ(chosen.colour, test.colour);
    EXPECT_EQ(chosen.detail, test.detail);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Display,
    testing::Values(
        DisplayCase{"AnsiOnAnUnknownScreen", {.callerAnsi = true}, true, ""},
        DisplayCase{"AnsiOnEightyColumns", {.callerAnsi = true, .columns = 80}, true, ""},
        DisplayCase{"AnsiOnFortyColumns", {.callerAnsi = true, .columns = 40}, false, "40 columns: shown plainly"},
        DisplayCase{"AnAnsiScreen",
                    {.callerAnsi = true, .columns = 132, .ansiScreen = true},
                    false,
                    "an ANSI screen: shown as it stands"},
        // Shown as it stands already: the narrow screen adds nothing to say.
        DisplayCase{"AnAnsiScreenOnFortyColumns",
                    {.callerAnsi = true, .columns = 40, .ansiScreen = true},
                    false,
                    "an ANSI screen: shown as it stands"},
        // Without ANSI the plain display is the only one: nothing to explain.
        DisplayCase{"NoAnsi", {.callerAnsi = false, .columns = 132}, false, ""},
        DisplayCase{"NoAnsiOnFortyColumns", {.callerAnsi = false, .columns = 40, .ansiScreen = true}, false, ""}),
    [](const testing::TestParamInfo<DisplayCase>& param) { return std::string{param.param.name}; });

struct ClosingCase {
    const char* name;
    ClosingFacts facts;
    SessionEnd end;
    std::string bytes;
    ClosingWait wait;
};

void PrintTo(const ClosingCase& value, std::ostream* out)
{
    *out << value.name;
}

class Closing : public testing::TestWithParam<ClosingCase> {};

TEST_P(Closing, LeavesTheTerminalAsTheCallerFoundIt)
{
    const ClosingCase& test = GetParam();
    const ClosingBytes closing = ChooseClosingBytes(test.facts, test.end);
    EXPECT_EQ(closing.bytes, test.bytes);
    if (!test.bytes.empty()) {
        EXPECT_EQ(closing.wait, test.wait);
    }
}

SessionEnd CaughtGone()
{
    SessionEnd end = SessionEnd::StoppedAt(2);
    end.CallerGone();
    return end;
}

const SessionEnd Read = SessionEnd::ReadToEnd();
const SessionEnd Idle = SessionEnd::TimeLimit(Deadlines::Passed::Idle, "No key: goodbye!");

INSTANTIATE_TEST_SUITE_P(
    Cases, Closing,
    testing::Values(
        ClosingCase{"ADoorsCaller", {.door = true, .ansi = true}, Read, "\033[0m\r\n", ClosingWait::AsLongAsItTakes},
        ClosingCase{"ALocalTerminal",
                    {.outputIsTerminal = true, .ansi = true},
                    Read,
                    "\033[0m\r\n",
                    ClosingWait::AsLongAsItTakes},
        // A prompt left on a local terminal's bottom row would stay above
        // the shell's prompt; a BBS draws its own menu over a door's.
        ClosingCase{"APromptOnALocalTerminal",
                    {.outputIsTerminal = true, .ansi = true, .promptShowing = true},
                    Read,
                    "\033[0m\r\033[2K\033[0m\r\n",
                    ClosingWait::AsLongAsItTakes},
        ClosingCase{"APromptInADoor",
                    {.door = true, .outputIsTerminal = true, .ansi = true, .promptShowing = true},
                    Read,
                    "\033[0m\r\n",
                    ClosingWait::AsLongAsItTakes},
        ClosingCase{"NoEscapeWithoutAnsi",
                    {.outputIsTerminal = true, .ansi = false, .promptShowing = true},
                    Read,
                    "\r\n",
                    ClosingWait::AsLongAsItTakes},
        ClosingCase{"ALocalRunIntoAFile", {.ansi = true}, Read, "", ClosingWait::AsLongAsItTakes},
        ClosingCase{
            "ACallerHungUp", {.door = true, .ansi = true}, SessionEnd::HungUp(), "", ClosingWait::AsLongAsItTakes},
        ClosingCase{"ACallerFoundGoneAfterTheEnd",
                    {.door = true, .ansi = true},
                    CaughtGone(),
                    "",
                    ClosingWait::AsLongAsItTakes},
        ClosingCase{"ATimeLimitsLine",
                    {.door = true, .ansi = true},
                    Idle,
                    "\033[0m\r\nNo key: goodbye!\r\n",
                    ClosingWait::Grace},
        ClosingCase{"ATimeLimitsLineWithoutAnsi",
                    {.door = true, .ansi = false},
                    Idle,
                    "\r\nNo key: goodbye!\r\n",
                    ClosingWait::Grace},
        // A stop cuts the closing bytes short: only what goes at once.
        ClosingCase{"AStop",
                    {.door = true, .ansi = true, .stopped = true},
                    SessionEnd::BySignal(SIGTERM),
                    "\033[0m\r\n",
                    ClosingWait::None},
        ClosingCase{"AStopAfterATimeLimit",
                    {.door = true, .ansi = true, .stopped = true},
                    Idle,
                    "\033[0m\r\nNo key: goodbye!\r\n",
                    ClosingWait::None}),
    [](const testing::TestParamInfo<ClosingCase>& param) { return std::string{param.param.name}; });

} // namespace
