// Every way a session ends hands the terminal back as it was: a decision at
// a prompt, a stop signal sent or typed, a hang-up, and input that ends.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>

#include "tests/e2e/Child.h"
#include "tests/e2e/ScreenChecks.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

constexpr std::string_view SessionEnd = "\033[0m\r\n";

void ExpectSameMode(const termios& after, const termios& before)
{
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    for (int i = 0; i < NCCS; ++i)
        EXPECT_EQ(after.c_cc[i], before.c_cc[i]) << "c_cc[" << i << "]";
}

struct EndCase {
    const char* name;
    std::function<void(PtyChild&)> end;
    int status;
};

// Failures name the case, not its bytes.
void PrintTo(const EndCase& value, std::ostream* out)
{
    *out << value.name;
}

class SessionEnding : public testing::TestWithParam<EndCase> {};

TEST_P(SessionEnding, RestoresTheTerminalMode)
{
    TempFile text(NumberedLines(60));
    PtyChild child({"--charset", "cp437", "--poll-us", "50", text.Path(), "1"}, Feed::Cp437);
    const termios before = child.ModeBefore();
    ASSERT_TRUE(before.c_lflag & ICANON) << "the test terminal does not start cooked";
    ASSERT_TRUE(child.WaitFor(ShowsMore)) << child.Screen().Text();

    const termios during = child.Mode();
    EXPECT_FALSE(during.c_lflag & (ICANON | ECHO)) << "not in raw mode during the session";
    EXPECT_TRUE(during.c_lflag & ISIG) << "a local user's Ctrl-C, Ctrl-\\ and Ctrl-Z no longer work";
    EXPECT_FALSE(during.c_iflag & ICRNL) << "Enter would not arrive as 13";

    GetParam().end(child);
    EXPECT_EQ(child.WaitForExit(), GetParam().status);
    ExpectSameMode(child.Mode(), before);
    EXPECT_TRUE(child.Output().ends_with(SessionEnd));
    EXPECT_EQ(child.Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionEnding,
    testing::Values(EndCase{"StopKey", [](PtyChild& child) { child.Type("n"); }, 0},
                    EndCase{"Sigterm", [](PtyChild& child) { child.Signal(SIGTERM); }, 128 + SIGTERM},
                    EndCase{"Sigint", [](PtyChild& child) { child.Signal(SIGINT); }, 128 + SIGINT},
                    EndCase{"Sighup", [](PtyChild& child) { child.Signal(SIGHUP); }, 0},
                    EndCase{"Sigquit", [](PtyChild& child) { child.Signal(SIGQUIT); }, 128 + SIGQUIT},
                    EndCase{"Sigusr1", [](PtyChild& child) { child.Signal(SIGUSR1); }, 128 + SIGUSR1},
                    EndCase{"Sigalrm", [](PtyChild& child) { child.Signal(SIGALRM); }, 128 + SIGALRM},
                    // Raw mode keeps the signal keys for a local user: the
                    // terminal itself sends the signal.
                    EndCase{"CtrlCTyped", [](PtyChild& child) { child.Type("\x03"); }, 128 + SIGINT},
                    EndCase{"CtrlBackslashTyped", [](PtyChild& child) { child.Type("\x1c"); }, 128 + SIGQUIT}),
    [](const testing::TestParamInfo<EndCase>& param) { return std::string{param.param.name}; });

TEST(SessionEnd, ClosingTheLineAtAPromptEndsTheSession)
{
    TempFile text(NumberedLines(60));
    PtyChild child({"--charset", "cp437", "--poll-us", "50", text.Path(), "1"}, Feed::Cp437);
    ASSERT_TRUE(child.WaitFor(ShowsMore));
    child.HangUp();
    EXPECT_EQ(child.WaitForExit(), 0);
}

// What the output holds once the Press-Enter prompt runs on a 24-line
// screen: the pager's cursor to the blanked bottom row, then the prompt's own.
const std::string PressEnterBegins = "\033[24;1H\033[24;1H";

struct InputEndCase {
    const char* name;
    int lines;
    std::string awaited; // the prompt is running once the output holds this
};

// Failures name the case, not its bytes.
void PrintTo(const InputEndCase& value, std::ostream* out)
{
    *out << value.name;
}

class InputEnd : public testing::TestWithParam<InputEndCase> {};

// Nobody is left to answer: the prompt does not wait for ever.
TEST_P(InputEnd, AtAPromptEndsTheSessionWithItsOutput)
{
    TempFile text(NumberedLines(GetParam().lines));
    const PipeRun run = RunClosingInputAfter({"--poll-us", "50", text.Path(), "1"}, GetParam().awaited);
    EXPECT_EQ(run.status, 0) << run.errors;
    const int lastShown = GetParam().lines < 23 ? GetParam().lines : 23;
    EXPECT_NE(RenderedText(run.output).find(NumberedLine(lastShown)), std::string::npos) << "output lost";
    EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, InputEnd,
                         testing::Values(InputEndCase{"MorePrompt", 60, "MoRe"},
                                         InputEndCase{"PressEnterPrompt", 3, PressEnterBegins}),
                         [](const testing::TestParamInfo<InputEndCase>& param) {
                             return std::string{param.param.name};
                         });

// Keys read before the input ended still count: a script written to a pipe
// at once runs to its end.
TEST(InputEnd, KeysReadBeforeTheEndAreStillTaken)
{
    TempFile text(NumberedLines(30));
    const PipeRun run = RunWithPipes({"--poll-us", "0", "--key-delay-polls", "300", text.Path(), "1"}, "y\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    // Line 30 stands on row 23, above the Press-Enter frames.
    EXPECT_NE(RenderedText(run.output).find(NumberedLine(30)), std::string::npos);
    EXPECT_NE(run.output.find(PressEnterBegins), std::string::npos) << "the Press-Enter prompt did not run";
}

} // namespace
} // namespace e2e
