#include "runner/connection/TerminalMode.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "runner/signals/Signals.h"

namespace colourpager {

namespace {

// The device numbers Linux gives pseudo-terminal slaves: /dev/pts/N, and the
// old /dev/ttyp0 kind.
constexpr unsigned Unix98SlaveMajor = 136;
constexpr unsigned Unix98SlaveMajors = 8;
constexpr unsigned OldSlaveMajor = 3;

} // namespace

RawMode::RawMode(int descriptor, SignalKeys signalKeys)
    : descriptor_(descriptor),
      signalKeys_(signalKeys),
      isTerminal_(colourpager::IsTerminal(descriptor))
{
    Take();
}

RawMode::~RawMode()
{
    Restore();
}

bool RawMode::Take()
{
    if (!isTerminal_ || finished_)
        return false;
    termios mode{};
    if (::tcgetattr(descriptor_, &mode) != 0)
        return false;
    saved_ = mode;
    ArmTerminalRescue(descriptor_, mode);
    ::cfmakeraw(&mode);
    if (signalKeys_ == SignalKeys::Keep)
        mode.c_lflag |= ISIG;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    raw_ = mode;
    // TCSANOW rather than TCSAFLUSH: keys typed ahead are not thrown away.
    ::tcsetattr(descriptor_, TCSANOW, &mode);
    return true;
}

void RawMode::Suspend()
{
    if (!saved_)
        return;
    // TCSANOW: a terminal that no longer reads its output must not hold this up.
    ::tcsetattr(descriptor_, TCSANOW, &*saved_);
    saved_.reset();
    DisarmTerminalRescue();
}

void RawMode::Resume()
{
    if (!isTerminal_ || finished_ || ::tcgetpgrp(descriptor_) != ::getpgrp())
        return;
    if (!saved_) {
        Take();
        return;
    }
    // Stopped by SIGSTOP, which cannot be caught, the session had no chance
    // to hand the terminal back, and the shell has put its own mode in since:
    // raw mode goes on as it was, and the mode to restore stays the one found.
    ::tcsetattr(descriptor_, TCSANOW, &raw_);
}

void RawMode::Restore()
{
    Suspend();
    finished_ = true;
}

bool IsTerminal(int descriptor)
{
    return ::isatty(descriptor) == 1;
}

bool IsPseudoTerminalSlave(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISCHR(status.st_mode))
        return false;
    const unsigned deviceMajor = major(status.st_rdev);
    return (deviceMajor >= Unix98SlaveMajor && deviceMajor < Unix98SlaveMajor + Unix98SlaveMajors) ||
           deviceMajor == OldSlaveMajor;
}

std::optional<int> TerminalRows(int descriptor)
{
    winsize size{};
    if (::ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_row == 0)
        return std::nullopt;
    return size.ws_row;
}

std::optional<int> TerminalColumns(int descriptor)
{
    winsize size{};
    if (::ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return std::nullopt;
    return size.ws_col;
}

} // namespace colourpager
