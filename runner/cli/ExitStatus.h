// colourpager's exit statuses, as a shell, a BBS or a super-server sees them.
#pragma once

#include <csignal>

namespace colourpager {

inline constexpr int ExitNormal = 0;      // a normal end, and a caller who left
inline constexpr int ExitFileProblem = 1; // FILE could not be opened or read, output failed, or the program did
inline constexpr int ExitUsage = 2;       // a bad command line, configuration, drop file or door set-up

// A hang-up is the caller leaving; the other stop signals end the run as
// signals do, with 128 + the signal.
inline int ExitStatusAfter(int signal)
{
    return signal == SIGHUP ? ExitNormal : 128 + signal;
}

} // namespace colourpager
