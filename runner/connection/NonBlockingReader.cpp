/*
 * Settles once, at construction, how the descriptor can be read without waiting; Read then follows
 * that choice and sorts the outcome into bytes, nothing for now, or an end.
 */
#include "runner/connection/NonBlockingReader.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace colourpager {

NonBlockingReader::NonBlockingReader(int descriptor) : descriptor_(descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return;
    if (S_ISSOCK(status.st_mode)) {
        way_ = Way::Receive;
        return;
    }
    const bool mayBlock = S_ISFIFO(status.st_mode) || (S_ISCHR(status.st_mode) && ::isatty(descriptor) == 1);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (mayBlock && flags >= 0 && (flags & O_NONBLOCK) == 0)
        way_ = Way::LookForInputFirst;
}

ReadBytes NonBlockingReader::Read(uint8_t* into, size_t room)
{
    ssize_t count = 0;
    switch (way_) {
    case Way::Receive:
        count = ::recv(descriptor_, into, room, MSG_DONTWAIT);
        break;
    case Way::Direct:
        count = ::read(descriptor_, into, room);
        break;
    case Way::LookForInputFirst: {
        pollfd input{descriptor_, POLLIN, 0};
        // A hang-up makes poll return non-zero too, so the read below still runs and finds the
        // end; only a plain "no input" returns here.
        if (::poll(&input, 1, 0) == 0)
            return {};
        count = ::read(descriptor_, into, room);
        break;
    }
    }
    if (count > 0)
        return {.count = static_cast<size_t>(count)};
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return {};
    // A count of 0 is taken as the end, so room must be above 0: a read asked for no bytes returns
    // 0 as well.
    return {.ended = true};
}

} // namespace colourpager
