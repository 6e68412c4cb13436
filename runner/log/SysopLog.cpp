#include "runner/log/SysopLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <syslog.h>
#include <unistd.h>

#include "runner/connection/NonBlockingWriter.h"
#include "runner/log/SystemLogSocket.h"
#include "runner/text/Quoted.h"
#include "runner/text/Utf8Cut.h"
#include "runner/wait/WaitPlace.h"

namespace colourpager {

namespace {

bool IsNullDevice(const struct stat& status)
{
    return S_ISCHR(status.st_mode) && major(status.st_rdev) == 1 && minor(status.st_rdev) == 3;
}

bool SameEndpoint(const struct stat& one, const struct stat& other)
{
    if (S_ISCHR(one.st_mode) && S_ISCHR(other.st_mode))
        return one.st_rdev == other.st_rdev;
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The text cut to the limit, with "..." for what was cut, never in the
// middle of a UTF-8 character.
std::string CutToFit(std::string_view text, size_t limit)
{
    constexpr std::string_view Mark = "...";
    if (text.size() <= limit)
        return std::string{text};
    return std::string{Utf8Prefix(text, limit > Mark.size() ? limit - Mark.size() : 0)} + std::string{Mark};
}

// What a log file's line may take besides its text and prefix: its line
// end, and the one that may go before it (AppendLogLine ends a line left
// without its end first).
constexpr size_t FileLineEnds = 2;

// The log file's form of a line: the time and who wrote it first, the line
// end last, the whole within what one write keeps together.
std::string FileLine(std::string_view text)
{
    const std::string prefix = IsoTime(std::chrono::system_clock::now()) + " colourpager[" +
                               std::to_string(::getpid()) + "]: ";
    return prefix + CutToFit(text, LogLineLimit - prefix.size() - FileLineEnds) + '\n';
}

// What a line on standard error starts with, where a person reads it
// among other programs' lines.
constexpr std::string_view StandardErrorPrefix = "colourpager: ";

// Standard error may be a pipe that no one reads or a terminal stopped by
// XOFF: it is written without blocking, like every other log.
LogWriteResult WriteToStandardError(std::string_view text, Clock::time_point end, WaitPlace& place)
{
    const std::string line = std::string{StandardErrorPrefix} +
                             CutToFit(text, LogLineLimit - StandardErrorPrefix.size() - 1) + '\n';
    NonBlockingWriter writer(STDERR_FILENO);
    std::string_view left = line;
    while (!left.empty()) {
        const WriteOutcome outcome = writer.Write(left);
        if (outcome.written > 0) {
            left.remove_prefix(outcome.written);
            continue;
        }
        if (!outcome.full)
            return {LogWrite::Failed, std::strerror(outcome.error)};
        if (auto ended = AwaitLogRoom(writer.Descriptor(), end, place))
            return *ended;
    }
    return {};
}

// The most a line of the log may take, so that it fits every place whole:
// the file's prefix is the longest of the places' own.
size_t LoggedLineLimit()
{
    return LogLineLimit - FileLine("").size() - 1;
}

} // namespace

Result<SysopLog> SysopLog::OpenFile(const std::string& path)
{
    if (const auto checked = CheckLogFile(path); !checked)
        return Problem{"--log " + Quoted(path) + ": " + checked.Failure().line};
    SysopLog log;
    log.path_ = path;
    return log;
}

SysopLog SysopLog::SystemLog()
{
    SysopLog log;
    log.systemLog_ = true;
    return log;
}

std::string SysopLog::PlaceName(Place place) const
{
    switch (place) {
    case Place::File:
        return "--log " + Quoted(path_.value_or(""));
    case Place::SystemLog:
        return "the system log";
    case Place::StandardError:
        return "standard error";
    }
    return "";
}

LogWriteResult SysopLog::WriteTo(Place place, const Line& line)
{
    const auto index = static_cast<size_t>(place);
    const Clock::time_point now = waitPlace_->Now();
    const Clock::time_point end = stalled_[index] ? now : now + LogGrace;
    LogWriteResult result;
    switch (place) {
    case Place::File:
        result = AppendLogLine(*path_, FileLine(line.logged), end, *waitPlace_);
        break;
    case Place::SystemLog:
        result = SendToSystemLog(line.priority, CutToFit(line.logged, LogLineLimit - SystemLogHeaderRoom), end,
                                 *waitPlace_);
        break;
    case Place::StandardError:
        result = WriteToStandardError(line.shown, end, *waitPlace_);
        break;
    }
    if (result.outcome == LogWrite::TimedOut) {
        stalled_[index] = true;
        result.reason = "no room for " + std::to_string(LogGrace.count()) + " seconds";
    }
    return result;
}

bool SysopLog::Deliver(const std::vector<Place>& places, const Line& line)
{
    for (size_t at = 0; at < places.size(); ++at) {
        const LogWriteResult result = WriteTo(places[at], line);
        if (result.outcome == LogWrite::Written)
            return true;
        // A stop ends the process: nothing more is waited for.
        if (result.outcome == LogWrite::Stopped)
            return false;
        const auto index = static_cast<size_t>(places[at]);
        if (!failureNamed_[index]) {
            failureNamed_[index] = true;
            Deliver(FailurePlaces(places[at]),
                    NoticeOf(Severity::Problem,
                             PlaceName(places[at]) + ": " + result.reason + ": a line was not written there"));
        }
    }
    return false;
}

std::vector<SysopLog::Place> SysopLog::NoticePlaces() const
{
    if (!noticesOffStandardError_)
        return {Place::StandardError};
    if (path_)
        return {Place::File, Place::SystemLog};
    return {Place::SystemLog};
}

// Where a place's failure is named: on standard error, where the sysop
// reads it at once, unless that is the caller's; else in the places that
// notices go to after the one that failed.
std::vector<SysopLog::Place> SysopLog::FailurePlaces(Place failed) const
{
    if (!noticesOffStandardError_)
        return failed == Place::StandardError ? std::vector<Place>{} : std::vector<Place>{Place::StandardError};
    std::vector<Place> places = NoticePlaces();
    const auto after = std::find(places.begin(), places.end(), failed);
    places.erase(places.begin(), after == places.end() ? after : after + 1);
    return places;
}

SysopLog::Line SysopLog::NoticeOf(Severity severity, std::string_view text) const
{
    return {LOG_USER | (severity == Severity::Problem ? LOG_ERR : LOG_NOTICE),
            NoticeLine(severity, text, LoggedLineLimit()), std::string{text}};
}

void SysopLog::Notice(Severity severity, std::string_view text)
{
    Deliver(NoticePlaces(), NoticeOf(severity, text));
}

void SysopLog::Record(const SessionRecord& record)
{
    if (!WritesSessionLines())
        return;
    std::vector<Place> places;
    if (path_)
        places.push_back(Place::File);
    places.push_back(Place::SystemLog);
    if (!noticesOffStandardError_)
        places.push_back(Place::StandardError);
    const std::string line = SessionLine(record, LoggedLineLimit());
    Deliver(places, {LOG_USER | LOG_INFO, line, line});
}

bool StandardErrorReaches(std::initializer_list<int> descriptors)
{
    struct stat error {};
    if (::fstat(STDERR_FILENO, &error) != 0 || IsNullDevice(error))
        return false;
    for (const int descriptor : descriptors) {
        struct stat other {};
        if (descriptor >= 0 && descriptor != STDERR_FILENO && ::fstat(descriptor, &other) == 0 &&
            SameEndpoint(error, other))
            return true;
    }
    return false;
}

} // namespace colourpager
