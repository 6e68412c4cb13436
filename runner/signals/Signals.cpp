#include "runner/signals/Signals.h"

namespace colourpager {

namespace {

// Written only by the handlers below, read by the session's poll path.
volatile std::sig_atomic_t stopSignal = 0;     // first stop signal, 0 if none
volatile std::sig_atomic_t windowChanged = 0;  // a SIGWINCH came since the last look

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void NoteStop(int signal)
{
    if (stopSignal == 0)
        stopSignal = signal;
}

extern "C" void NoteWindowChange(int)
{
    windowChanged = 1;
}

void Handle(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
}

} // namespace

void InstallSignalHandlers()
{
    for (const int signal : StopSignals)
        Handle(signal, &NoteStop);
    Handle(SIGWINCH, &NoteWindowChange);
    Handle(SIGPIPE, SIG_IGN);
}

int StopSignal()
{
    return stopSignal;
}

bool TakeWindowChange()
{
    if (windowChanged == 0)
        return false;
    windowChanged = 0;
    return true;
}

sigset_t FollowedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : StopSignals)
        sigaddset(&set, signal);
    sigaddset(&set, SIGWINCH);
    return set;
}

} // namespace colourpager
