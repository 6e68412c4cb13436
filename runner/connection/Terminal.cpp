/*
 * Switches a terminal to raw mode and back, and reads its height. The saved mode doubles as the
 * state: it is set while raw mode is on and empty otherwise, so Suspend and Resume can be repeated
 * harmlessly.
 */
#include "runner/connection/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "runner/signals/Signals.h"

namespace colourpager {

RawMode::RawMode(int descriptor, SignalKeys signalKeys)
    : descriptor_(descriptor), signalKeys_(signalKeys), isTerminal_(colourpager::IsTerminal(descriptor))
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
    // Armed before the switch, and with the mode as found, since cfmakeraw overwrites this copy
    // next.
    ArmTerminalRescue(descriptor_, mode);
    ::cfmakeraw(&mode);
    // cfmakeraw has cleared ISIG, so keeping the signal keys means setting it again.
    if (signalKeys_ == SignalKeys::Keep)
        mode.c_lflag |= ISIG;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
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
    // A background process that set the mode would be stopped by SIGTTOU.
    if (saved_ || !isTerminal_ || ::tcgetpgrp(descriptor_) != ::getpgrp())
        return;
    Take();
}

void RawMode::Restore()
{
    Suspend();
    // From here on Take refuses, so a late Resume cannot bring raw mode back.
    finished_ = true;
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
