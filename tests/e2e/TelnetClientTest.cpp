// A real telnet client (inetutils telnet) in a tmux window of 80 by 25,
// connected to colourpager --telnet behind socat: what a caller sees and
// types, read with capture-pane and typed with send-keys.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/Child.h"
#include "tests/e2e/Loopback.h"

namespace e2e {
namespace {

// Runs the program with the arguments, no standard input and without TERM
// or TMUX, so that neither the test's terminal nor a tmux around it matters;
// what it wrote on standard output.
std::string Output(const std::vector<std::string>& arguments)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return "";
    const pid_t pid = StartProgram(arguments, ChildStart().Output(out[1]).Environment({"TERM", "TMUX"}));
    ::close(out[1]);
    std::string bytes;
    char chunk[4096];
    ssize_t count;
    while ((count = ::read(out[0], chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<size_t>(count));
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return bytes;
}

// A tmux server of the test's own (its own socket, no configuration file),
// killed with the object.
class Tmux {
public:
    Tmux() : socket_("colourpager-e2e-" + std::to_string(::getpid())) {}
    ~Tmux() { Run({"kill-server"}); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    std::string Run(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> command{"tmux", "-L", socket_, "-f", "/dev/null"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return Output(command);
    }

    // The window's rows, 1-based; trailing blanks trimmed.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows{""};
        std::istringstream text(Run({"capture-pane", "-p", "-t", "door"}));
        for (std::string row; std::getline(text, row);)
            rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
        return rows;
    }

    // Waits until the screen shows what the condition looks for.
    bool WaitForScreen(const std::function<bool(const std::vector<std::string>&)>& condition) const
    {
        return WaitUntil([&] { return condition(Rows()); });
    }

private:
    std::string socket_;
};

std::string BulletinLine(int number)
{
    return "Line " + std::to_string(number) + " of the news, read through telnet.";
}

TEST(RealTelnetClient, ShowsPagesBehindTheMorePromptOnTheBottomRow)
{
    ASSERT_NE(FindProgram("tmux"), "") << "tmux is missing: run scripts/install-deps";
    ASSERT_NE(FindProgram("telnet"), "") << "telnet is missing: run scripts/install-deps";
    std::string text;
    for (int number = 1; number <= 100; ++number)
        text += BulletinLine(number) + "\r\n";
    TempFile file(text);
    TelnetService service({"--seed", "1", file.Path(), "1"});
    ASSERT_TRUE(service.AwaitListening()) << service.Errors();

    Tmux tmux;
    tmux.Run({"new-session", "-d", "-s", "door", "-x", "80", "-y", "25",
              "telnet 127.0.0.1 " + std::to_string(service.Port())});
    // The client reports its 25 rows: 24 lines a page, the prompt below them.
    const auto pageShown = [&](int firstLine) {
        return tmux.WaitForScreen([&](const std::vector<std::string>& rows) {
            return rows.size() > 25 && rows[1] == BulletinLine(firstLine) && rows[24] == BulletinLine(firstLine + 23) &&
                   rows[25].find("MoRe") != std::string::npos;
        });
    };
    ASSERT_TRUE(pageShown(1)) << tmux.Run({"capture-pane", "-p", "-t", "door"}) << service.Errors();

    tmux.Run({"send-keys", "-t", "door", "y"});
    EXPECT_TRUE(pageShown(25)) << tmux.Run({"capture-pane", "-p", "-t", "door"});
}

} // namespace
} // namespace e2e
