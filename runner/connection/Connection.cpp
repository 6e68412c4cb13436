#include "runner/connection/Connection.h"

#include <sys/ioctl.h>

namespace colourpager {

size_t Connection::BytesWaiting() const
{
    int count = 0;
    if (::ioctl(InputDescriptor(), FIONREAD, &count) != 0 || count < 0)
        return 0;
    return static_cast<size_t>(count);
}

} // namespace colourpager
