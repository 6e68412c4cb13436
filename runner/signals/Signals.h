// The signals a session follows. The handlers only note what came; the key
// poll notices the notes and acts on them on the session's own path.
#pragma once

#include <csignal>

namespace colourpager {

// Installs the handlers for SIGINT, SIGTERM, SIGHUP and SIGWINCH (without
// restarting interrupted calls, so a wait or a write notices at once), and
// ignores SIGPIPE, so a closed output shows as a failed write.
void InstallSignalHandlers();

// The stop signal that came first (SIGINT, SIGTERM or SIGHUP), or 0.
int StopSignal();

// Whether the window changed size since the last call; clears the note.
bool TakeWindowChange();

// The set of the stop and resize signals, for blocking them around a check
// that must not miss one.
sigset_t FollowedSignals();

} // namespace colourpager
