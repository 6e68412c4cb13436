// Where the sysop reads what happened: a log file of our own (--log), the
// system log (--syslog), or standard error; and the rule that keeps the
// sysop's notices off the caller's screen. No line waits long for a log that
// has stalled, and none is lost in silence.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/log/LogFile.h"
#include "runner/log/LogLine.h"
#include "runner/log/SessionRecord.h"
#include "runner/text/Result.h"
#include "runner/wait/WaitPlace.h"

namespace colourpager {

// How long one line may wait for a log that has no room: a stalled log
// daemon, a terminal stopped by XOFF, a full system log queue. A log that
// kept a line waiting this long is not waited for again.
inline constexpr std::chrono::seconds LogGrace{2};

class SysopLog {
public:
    using Severity = NoticeLevel;

    // No log: notices to standard error, no session line.
    SysopLog() = default;

    // The file at path, opened afresh for every line (so a rotation by
    // renaming it is followed), created with mode 0640 when missing; the
    // problem in one line when it may not be written (LogFile.h's rules).
    static Result<SysopLog> OpenFile(const std::string& path);

    // To the system log, as "colourpager" with the process id.
    static SysopLog SystemLog();

    // Standard error is the caller's own connection: notices must not go
    // there. They go to the log when there is one, else to the system log.
    void KeepNoticesOffTheCaller() { noticesOffStandardError_ = true; }

    // A notice or an error, one line without the program's name: as it
    // reads on standard error, where a person reads it; as a line of
    // NoticeLine's in the log file and the system log, beside the sessions'.
    void Notice(Severity severity, std::string_view text);

    // The session's line, when a log was asked for: to the log file, else
    // (or when the file cannot take it) to the system log, else to standard
    // error when that is not the caller's.
    void Record(const SessionRecord& record);

    bool WritesSessionLines() const { return path_.has_value() || systemLog_; }

    // Where a line that finds no room waits, on whose clock: outside any
    // session at first; a session lends its own place while it holds the
    // caller's terminal, so that what comes meanwhile (a suspension, a new
    // window size, a time limit) is its to act on, and takes it back when it
    // hands the terminal back.
    void WaitAt(WaitPlace& place) { waitPlace_ = &place; }

private:
    enum class Place { File, SystemLog, StandardError };
    static constexpr size_t PlaceCount = static_cast<size_t>(Place::StandardError) + 1; // the last place

    // A line in both its forms: the log's, key=value, for the log file and
    // the system log; and the one standard error shows.
    struct Line {
        int priority; // for the system log: facility and level
        std::string logged;
        std::string shown;
    };
    Line NoticeOf(Severity severity, std::string_view text) const;

    // Tries each place in turn until one takes the line; a place that fails
    // is named once, in the places after it. False when none took it.
    bool Deliver(const std::vector<Place>& places, const Line& line);
    LogWriteResult WriteTo(Place place, const Line& line);
    std::string PlaceName(Place place) const;
    std::vector<Place> NoticePlaces() const;
    std::vector<Place> FailurePlaces(Place failed) const;

    std::optional<std::string> path_;
    WaitPlace* waitPlace_ = &OutsideSessionPlace();
    bool systemLog_ = false;
    bool noticesOffStandardError_ = false;
    // Per place: it kept a line waiting the whole grace (later lines are
    // tried without waiting), its failure was named.
    std::array<bool, PlaceCount> stalled_{};
    std::array<bool, PlaceCount> failureNamed_{};
};

// Whether standard error reaches the same place as one of the caller's
// descriptors: the same terminal, socket, pipe or file. /dev/null is no
// one's connection.
bool StandardErrorReaches(std::initializer_list<int> descriptors);

} // namespace colourpager
