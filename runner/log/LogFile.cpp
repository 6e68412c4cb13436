#include "runner/log/LogFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "runner/paths/OwnedDescriptor.h"
#include "runner/paths/TrustedPath.h"

namespace colourpager {

namespace {

constexpr mode_t LogFileMode = 0640;

// How long a line waits for another node's line to go in first. A node
// holds the lock only for its one write; a program that holds it longer (a
// reader that locks the file) costs a door no more than this, after which
// the line goes in without looking for a line left without its end.
constexpr auto LockWaitAtMost = std::chrono::milliseconds(200);
constexpr auto LockRetryAfter = std::chrono::milliseconds(1);

struct OpenedLog {
    TrustedFolder place; // the folder checked, the file opened in it
    OwnedDescriptor file;
};

// Opened for appending without blocking (a FIFO with no reader fails at
// once, a full one is waited for at the wait point), through the folder
// that was checked, so that neither can be swapped in between.
Result<OpenedLog> OpenLog(const std::string& path)
{
    Result<TrustedFolder> place = WalkToTrustedFolder(path);
    if (!place)
        return place.Failure();
    OpenedLog log;
    log.place = std::move(*place);

    constexpr int Flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    const int directory = log.place.folder.Get();
    const char* name = log.place.name.c_str();
    int descriptor = ::openat(directory, name, Flags | O_CREAT | O_EXCL, LogFileMode);
    // Created here, it gets its mode whatever the umask says; a file that
    // was there keeps the mode its owner gave it.
    if (descriptor >= 0)
        ::fchmod(descriptor, LogFileMode);
    else if (errno == EEXIST)
        descriptor = ::openat(directory, name, Flags);
    if (descriptor < 0) {
        if (errno == ELOOP)
            return Problem{"is a symbolic link: refused"};
        if (errno == ENXIO)
            return Problem{"is a FIFO that no one reads"};
        return Problem{std::strerror(errno)};
    }
    log.file = OwnedDescriptor(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return Problem{std::strerror(errno)};
    if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode))
        return Problem{"is not a file, a FIFO or a terminal: refused"};
    if (auto checked = CheckTrustedName(log.place, status); !checked)
        return checked.Failure();
    return log;
}

// Whether this run now holds the log file's lock, which every node takes
// for the look at the file's end and the write after it, so that no other
// node's line is half in when the end is looked at. Released as the
// descriptor is closed. Not taken when another holds it too long, when the
// line's own end comes first, or when a stop signal comes.
bool LockedForTheLine(int descriptor, Clock::time_point end, WaitPlace& place)
{
    const Clock::time_point giveUp = std::min(end, place.Now() + LockWaitAtMost);
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK)
            return false;
        const Clock::time_point now = place.Now();
        if (now >= giveUp || WaitUntil(place, -1, -1, std::min(giveUp, now + LockRetryAfter)) != Wake::Timeout)
            return false;
    }
}

// A regular file takes the line in one write or not at all: what a short
// write (a full disk) put in is taken out again while no other node has
// written after it, so no torn line stays for the next one to be glued to.
LogWriteResult AppendToFile(int descriptor, std::string_view bytes)
{
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written == static_cast<ssize_t>(bytes.size()))
        return {};
    const int error = written < 0 ? errno : ENOSPC;
    if (written > 0) {
        const off_t endOfOurs = ::lseek(descriptor, 0, SEEK_CUR);
        struct stat status {};
        if (endOfOurs >= written && ::fstat(descriptor, &status) == 0 && status.st_size == endOfOurs &&
            ::ftruncate(descriptor, endOfOurs - written) != 0) {
            // Left torn: the next line ends it before it goes in.
        }
    }
    return {LogWrite::Failed, std::strerror(error)};
}

// A FIFO takes a line of at most PIPE_BUF bytes whole or not at all; a
// terminal may take it in pieces.
LogWriteResult AppendToStream(int descriptor, std::string_view bytes, Clock::time_point end, WaitPlace& place)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return {LogWrite::Failed, errno == EPIPE ? "no one reads it any more" : std::strerror(errno)};
        if (auto ended = AwaitLogRoom(descriptor, end, place))
            return *ended;
    }
    return {};
}

// The file's last byte, read through a descriptor of its own (the log's is
// for writing only) that must reach the same file; a line end when the file
// is empty or cannot be read.
char LastByteOf(int directory, const std::string& name, const struct stat& status)
{
    if (status.st_size == 0)
        return '\n';
    const OwnedDescriptor reader(::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat readerStatus {};
    char last = '\n';
    if (reader.Get() < 0 || ::fstat(reader.Get(), &readerStatus) != 0 || readerStatus.st_dev != status.st_dev ||
        readerStatus.st_ino != status.st_ino || ::pread(reader.Get(), &last, 1, status.st_size - 1) != 1)
        return '\n';
    return last;
}

} // namespace

std::optional<LogWriteResult> AwaitLogRoom(int descriptor, Clock::time_point end, WaitPlace& place)
{
    switch (WaitUntil(place, -1, descriptor, end)) {
    case Wake::Signal:
        return LogWriteResult{LogWrite::Stopped, {}};
    case Wake::Timeout:
        return LogWriteResult{LogWrite::TimedOut, {}};
    case Wake::Failed:
        return LogWriteResult{LogWrite::Failed, std::strerror(errno)};
    case Wake::Input:
    case Wake::Output:
        break;
    }
    return std::nullopt;
}

Result<void> CheckLogFile(const std::string& path)
{
    const auto opened = OpenLog(path);
    if (!opened)
        return opened.Failure();
    return {};
}

Result<void> CheckLogFileWithoutWriting(const std::string& path)
{
    Result<TrustedFolder> place = WalkToTrustedFolder(path);
    if (!place)
        return place.Failure();
    struct stat status {};
    if (::fstatat(place->folder.Get(), place->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Result<void>{} : Problem{std::strerror(errno)};
    if (S_ISLNK(status.st_mode))
        return Problem{"is a symbolic link: refused"};
    // As opening it for writing would say.
    if (S_ISDIR(status.st_mode))
        return Problem{std::strerror(EISDIR)};
    if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode))
        return Problem{"is not a file, a FIFO or a terminal: refused"};
    return CheckTrustedName(*place, status);
}

LogWriteResult AppendLogLine(const std::string& path, std::string_view line, Clock::time_point end, WaitPlace& place)
{
    const auto opened = OpenLog(path);
    if (!opened)
        return {LogWrite::Failed, opened.Failure().line};
    const OpenedLog& log = *opened;
    struct stat status {};
    if (::fstat(log.file.Get(), &status) != 0)
        return {LogWrite::Failed, std::strerror(errno)};
    if (!S_ISREG(status.st_mode))
        return AppendToStream(log.file.Get(), line, end, place);
    // A line left without its end (by a run that was killed mid-write, or by
    // another program) is ended first, so this one is not glued to it. The
    // end is looked at under the lock, with the size as it is then: another
    // node's line in flight would look like one left without its end.
    if (!LockedForTheLine(log.file.Get(), end, place))
        return AppendToFile(log.file.Get(), line);
    if (::fstat(log.file.Get(), &status) != 0)
        return {LogWrite::Failed, std::strerror(errno)};
    if (LastByteOf(log.place.folder.Get(), log.place.name, status) != '\n')
        return AppendToFile(log.file.Get(), "\n" + std::string{line});
    return AppendToFile(log.file.Get(), line);
}

} // namespace colourpager
