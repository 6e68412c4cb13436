#include "runner/log/LogFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "runner/text/Quoted.h"

namespace colourpager {

namespace {

constexpr mode_t LogFileMode = 0640;

// A descriptor closed when it goes out of scope.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    OwnedDescriptor(OwnedDescriptor&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept
    {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    ~OwnedDescriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    int Get() const { return descriptor_; }

private:
    int descriptor_;
};

struct OpenedLog {
    OwnedDescriptor directory; // the directory checked, the file opened in it
    std::string name;          // the file's name in it
    OwnedDescriptor file;      // -1 when not opened
    std::string problem;       // why not, when not
};

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether anyone but the run's own user (and root) can add a name to the
// directory: its owner, its group, or everyone. A group of the run's own
// shares the sysop's trust already.
bool OthersCanWrite(const struct stat& directory)
{
    if (directory.st_uid != 0 && directory.st_uid != ::geteuid())
        return true;
    if ((directory.st_mode & S_IWOTH) != 0)
        return true;
    return (directory.st_mode & S_IWGRP) != 0 && directory.st_gid != 0 && directory.st_gid != ::getegid();
}

std::string ModeText(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Opened for appending without blocking (a FIFO with no reader fails at
// once, a full one is waited for at the wait point), through the directory
// that was checked, so that neither can be swapped in between.
OpenedLog OpenLog(const std::string& path)
{
    OpenedLog log;
    const std::string directoryPath = DirectoryOf(path);
    log.name = path.substr(path.rfind('/') + 1);
    const auto refused = [&log](std::string problem) {
        log.file = OwnedDescriptor();
        log.problem = std::move(problem);
        return std::move(log);
    };
    if (log.name.empty() || log.name == "." || log.name == "..")
        return refused("names a directory, not a file");
    log.directory = OwnedDescriptor(::open(directoryPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat directoryStatus {};
    if (log.directory.Get() < 0 || ::fstat(log.directory.Get(), &directoryStatus) != 0)
        return refused(std::strerror(errno));
    const bool shared = OthersCanWrite(directoryStatus);
    if (shared && (directoryStatus.st_mode & S_ISVTX) == 0)
        return refused("its directory " + Quoted(directoryPath) + " can be written by others (mode " +
                       ModeText(directoryStatus.st_mode) + ", owner " + std::to_string(directoryStatus.st_uid) +
                       "): refused");

    constexpr int Flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    const int directory = log.directory.Get();
    int descriptor = ::openat(directory, log.name.c_str(), Flags | O_CREAT | O_EXCL, LogFileMode);
    // Created here, it gets its mode whatever the umask says; a file that
    // was there keeps the mode its owner gave it.
    if (descriptor >= 0)
        ::fchmod(descriptor, LogFileMode);
    else if (errno == EEXIST)
        descriptor = ::openat(directory, log.name.c_str(), Flags);
    if (descriptor < 0) {
        if (errno == ELOOP)
            return refused("is a symbolic link: refused");
        if (errno == ENXIO)
            return refused("is a FIFO that no one reads");
        return refused(std::strerror(errno));
    }
    log.file = OwnedDescriptor(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return refused(std::strerror(errno));
    if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode))
        return refused("is not a file, a FIFO or a terminal: refused");
    if (S_ISREG(status.st_mode) && status.st_nlink != 1)
        return refused("has other names (hard links): refused");
    if (shared && status.st_uid != ::geteuid())
        return refused("belongs to another user, in a directory others can write: refused");
    return log;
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
LogWriteResult AppendToStream(int descriptor, std::string_view bytes, Clock::time_point end)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return {LogWrite::Failed, errno == EPIPE ? "no one reads it any more" : std::strerror(errno)};
        if (auto ended = AwaitLogRoom(descriptor, end))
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

std::optional<LogWriteResult> AwaitLogRoom(int descriptor, Clock::time_point end)
{
    switch (WaitOutsideSession(-1, descriptor, end)) {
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

std::string LogFileProblem(const std::string& path)
{
    return OpenLog(path).problem;
}

LogWriteResult AppendLogLine(const std::string& path, std::string_view line, Clock::time_point end)
{
    const OpenedLog log = OpenLog(path);
    if (log.file.Get() < 0)
        return {LogWrite::Failed, log.problem};
    struct stat status {};
    if (::fstat(log.file.Get(), &status) != 0)
        return {LogWrite::Failed, std::strerror(errno)};
    if (!S_ISREG(status.st_mode))
        return AppendToStream(log.file.Get(), line, end);
    // A line left without its end (by a run that was killed mid-write, or by
    // another program) is ended first, so this one is not glued to it.
    if (LastByteOf(log.directory.Get(), log.name, status) != '\n')
        return AppendToFile(log.file.Get(), "\n" + std::string{line});
    return AppendToFile(log.file.Get(), line);
}

} // namespace colourpager
