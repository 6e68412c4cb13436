// What the sysop's log says of one session: who, what, how it ended and what
// it cost, one line per session.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace colourpager {

// How a session ended, as the log names it.
enum class Ending {
    ReadToEnd, // the caller went through the file to its end
    Stopped,   // the caller answered n at a page's prompt
    HungUp,    // the caller's connection ended (or a hang-up signal came)
    Idle,      // no key for the idle timeout
    TimeUp,    // the caller's time on the BBS ran out
    Signal,    // a signal ended it
    Error,     // something went wrong: the file, the set-up, the output
    Fault,     // the program itself failed in mid-session (out of memory, say)
};

// How many endings there are, for whatever counts them all.
inline constexpr int EndingCount = static_cast<int>(Ending::Fault) + 1;

struct SessionRecord {
    std::chrono::system_clock::time_point began;
    std::optional<std::string> node;    // the drop file's node number, as written
    std::optional<std::string> caller;  // the drop file's name for the caller
    std::optional<std::string> peer;    // the far end of the caller's socket (Connection::PeerAddress)
    std::string file;                   // as the log names it: AbsoluteFileName
    std::optional<std::string> charset; // cp437 or utf8, once the caller's is known
    std::optional<int> rows;
    std::optional<bool> ansi;
    Ending ending = Ending::ReadToEnd;
    int stoppedAtPage = 0; // for Stopped: the page the caller answered n at
    int signal = 0;        // for Signal
    std::string error;     // for Error: what went wrong, one line
    std::chrono::steady_clock::duration lasted{};
    int pages = 0;      // pages shown, the one at the end counted
    uint64_t bytes = 0; // bytes sent to the caller
    std::string detail; // anything else worth knowing, one line (for Fault: what failed first); may be empty
};

// The session's log line, without a line end: event=session, then from
// when it began to what it cost, in LogLine's form (a line over the limit
// has its longest values cut and named in a last field, cut=caller,file).
std::string SessionLine(const SessionRecord& record, size_t limit = SIZE_MAX);

// FILE as the log names it: a relative one made absolute from the directory
// given, lexically (no symbolic link resolved, "." steps dropped); an
// absolute one, and FILE - (standard input), as given. Without a directory
// (the working directory is gone), as given too.
std::string AbsoluteFileName(std::string_view file, std::string_view directory);

// Likewise, from the working directory.
std::string AbsoluteFileName(std::string_view file);

// The time as ISO 8601 in local time with its offset: 2026-12-24T11:50:02+01:00.
std::string IsoTime(std::chrono::system_clock::time_point time);

// How the ending reads in the log: "read to the end", "n at page 3", ...
std::string EndingText(const SessionRecord& record);

} // namespace colourpager
