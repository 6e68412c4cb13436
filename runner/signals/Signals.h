// The signals the program follows, and those of a fault in it. A followed
// signal's handler only notes what came; the session (or, outside one, the
// code that waits) looks at the notes after each wait and acts on them on
// its own path. The followed signals are blocked for the whole run and let
// in only inside the wait point's ppoll (runner/wait), so no other call is
// ever cut short by one. A fault's handler cannot go back to the faulting
// code and no path would act on a note: it puts the terminal's mode back
// itself and lets the fault end the process.
#pragma once

#include <csignal>
#include <termios.h>

namespace colourpager {

// Blocks the followed signals for the rest of the run, before the handlers
// are installed, so that one coming early waits for the first wait point.
// The fault signals stay unblocked. A child process would inherit the block
// and must be started without it; the program starts none.
void BlockFollowedSignals();

// Installs the handlers, without restarting interrupted calls, so the wait
// point's ppoll ends at once:
// - every signal whose default is to end the process and that can be caught
//   (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
//   the real-time signals, SIGABRT from another process, ...) is a stop;
// - SIGTSTP asks for a suspension, SIGCONT tells of a resumption, SIGWINCH
//   of a new window size;
// - the signals of a fault in the program itself (SIGSEGV, SIGBUS, SIGILL,
//   SIGFPE, SIGSYS, SIGTRAP, and an abort() of its own) put the terminal's
//   mode back on the spot and then take their default course;
// - SIGPIPE is ignored, so a closed output shows as a failed write.
void InstallSignalHandlers();

// The stop signal that came first, or 0.
int StopSignal();

// Whether a SIGTSTP came since the last call; clears the note.
bool TakeSuspendRequest();

// Whether the process was continued (SIGCONT) since the last call; clears the note.
bool TakeContinuation();

// Whether the window changed size since the last call; clears the note.
bool TakeWindowChange();

// Whether any note waits to be acted on.
bool SignalNoted();

// Every signal the handlers note: blocked but while the wait point lets them
// in, atomically with its wait.
const sigset_t& FollowedSignals();

// The signal mask the wait point waits with: the one the process came
// with, the followed signals let in. Known once, so a wait changes no mask
// but for its own length.
const sigset_t& WaitMask();

// While it lives, SIGTSTP takes its default course (it stops the process)
// instead of being noted; made, it raises one, held blocked until the wait
// point lets it in (SuspendProcess).
class SuspensionByDefault {
public:
    SuspensionByDefault();
    ~SuspensionByDefault();
    SuspensionByDefault(const SuspensionByDefault&) = delete;
    SuspensionByDefault& operator=(const SuspensionByDefault&) = delete;
};

// The terminal mode that a fault must put back before the process dies,
// while the session holds the terminal in another; Disarm once it is back.
void ArmTerminalRescue(int descriptor, const termios& mode);
void DisarmTerminalRescue();

} // namespace colourpager
