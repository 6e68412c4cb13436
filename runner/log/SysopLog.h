// Where the sysop reads what happened: a log file of our own (--log), the
// system log (--syslog), or standard error; and the rule that keeps the
// sysop's notices off the caller's screen.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "runner/log/SessionRecord.h"

namespace colourpager {

// Where notices go, and where the session's line goes.
class SysopLog {
public:
    enum class Severity { Note, Problem };

    // No log: notices to standard error, no session line.
    SysopLog() = default;

    // Appends to the file at path, creating it with mode 0640; the problem
    // in one line when it cannot be opened for appending.
    static std::variant<SysopLog, std::string> OpenFile(const std::string& path);

    // To the system log, as "colourpager" with the process id.
    static SysopLog SystemLog();

    SysopLog(SysopLog&& other) noexcept;
    SysopLog& operator=(SysopLog&& other) noexcept;
    SysopLog(const SysopLog&) = delete;
    SysopLog& operator=(const SysopLog&) = delete;
    ~SysopLog();

    // Standard error is the caller's own connection: notices must not go
    // there. They go to the log when there is one, else to the system log.
    void KeepNoticesOffTheCaller() { noticesOffStandardError_ = true; }

    // A notice or an error, one line without the program's name.
    void Notice(Severity severity, std::string_view text) const;

    // The session's line, when a log was asked for.
    void Record(const SessionRecord& record) const;

    bool WritesSessionLines() const { return descriptor_ >= 0 || systemLog_; }

private:
    void WriteFileLine(std::string_view text) const;

    int descriptor_ = -1;
    bool systemLog_ = false;
    bool noticesOffStandardError_ = false;
};

// Whether standard error reaches the same place as one of the caller's
// descriptors: the same terminal, socket, pipe or file. /dev/null is no
// one's connection.
bool StandardErrorReaches(std::initializer_list<int> descriptors);

} // namespace colourpager
