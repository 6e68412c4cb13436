#include "runner/log/SysopLog.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <syslog.h>
#include <unistd.h>

#include "runner/text/Quoted.h"

namespace colourpager {

namespace {

constexpr mode_t LogFileMode = 0640;

// A FIFO with no reader fails at once instead of holding the session up;
// the flag is cleared once the file is open, so writes do not stop short.
int OpenForAppending(const std::string& path, int extraFlags)
{
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extraFlags, LogFileMode);
}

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

} // namespace

std::variant<SysopLog, std::string> SysopLog::OpenFile(const std::string& path)
{
    // Created here, it gets its mode whatever the umask says; a file that
    // was there keeps the mode its owner gave it.
    int descriptor = OpenForAppending(path, O_CREAT | O_EXCL);
    if (descriptor >= 0)
        ::fchmod(descriptor, LogFileMode);
    else if (errno == EEXIST)
        descriptor = OpenForAppending(path, 0);
    if (descriptor < 0)
        return "--log " + Quoted(path) + ": " + std::strerror(errno);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags != -1)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    SysopLog log;
    log.descriptor_ = descriptor;
    return log;
}

SysopLog SysopLog::SystemLog()
{
    SysopLog log;
    log.systemLog_ = true;
    return log;
}

SysopLog::SysopLog(SysopLog&& other) noexcept
    : descriptor_(other.descriptor_),
      systemLog_(other.systemLog_),
      noticesOffStandardError_(other.noticesOffStandardError_)
{
    other.descriptor_ = -1;
}

SysopLog& SysopLog::operator=(SysopLog&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = other.descriptor_;
        systemLog_ = other.systemLog_;
        noticesOffStandardError_ = other.noticesOffStandardError_;
        other.descriptor_ = -1;
    }
    return *this;
}

SysopLog::~SysopLog()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

// One write per line, so that the lines of several nodes sharing a log
// never interleave.
void SysopLog::WriteFileLine(std::string_view text) const
{
    const std::string line = IsoTime(std::chrono::system_clock::now()) + " colourpager[" + std::to_string(::getpid()) +
                             "]: " + std::string{text} + '\n';
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t result = ::write(descriptor_, line.data() + written, line.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return;
        written += static_cast<size_t>(result);
    }
}

void SysopLog::Notice(Severity severity, std::string_view text) const
{
    if (!noticesOffStandardError_) {
        std::cerr << "colourpager: " << text << std::endl;
        return;
    }
    if (descriptor_ >= 0) {
        WriteFileLine(text);
        return;
    }
    const std::string line{text};
    ::openlog("colourpager", LOG_PID, LOG_USER);
    ::syslog(severity == Severity::Problem ? LOG_ERR : LOG_NOTICE, "%s", line.c_str());
}

void SysopLog::Record(const SessionRecord& record) const
{
    const std::string line = SessionLine(record);
    if (descriptor_ >= 0) {
        WriteFileLine(line);
    } else if (systemLog_) {
        ::openlog("colourpager", LOG_PID, LOG_USER);
        ::syslog(LOG_INFO, "%s", line.c_str());
    }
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
