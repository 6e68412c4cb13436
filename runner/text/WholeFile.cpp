#include "runner/text/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/signals/Signals.h"
#include "runner/text/Quoted.h"
#include "runner/text/TextFile.h"
#include "runner/wait/WaitPlace.h"

namespace colourpager {

namespace {

// Closes the descriptor on every way out.
struct OpenFile {
    int descriptor;
    ~OpenFile()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

Problem ProblemWith(const std::string& path, const std::string& what)
{
    return {Quoted(path) + ": " + what};
}

// A size as a sysop writes one: "1 MB", "64 KB", else in bytes.
std::string SizeInWords(size_t bytes)
{
    constexpr size_t Kilobyte = 1024;
    constexpr size_t Megabyte = 1024 * Kilobyte;
    if (bytes >= Megabyte && bytes % Megabyte == 0)
        return std::to_string(bytes / Megabyte) + " MB";
    if (bytes >= Kilobyte && bytes % Kilobyte == 0)
        return std::to_string(bytes / Kilobyte) + " KB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace

namespace {

// The bytes, one past the limit at most; through the wait point when a read
// may have to wait for them.
Result<std::string> ReadUpTo(int descriptor, const std::string& path, size_t limit, bool mayWait)
{
    const auto failed = [&path](int error) { return ProblemWith(path, std::strerror(error)); };
    std::string text;
    char chunk[4096];
    while (text.size() <= limit) {
        if (mayWait) {
            const Wake wake = WaitOutsideSession(descriptor, -1, std::nullopt);
            if (wake == Wake::Signal)
                return ProblemWith(path, "reading stopped by a signal");
            if (wake == Wake::Failed)
                return failed(errno);
        }
        const size_t wanted = std::min(sizeof chunk, limit + 1 - text.size());
        const ssize_t count = ::read(descriptor, chunk, wanted);
        if (count < 0 && errno == EAGAIN && mayWait)
            continue;
        if (count < 0)
            return failed(errno);
        if (count == 0)
            return text;
        text.append(chunk, static_cast<size_t>(count));
    }
    return ProblemWith(path, "longer than " + SizeInWords(limit));
}

} // namespace

Result<std::string> ReadWholeFile(const std::string& path, size_t limit)
{
    // Without waiting: a named pipe's writer is waited for at the wait
    // point, before the first read (read before then, the pipe seems empty).
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.descriptor < 0)
        return ProblemWith(path, std::strerror(errno));
    return ReadUpTo(file.descriptor, path, limit, ReadsMayWait(file.descriptor));
}

Result<std::string> ReadWholeRegularFile(int descriptor, const std::string& path, size_t limit)
{
    return ReadUpTo(descriptor, path, limit, false);
}

} // namespace colourpager
