/*
 * Sorts write errors by whether the caller is gone, and counts waiting input without consuming it.
 */
#include "runner/connection/Connection.h"

#include <cerrno>
#include <sys/ioctl.h>

namespace colourpager {

bool SocketErrorMeansCallerGone(int error)
{
    return error == EPIPE || error == ECONNRESET || error == EIO || error == ENOTCONN || error == ETIMEDOUT ||
           error == EHOSTUNREACH || error == ENETUNREACH || error == ENETDOWN;
}

size_t Connection::BytesWaiting() const
{
    int count = 0;
    // A negative count must stop here: cast to size_t, -1 would become a huge size.
    if (::ioctl(InputDescriptor(), FIONREAD, &count) != 0 || count < 0)
        return 0;
    return static_cast<size_t>(count);
}

} // namespace colourpager
