#include "runner/connection/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace colourpager {

RawMode::RawMode(int descriptor) : descriptor_(descriptor)
{
    termios mode{};
    if (::tcgetattr(descriptor_, &mode) != 0)
        return;
    saved_ = mode;
    ::cfmakeraw(&mode);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    // TCSANOW rather than TCSAFLUSH: keys typed ahead are not thrown away.
    ::tcsetattr(descriptor_, TCSANOW, &mode);
}

RawMode::~RawMode()
{
    Restore();
}

void RawMode::Restore()
{
    if (!saved_)
        return;
    // TCSANOW: a terminal that no longer reads its output must not hold the end up.
    ::tcsetattr(descriptor_, TCSANOW, &*saved_);
    saved_.reset();
}

bool IsTerminal(int descriptor)
{
    return ::isatty(descriptor) == 1;
}

std::optional<int> TerminalRows(int descriptor)
{
    winsize size{};
    if (::ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_row == 0)
        return std::nullopt;
    return size.ws_row;
}

} // namespace colourpager
