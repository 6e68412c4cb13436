/*
 * Turns one finished session into the line the sysop's log keeps, and a file name into the
 * absolute form that line shows. SessionLine draws on IsoTime for the start and EndingText for the
 * outcome, then hands the ordered fields to LogLine, which quotes them and cuts them to the limit.
 * AbsoluteFileName stands apart: it works on text alone, apart from asking for the working
 * directory. Nothing here keeps state between calls.
 */
#include "runner/log/SessionRecord.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "runner/log/LogLine.h"

namespace colourpager {

std::string IsoTime(std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[40];
    // A result that does not fit gives length 0 and so an empty string, which the size check below
    // keeps from underflowing the insert position.
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string iso(text, length);
    // strftime writes the offset as +hhmm; ISO 8601's extended form has +hh:mm.
    if (iso.size() >= 5)
        iso.insert(iso.size() - 2, 1, ':');
    return iso;
}

std::string EndingText(const SessionRecord& record)
{
    switch (record.ending) {
    case Ending::ReadToEnd:
        return "read to the end";
    case Ending::Stopped:
        return "n at page " + std::to_string(record.stoppedAtPage);
    case Ending::HungUp:
        return "hung up";
    case Ending::Idle:
        return "idle";
    case Ending::TimeUp:
        return "time up";
    case Ending::Signal:
        return "signal " + std::to_string(record.signal);
    case Ending::Error:
        return "error: " + record.error;
    case Ending::Fault:
        return "fault";
    }
    return "";
}

std::string SessionLine(const SessionRecord& record, size_t limit)
{
    // The fields in order; those that hold what came from outside (a drop
    // file, a path, a system's message) may be cut to fit the limit.
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(record.lasted).count() / 100;
    // Whole tenths, cut off rather than rounded: 83470 ms gives 834 tenths, written as 83.4.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%lld.%lld", static_cast<long long>(tenths / 10),
                  static_cast<long long>(tenths % 10));
    // Tests whether a value is present, not what it is: rows of 0 reads "0" and ansi of false
    // reads "no", while an empty optional becomes a bare "-".
    const auto known = [](const auto& value, auto written) {
        return value ? std::optional<std::string>{written(*value)} : std::nullopt;
    };
    std::vector<LogField> fields{
        {"event", "session"},
        {"began", IsoTime(record.began)},
        {"node", record.node, true},
        {"caller", record.caller, true},
        {"peer", record.peer, true},
        {"file", record.file, true},
        {"charset", record.charset, true},
        {"rows", known(record.rows, [](int rows) { return std::to_string(rows); })},
        {"ansi", known(record.ansi, [](bool ansi) { return std::string{ansi ? "yes" : "no"}; })},
        {"ended", EndingText(record), true},
        {"seconds", seconds},
        {"pages", std::to_string(record.pages)},
        {"bytes", std::to_string(record.bytes)},
    };
    if (!record.detail.empty())
        fields.push_back({"detail", record.detail, true});
    return LogLine(std::move(fields), limit);
}

std::string AbsoluteFileName(std::string_view file, std::string_view directory)
{
    if (file.empty() || file.front() == '/' || file == "-" || directory.empty())
        return std::string{file};
    // Lexically: "." and empty steps go, ".." stays, since the folder
    // before it may be a symbolic link that ".." does not lead back from.
    std::string absolute{directory};
    // Stops at one character so that the root directory stays "/".
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    // With directory "/srv/" and file "./a//b", the steps are ".", "a", "" and "b", and the result
    // is "/srv/a/b".
    for (size_t at = 0; at <= file.size();) {
        const size_t end = std::min(file.find('/', at), file.size());
        const std::string_view step = file.substr(at, end - at);
        if (!step.empty() && step != ".")
            absolute += (absolute == "/" ? "" : "/") + std::string{step};
        at = end + 1;
    }
    return absolute;
}

std::string AbsoluteFileName(std::string_view file)
{
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    // A failed lookup passes an empty directory, which makes the other overload return the name as
    // given.
    return AbsoluteFileName(file, error ? std::string{} : directory.string());
}

} // namespace colourpager
