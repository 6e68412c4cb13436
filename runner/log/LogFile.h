// The sysop's log file, opened as a daemon running as root must open one: by
// its path each time a line is written (so a log rotated by renaming it gets
// the next line in the new file), its path walked and checked folder by
// folder (runner/paths/TrustedPath), the file itself never a symbolic link,
// and every line appended whole or not at all, without blocking past a
// deadline. The nodes that share a log file take turns at its end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runner/text/Result.h"
#include "runner/wait/WaitPlace.h"

namespace colourpager {

// The most one line may take, its line end included: what a pipe takes in
// one piece, so the lines of several nodes on one log daemon's FIFO never mix.
inline constexpr size_t LogLineLimit = 4096;

enum class LogWrite {
    Written,  // the whole line went in
    Failed,   // nothing of it went in (the reason says why)
    TimedOut, // the log had no room until the end given
    Stopped,  // a stop signal came while the log had no room
};

struct LogWriteResult {
    LogWrite outcome = LogWrite::Written;
    std::string reason; // for Failed: why, in a few words ("No space left on device")
};

// Waits for room on a log's descriptor until the end, at the place given
// (the session's while it holds the terminal, so that a suspension or a new
// window size meanwhile is its to act on): nothing when room came, else how
// the line's write ends (timed out, stopped, failed). The log's waits end on
// the place's clock.
std::optional<LogWriteResult> AwaitLogRoom(int descriptor, Clock::time_point end, WaitPlace& place);

// Whether the log at path may be written, by the rules above; the problem
// when not. Creates the file (mode 0640, whatever the umask) when it is
// missing.
Result<void> CheckLogFile(const std::string& path);

// The same look without writing anything: a missing file is not made, and
// what is there is looked at without being opened (a FIFO's reader is not
// asked for), for a look ahead of a run that writes nothing.
Result<void> CheckLogFileWithoutWriting(const std::string& path);

// Appends the line (its line end included, at most LogLineLimit bytes) to
// the log at path. A line always starts a line of its own in the file, and
// a line the file cannot take whole is taken out again. A FIFO or a
// terminal without room, and another node's turn at the file, are waited
// for at the place until the end; a stop signal ends that wait.
LogWriteResult AppendLogLine(const std::string& path, std::string_view line, Clock::time_point end,
                             WaitPlace& place = OutsideSessionPlace());

} // namespace colourpager
