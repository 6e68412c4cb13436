// A time limit on a local run, or an SSH caller's (whose session is a local
// run on the pseudo-terminal sshd made): the limit ends the session, and the
// run stays local all the while: its terminal's charset, its Ctrl-C.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/Texts.h"
#include "tests/e2e/Tmux.h"

namespace e2e {
namespace {

// A code page 437 file: a box's top and then enough lines for a More prompt.
const std::string BoxedText = "\xC9\xCD\xBB box\r\n" + NumberedLines(60);

bool Shows(const std::vector<std::string>& rows, const std::string& wanted)
{
    for (const std::string& row : rows)
        if (row.find(wanted) != std::string::npos)
            return true;
    return false;
}

// colourpager in a tmux window on a UTF-8 terminal, with the limit's
// options, under a shell that writes the status it ended with to the file
// (tmux's own record of it can be missing). The shell's trap lets it
// outlive a Ctrl-C, which the program meets as it would on its own.
void StartInTmux(const Tmux& tmux, const std::vector<std::string>& limits, const std::string& file,
                 const std::string& statusFile)
{
    std::string command = "env LC_ALL=C.UTF-8 " + std::string{COLOURPAGER_BINARY} + " --poll-us 50";
    for (const std::string& option : limits)
        command += " " + option;
    command += " " + file + " 1";
    tmux.Run({"new-session", "-d", "-s", "door", "-x", "80", "-y", "25",
              "trap true INT; " + command + "; echo $? > " + statusFile});
    tmux.Run({"set-option", "-t", "door", "remain-on-exit", "on"});
}

// The status the program ended with, once the shell has written it.
std::string EndStatus(const std::string& statusFile)
{
    std::string status;
    if (!WaitUntil([&] {
            std::ifstream in(statusFile);
            std::getline(in, status);
            return !status.empty();
        }))
        return "still running";
    return status;
}

struct LimitCase {
    const char* name;
    std::vector<std::string> limits;
    std::string callerLine; // what the caller reads as the limit ends the session
};

void PrintTo(const LimitCase& value, std::ostream* out)
{
    *out << value.name;
}

class LocalLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(LocalLimit, EndsTheSessionOnTheTerminalsCharset)
{
    ASSERT_NE(FindProgram("tmux"), "") << "tmux is missing: run scripts/install-deps";
    TempFile text(BoxedText);
    TempFile status("", "status");
    Tmux tmux;
    StartInTmux(tmux, GetParam().limits, text.Path(), status.Path());
    ASSERT_TRUE(tmux.WaitForScreen([](const std::vector<std::string>& rows) { return Shows(rows, "MoRe"); }))
        << tmux.Run({"capture-pane", "-p", "-t", "door"});
    EXPECT_TRUE(Shows(tmux.Rows(), "\u2554\u2550\u2557 box")) << tmux.Run({"capture-pane", "-p", "-t", "door"});
    EXPECT_EQ(EndStatus(status.Path()), "0");
    EXPECT_TRUE(Shows(tmux.Rows(), GetParam().callerLine)) << tmux.Run({"capture-pane", "-p", "-t", "door"});
}

INSTANTIATE_TEST_SUITE_P(Limits, LocalLimit,
                         testing::Values(LimitCase{"IdleTimeout",
                                                   {"--idle-timeout", "1"},
                                                   "No key for 1 seconds: the session ends. Goodbye!"},
                                         LimitCase{"TimeLeft", {"--time-left", "1"}, "Your time is up. Goodbye!"}),
                         [](const testing::TestParamInfo<LimitCase>& param) { return std::string{param.param.name}; });

// Ctrl-C is the terminal's interrupt, as on any local run: it ends the
// session with the status of SIGINT, the limits notwithstanding.
TEST(LocalLimit, LeavesCtrlCTheTerminalsInterrupt)
{
    ASSERT_NE(FindProgram("tmux"), "") << "tmux is missing: run scripts/install-deps";
    TempFile text(BoxedText);
    TempFile status("", "status");
    Tmux tmux;
    StartInTmux(tmux, {"--idle-timeout", "600", "--time-left", "600"}, text.Path(), status.Path());
    ASSERT_TRUE(tmux.WaitForScreen([](const std::vector<std::string>& rows) { return Shows(rows, "MoRe"); }))
        << tmux.Run({"capture-pane", "-p", "-t", "door"});
    EXPECT_TRUE(Shows(tmux.Rows(), "\u2554\u2550\u2557 box")) << tmux.Run({"capture-pane", "-p", "-t", "door"});
    tmux.Run({"send-keys", "-t", "door", "C-c"});
    EXPECT_EQ(EndStatus(status.Path()), "130");
}

} // namespace
} // namespace e2e
