// The signals a session follows. The handlers only note what came; the
// session notices the notes at its one wait point (and between the module's
// calls) and acts on them on its own path.
#pragma once

#include <csignal>
#include <termios.h>

namespace colourpager {

// Installs the handlers, without restarting interrupted calls, so a wait or
// a write notices at once:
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

// Every signal the handlers note, for blocking them around a look at the
// notes that must not miss one (the wait point lets them in atomically).
const sigset_t& FollowedSignals();

// Stops the process as SIGTSTP's default would, once the caller has handed
// the terminal back; returns when the process is continued.
void SuspendProcess();

// The terminal mode that a fault must put back before the process dies,
// while the session holds the terminal in another; Disarm once it is back.
void ArmTerminalRescue(int descriptor, const termios& mode);
void DisarmTerminalRescue();

} // namespace colourpager
