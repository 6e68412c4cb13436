#include "runner/signals/Signals.h"

#include <initializer_list>
#include <unistd.h>

namespace colourpager {

namespace {

// Written only by the handlers below, read and cleared on the session's path.
volatile std::sig_atomic_t stopSignal = 0;    // first stop signal, 0 if none
volatile std::sig_atomic_t suspendAsked = 0;  // a SIGTSTP came since the last look
volatile std::sig_atomic_t continued = 0;     // a SIGCONT came since the last look
volatile std::sig_atomic_t windowChanged = 0; // a SIGWINCH came since the last look

// The mask the wait point waits with, once known.
sigset_t waitMask;
bool waitMaskKnown = false;

// The mode a fault puts back (tcsetattr is async-signal-safe); set while armed.
volatile std::sig_atomic_t rescueArmed = 0;
int rescueDescriptor = -1;
termios rescueMode{};

// Signals whose default ends the process, that the session ends on cleanly.
// SIGABRT is among them when it comes from outside; the real-time signals
// are added where the set is built.
constexpr int StopSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                               SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};

// Signals of a fault in the program itself: the handler cannot go back to
// the faulting code, so it only puts the terminal back and lets them end the
// process as they would have.
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGSYS, SIGTRAP};

void RescueTerminal()
{
    if (rescueArmed != 0)
        ::tcsetattr(rescueDescriptor, TCSANOW, &rescueMode);
}

extern "C" void NoteStop(int signal)
{
    if (stopSignal == 0)
        stopSignal = signal;
}

// An abort() of the program's own comes back to abort(), which then ends the
// process: only the terminal is put back. One from another process is a stop.
extern "C" void NoteAbort(int signal, siginfo_t* info, void*)
{
    if (info != nullptr && info->si_pid == ::getpid()) {
        RescueTerminal();
        return;
    }
    NoteStop(signal);
}

extern "C" void EndAfterFault(int signal)
{
    RescueTerminal();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    // Blocked while this handler runs: delivered, with its default, on return.
    ::raise(signal);
}

extern "C" void NoteSuspend(int)
{
    suspendAsked = 1;
}

extern "C" void NoteContinuation(int)
{
    continued = 1;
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
    ::sigaction(signal, &action, nullptr);
}

sigset_t BuildFollowedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : StopSignals)
        sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&set, signal);
    for (const int signal : {SIGABRT, SIGTSTP, SIGCONT, SIGWINCH})
        sigaddset(&set, signal);
    return set;
}

void RememberWaitMask(sigset_t mask)
{
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&FollowedSignals(), signal) == 1)
            sigdelset(&mask, signal);
    waitMask = mask;
    waitMaskKnown = true;
}

bool Take(volatile std::sig_atomic_t& note)
{
    if (note == 0)
        return false;
    note = 0;
    return true;
}

} // namespace

void BlockFollowedSignals()
{
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &FollowedSignals(), &before);
    RememberWaitMask(before);
}

[[gnu::hot]] const sigset_t& WaitMask()
{
    if (!waitMaskKnown) {
        sigset_t current;
        ::sigprocmask(SIG_BLOCK, nullptr, &current);
        RememberWaitMask(current);
    }
    return waitMask;
}

void InstallSignalHandlers()
{
    for (const int signal : StopSignals)
        Handle(signal, &NoteStop);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        Handle(signal, &NoteStop);
    struct sigaction abortAction {};
    abortAction.sa_sigaction = &NoteAbort;
    sigemptyset(&abortAction.sa_mask);
    abortAction.sa_flags = SA_SIGINFO;
    ::sigaction(SIGABRT, &abortAction, nullptr);
    for (const int signal : FaultSignals)
        Handle(signal, &EndAfterFault);
    Handle(SIGTSTP, &NoteSuspend);
    Handle(SIGCONT, &NoteContinuation);
    Handle(SIGWINCH, &NoteWindowChange);
    Handle(SIGPIPE, SIG_IGN);
}

[[gnu::hot]] int StopSignal()
{
    return stopSignal;
}

[[gnu::hot]] bool TakeSuspendRequest()
{
    return Take(suspendAsked);
}

[[gnu::hot]] bool TakeContinuation()
{
    return Take(continued);
}

[[gnu::hot]] bool TakeWindowChange()
{
    return Take(windowChanged);
}

[[gnu::hot]] bool SignalNoted()
{
    return stopSignal != 0 || suspendAsked != 0 || continued != 0 || windowChanged != 0;
}

const sigset_t& FollowedSignals()
{
    static const sigset_t followed = BuildFollowedSignals();
    return followed;
}

SuspensionByDefault::SuspensionByDefault()
{
    Handle(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
}

SuspensionByDefault::~SuspensionByDefault()
{
    Handle(SIGTSTP, &NoteSuspend);
}

void ArmTerminalRescue(int descriptor, const termios& mode)
{
    rescueArmed = 0;
    rescueDescriptor = descriptor;
    rescueMode = mode;
    rescueArmed = 1;
}

void DisarmTerminalRescue()
{
    rescueArmed = 0;
}

} // namespace colourpager
