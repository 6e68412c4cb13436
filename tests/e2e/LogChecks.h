// What the end-to-end tests of the sysop's log share: reading a log back
// and its fields, a log file of the test's own, and a system log of the
// test's own standing in at /dev/log.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "tests/e2e/Child.h"

namespace e2e {

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Everything the descriptor gives until its other end is closed.
inline std::string ReadUntilEnd(int descriptor)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<size_t>(got));
    }
}

// The value of key=value in a log line, as written (bare, or quoted and
// escaped); empty when the line has no such field.
inline std::string Field(const std::string& line, const std::string& key)
{
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return "";
    const size_t start = at + key.size() + 2;
    if (line[start] != '"')
        return line.substr(start, line.find(' ', start) - start);
    size_t end = start + 1;
    while (end < line.size() && line[end] != '"')
        end += line[end] == '\\' ? 2 : 1;
    return line.substr(start, end + 1 - start);
}

// A value as written, read back: a quoted one with its quotes taken off and
// its escapes undone, a bare one as it stands.
inline std::string Unquoted(const std::string& value)
{
    if (value.size() < 2 || value.front() != '"')
        return value;
    std::string text;
    for (size_t at = 1; at + 1 < value.size(); ++at) {
        if (value[at] != '\\') {
            text += value[at];
            continue;
        }
        const char escaped = value[++at];
        if (escaped == 'x') {
            text += static_cast<char>(std::stoi(value.substr(at + 1, 2), nullptr, 16));
            at += 2;
        } else {
            text += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == 't' ? '\t' : escaped;
        }
    }
    return text;
}

// A notice among the log's lines: its level and its text, as they read.
struct LoggedNotice {
    std::string level;
    std::string text;
};

inline std::vector<LoggedNotice> NoticesOf(const std::vector<std::string>& lines)
{
    std::vector<LoggedNotice> notices;
    for (const std::string& line : lines)
        if (line.find("]: event=notice level=") != std::string::npos)
            notices.push_back({Field(line, "level"), Unquoted(Field(line, "text"))});
    return notices;
}

// Whether one of the notices is at the level and its text holds the words.
inline bool HasNotice(const std::vector<LoggedNotice>& notices, const std::string& level, const std::string& words)
{
    for (const LoggedNotice& notice : notices)
        if (notice.level == level && notice.text.find(words) != std::string::npos)
            return true;
    return false;
}

// A log in a directory of its own; the file is created by the run.
class LogFile {
public:
    LogFile() : directory_("", "keep.txt"), path_(directory_.Path() + ".log") {}
    ~LogFile() { ::unlink(path_.c_str()); }
    const std::string& Path() const { return path_; }
    std::vector<std::string> Lines() const { return LinesOf(ReadFile(path_)); }

private:
    TempFile directory_;
    std::string path_;
};

// The system log as colourpager reaches it: a datagram socket at /dev/log.
// The test's own stands there, in a mount namespace of the child's, so the
// machine's system log (if any) is not touched; making one needs root.
class SystemLogStandIn {
public:
    SystemLogStandIn() : place_("", "keep.txt"), path_(place_.Path() + ".sock")
    {
        socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path_;
    }
    ~SystemLogStandIn()
    {
        ::close(socket_);
        ::unlink(path_.c_str());
    }
    SystemLogStandIn(const SystemLogStandIn&) = delete;
    SystemLogStandIn& operator=(const SystemLogStandIn&) = delete;

    // colourpager with the arguments, under /dev/log leading here.
    std::vector<std::string> Command(const std::vector<std::string>& arguments) const
    {
        return UnderADevOfItsOwn("ln -s \"$0\" /dev/log && ", path_, arguments);
    }

    // The program with the arguments (the program's own path first), under
    // /dev/log leading here.
    std::vector<std::string> Program(const std::vector<std::string>& command) const
    {
        std::vector<std::string> arguments = Command({});
        arguments.pop_back();
        arguments.insert(arguments.end(), command.begin(), command.end());
        return arguments;
    }

    // Fills the stand-in's queue, as a system logger that has stalled leaves
    // it: a sender without waiting finds no room.
    void Stall()
    {
        const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        while (::send(sender, "<14>filler", 10, 0) == 10) {
        }
        ::close(sender);
    }

    // colourpager with the arguments where no system logger listens at all.
    static std::vector<std::string> CommandWithoutSystemLog(const std::vector<std::string>& arguments)
    {
        return UnderADevOfItsOwn("", "sh", arguments);
    }

    // The program with the arguments (the program's own path first) where
    // no system logger listens at all.
    static std::vector<std::string> ProgramWithoutSystemLog(const std::vector<std::string>& command)
    {
        std::vector<std::string> arguments = UnderADevOfItsOwn("", "sh", {});
        arguments.pop_back();
        arguments.insert(arguments.end(), command.begin(), command.end());
        return arguments;
    }

    // The messages that came, until one holds the text; all of them.
    std::string AwaitMessage(const std::string& text)
    {
        std::string messages;
        WaitUntil([&] {
            char buffer[2048];
            for (;;) {
                const ssize_t got = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got <= 0)
                    break;
                messages.append(buffer, static_cast<size_t>(got)).append("\n");
            }
            return messages.find(text) != std::string::npos;
        });
        return messages;
    }

private:
    // colourpager in a mount namespace of its own whose /dev holds only
    // /dev/null and what the script adds; the script's $0 is the name given.
    static std::vector<std::string> UnderADevOfItsOwn(const std::string& script, const std::string& name,
                                                      const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command{"unshare",
                                         "--mount",
                                         "--propagation",
                                         "private",
                                         "sh",
                                         "-c",
                                         "mount -t tmpfs tmpfs /dev && mknod -m 666 /dev/null c 1 3 && " + script +
                                             "exec \"$@\"",
                                         name,
                                         COLOURPAGER_BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    }

    TempFile place_;
    std::string path_;
    int socket_ = -1;
};

inline bool CanStandInForTheSystemLog()
{
    return ::geteuid() == 0 && ::system("unshare --mount --propagation private true >/dev/null 2>&1") == 0;
}

} // namespace e2e
