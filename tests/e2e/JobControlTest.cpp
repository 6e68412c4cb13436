// colourpager as a job of an interactive shell: stopped at a More prompt
// (by Ctrl-Z, or by a SIGSTOP it cannot catch) the shell gets its own
// terminal mode back; brought back with fg, colourpager takes raw mode again
// and a single key, without Enter, pages on.
#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <ostream>
#include <sstream>

#include "tests/e2e/Child.h"
#include "tests/e2e/ScreenChecks.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

// The shell's prompt, so the test can tell the shell's turn from colourpager's.
// An interactive shell writes it, and its news of jobs, on standard error:
// the test reads them there, apart from colourpager's screen.
constexpr std::string_view ShellPrompt = "shell$ ";

// The processes whose parent is the given one (from the kernel's records),
// so the test can signal the job the shell started and nothing else.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr)
        return children;
    while (const dirent* entry = ::readdir(processes)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        std::ifstream record("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(record, line))
            continue;
        const size_t nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream rest(line.substr(nameEnd + 1));
        char state = 0;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent)
            children.push_back(pid);
    }
    ::closedir(processes);
    return children;
}

bool Cooked(const termios& mode)
{
    return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
}

bool Raw(const termios& mode)
{
    return (mode.c_lflag & (ICANON | ECHO)) == 0;
}

struct StopCase {
    const char* name;
    // Stops the colourpager job, whose process is given.
    std::function<void(PtyChild& shell, pid_t pager)> stop;
};

void PrintTo(const StopCase& value, std::ostream* out)
{
    *out << value.name;
}

// No history file: the test's shell leaves nothing behind.
const PtySetup InteractiveShell{
    .rows = 25, .screenRows = 0, .environment = {"PS1=" + std::string{ShellPrompt}, "HISTFILE="}, .program = "bash"};

// Whether the shell has said this on standard error since the offset given.
bool ShellSaysAfter(const PtyChild& shell, size_t from, std::string_view awaited)
{
    return shell.Errors().find(awaited, from) != std::string::npos;
}

// Starts colourpager on the text as the shell's one job, up to its first
// More prompt in raw mode; its process.
void StartAtMore(PtyChild& shell, const TempFile& text, pid_t& pager)
{
    ASSERT_TRUE(shell.WaitFor([&](const screen::Screen&) { return ShellSaysAfter(shell, 0, ShellPrompt); }))
        << shell.Errors();
    shell.Type(std::string{COLOURPAGER_BINARY} + " --charset cp437 --poll-us 50 " + text.Path() + " 1\r");
    ASSERT_TRUE(shell.WaitFor(ShowsMore)) << shell.Screen().Text() << shell.Errors();
    ASSERT_TRUE(Raw(shell.Mode())) << "colourpager did not take raw mode";
    const std::vector<pid_t> jobs = ChildrenOf(shell.Pid());
    ASSERT_EQ(jobs.size(), 1u) << "the shell should run colourpager and nothing else";
    pager = jobs.front();
}

class JobControl : public testing::TestWithParam<StopCase> {};

TEST_P(JobControl, StoppedTheShellHasItsModeAndFgGivesTheKeysBack)
{
    TempFile text(NumberedLines(60));
    PtyChild shell({"bash", "--norc", "--noprofile", "--noediting", "-i"}, Feed::Cp437, InteractiveShell);
    const auto shellSaysAfter = [&shell](size_t from, std::string_view awaited) {
        return ShellSaysAfter(shell, from, awaited);
    };
    pid_t pager = -1;
    ASSERT_NO_FATAL_FAILURE(StartAtMore(shell, text, pager));

    const size_t beforeStop = shell.Errors().size();
    GetParam().stop(shell, pager);
    // The shell tells of the stop, then prompts: by then it has its own mode.
    ASSERT_TRUE(shell.WaitFor([&](const screen::Screen&) {
        const size_t stopped = shell.Errors().find("Stopped", beforeStop);
        return stopped != std::string::npos && shellSaysAfter(stopped, ShellPrompt);
    })) << shell.Errors().substr(beforeStop);
    EXPECT_TRUE(Cooked(shell.Mode())) << "the shell's prompt is left in raw mode";

    shell.Type("fg\r");
    EXPECT_TRUE(shell.WaitFor([&](const screen::Screen&) { return Raw(shell.Mode()); }))
        << "colourpager did not take raw mode again after fg";
    // Raw mode indeed: one key without Enter reaches the prompt.
    shell.Type("y");
    EXPECT_TRUE(shell.WaitFor([](const screen::Screen& screen) {
        return screen.RowText(24) == NumberedLine(48) && ShowsMore(screen);
    })) << "the next page did not come:\n"
        << shell.Screen().Text();

    const size_t beforeEnd = shell.Errors().size();
    shell.Type("n");
    EXPECT_TRUE(shell.WaitFor([&](const screen::Screen&) { return shellSaysAfter(beforeEnd, ShellPrompt); }))
        << "the shell did not prompt again";
    EXPECT_TRUE(Cooked(shell.Mode())) << "colourpager left the terminal raw";
    shell.Type("exit\r");
    EXPECT_EQ(shell.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, JobControl,
                         testing::Values(
                             // The terminal sends SIGTSTP; colourpager hands the mode back itself.
                             StopCase{"CtrlZ", [](PtyChild& shell, pid_t) { shell.Type("\x1a"); }},
                             // SIGSTOP cannot be caught: only the shell can put its mode back.
                             StopCase{"Sigstop", [](PtyChild&, pid_t pager) { ::kill(pager, SIGSTOP); }}),
                         [](const testing::TestParamInfo<StopCase>& param) { return std::string{param.param.name}; });

// Suspended by Ctrl-Z, then sent SIGTERM while stopped: the stop comes in
// as the suspension ends, when fg continues it, and the session ends as
// stopped by it, without a key, the shell's mode left on the terminal.
TEST(JobControlStop, ASignalWhileSuspendedEndsTheSessionCleanly)
{
    TempFile text(NumberedLines(60));
    PtyChild shell({"bash", "--norc", "--noprofile", "--noediting", "-i"}, Feed::Cp437, InteractiveShell);
    pid_t pager = -1;
    ASSERT_NO_FATAL_FAILURE(StartAtMore(shell, text, pager));
    const size_t beforeStop = shell.Errors().size();
    shell.Type("\x1a");
    ASSERT_TRUE(shell.WaitFor([&](const screen::Screen&) {
        const size_t stopped = shell.Errors().find("Stopped", beforeStop);
        return stopped != std::string::npos && ShellSaysAfter(shell, stopped, ShellPrompt);
    })) << shell.Errors().substr(beforeStop);
    ::kill(pager, SIGTERM);

    const size_t beforeFg = shell.Errors().size();
    shell.Type("fg\r");
    ASSERT_TRUE(shell.WaitFor([&](const screen::Screen&) { return ShellSaysAfter(shell, beforeFg, ShellPrompt); }))
        << "the session did not end:\n"
        << shell.Screen().Text() << shell.Errors().substr(beforeFg);
    EXPECT_TRUE(Cooked(shell.Mode())) << "colourpager left the terminal raw";
    shell.Type("echo status=$?\r");
    EXPECT_TRUE(shell.WaitFor([](const screen::Screen& screen) {
        return screen.Text().find("status=" + std::to_string(128 + SIGTERM)) != std::string::npos;
    })) << shell.Screen().Text();
    shell.Type("exit\r");
    EXPECT_EQ(shell.WaitForExit(), 0);
}

} // namespace
} // namespace e2e
