#include "runner/text/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/text/TextFile.h"
#include "runner/wait/WaitPoint.h"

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

WholeFileReading Failure(int error)
{
    return {WholeFileReading::End::Failed, {}, std::strerror(error)};
}

WholeFileReading Stopped()
{
    return {WholeFileReading::End::Stopped, {}, {}};
}

} // namespace

WholeFileReading ReadWholeFile(const std::string& path, size_t limit)
{
    // Without waiting: a named pipe's writer is waited for at the wait
    // point, before the first read (read before then, the pipe seems empty).
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.descriptor < 0)
        return Failure(errno);

    const bool mayWait = ReadsMayWait(file.descriptor);
    std::string text;
    char chunk[4096];
    while (text.size() <= limit) {
        if (mayWait) {
            const Wake wake = WaitOutsideSession(file.descriptor, -1, std::nullopt);
            if (wake == Wake::Signal)
                return Stopped();
            if (wake == Wake::Failed)
                return Failure(errno);
        }
        const size_t wanted = std::min(sizeof chunk, limit + 1 - text.size());
        const ssize_t count = ::read(file.descriptor, chunk, wanted);
        if (count < 0 && errno == EAGAIN && mayWait)
            continue;
        if (count < 0)
            return Failure(errno);
        if (count == 0)
            return {WholeFileReading::End::Read, std::move(text), {}};
        text.append(chunk, static_cast<size_t>(count));
    }
    return {WholeFileReading::End::TooLong, {}, {}};
}

} // namespace colourpager
