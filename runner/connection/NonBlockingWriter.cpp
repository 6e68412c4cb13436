/*
 * Settles at construction how to write without blocking: a flag on each send for a socket, a
 * second open description for a blocking pipe or terminal, or a poll before each write where that
 * second open fails. Write then makes a single attempt and reports the bytes taken, a full output
 * or an errno.
 */
#include "runner/connection/NonBlockingWriter.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace colourpager {

namespace {

bool SameObject(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

// A description of our own of the pipe or terminal behind the descriptor,
// made non-blocking: setting O_NONBLOCK on the one we inherited would change
// it for every process that shares it, the shell among them.
int ReopenNonBlocking(int descriptor, const struct stat& status)
{
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    // O_NOCTTY keeps a terminal opened here from becoming the controlling one. A pipe with no
    // reader left fails to open with ENXIO, which leads to the poll-first way.
    const int reopened = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (reopened < 0)
        return -1;
    struct stat reopenedStatus {};
    if (::fstat(reopened, &reopenedStatus) != 0 || !SameObject(status, reopenedStatus)) {
        ::close(reopened);
        return -1;
    }
    return reopened;
}

} // namespace

NonBlockingWriter::NonBlockingWriter(int descriptor) : descriptor_(descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return;
    if (S_ISSOCK(status.st_mode)) {
        way_ = Way::Send;
        return;
    }
    const bool mayBlock = S_ISFIFO(status.st_mode) || (S_ISCHR(status.st_mode) && ::isatty(descriptor) == 1);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (!mayBlock || (flags >= 0 && (flags & O_NONBLOCK) != 0))
        return;
    reopened_ = ReopenNonBlocking(descriptor, status);
    way_ = reopened_ >= 0 ? Way::Direct : Way::LookForRoomFirst;
}

NonBlockingWriter::~NonBlockingWriter()
{
    if (reopened_ >= 0)
        ::close(reopened_);
}

[[gnu::hot]] WriteOutcome NonBlockingWriter::Write(std::string_view bytes)
{
    const int target = reopened_ >= 0 ? reopened_ : descriptor_;
    ssize_t count = 0;
    switch (way_) {
    case Way::Send:
        count = ::send(target, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        break;
    case Way::Direct:
        count = ::write(target, bytes.data(), bytes.size());
        break;
    case Way::LookForRoomFirst: {
        // A reader that has gone makes poll return non-zero as well, so the write below runs and
        // brings back the error.
        pollfd room{target, POLLOUT, 0};
        if (::poll(&room, 1, 0) == 0)
            return {0, true, 0};
        // A pipe with room takes PIPE_BUF bytes without blocking.
        count = ::write(target, bytes.data(), bytes.size() < PIPE_BUF ? bytes.size() : PIPE_BUF);
        break;
    }
    }
    // A full output, an error or an empty write leaves the stamp alone, so it keeps the time bytes
    // were last taken.
    if (count > 0)
        lastWrite_ = std::chrono::steady_clock::now();
    // The count may be short: with a PIPE_BUF of 4096, the poll-first way offers 4096 of 10000
    // bytes, and the other 5904 are for the caller to write again.
    if (count >= 0)
        return {static_cast<size_t>(count), false, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return {0, true, 0};
    return {0, false, errno};
}

} // namespace colourpager
