// A tmux server of a test's own, for the tests that drive a real client
// in a tmux window: typed with send-keys, read with capture-pane.
#pragma once

#include <fcntl.h>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/e2e/Child.h"

namespace e2e {

// Runs the program with the arguments, no standard input and without TERM
// or TMUX, so that neither the test's terminal nor a tmux around it matters;
// what it wrote on standard output.
inline std::string Output(const std::vector<std::string>& arguments)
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
        // -u: the window shows UTF-8, whatever the locale.
        std::vector<std::string> command{"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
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

} // namespace e2e
