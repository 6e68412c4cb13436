// The one place a session waits: for the caller's input, for room on the
// caller's output, for a deadline, or for a followed signal, all at once.
// Whatever the session waits for, a stop signal ends the wait at once.
#pragma once

#include <chrono>
#include <optional>

namespace colourpager {

using Clock = std::chrono::steady_clock;

// What ended a wait.
enum class Wake {
    Input,   // the input descriptor has data, an end, a hang-up or an error
    Output,  // the output descriptor takes more (or reports an error)
    Timeout, // the time given passed
    Signal,  // a followed signal was noted (before or during the wait)
    Failed,  // the wait itself failed (errno says why): nothing was waited for
};

struct WaitRequest {
    int input = -1;                         // watched for reading when not -1
    int output = -1;                        // watched for writing when not -1
    std::optional<Clock::duration> timeout; // none: until input, output or a signal
};

// The followed signals, blocked everywhere else (BlockFollowedSignals), are
// let in during the wait only (atomically with it, as pselect does), so none
// slips in between the look at their notes and the wait to be noticed a
// wait late. Where they were never blocked (a unit test), one that came
// just then would be.
Wake WaitFor(const WaitRequest& request);

// How late the system may end a wait's time: many doors waiting at their
// prompts on one machine then wake together, a few milliseconds apart at
// most, instead of each on a timer of its own. Nothing a caller sees depends
// on a timed wait being closer (a prompt's frames are a tenth of a second
// apart, and a key, a signal or room on the output ends a wait on time all
// the same).
inline constexpr std::chrono::milliseconds WaitTimeLeeway{2};

// Lets the process's timed waits end late by the leeway.
void AllowWaitTimeLeeway();

// Stops the process as SIGTSTP's default would, once the session has handed
// the terminal back (or where there is none to hand back), and returns when
// the process is continued, the continuation noted. The stop comes in here,
// as every followed signal does: it is raised blocked and let in with the
// others, so one that comes while the process is stopped (a stop signal
// with the continuation, as a shell sends to a stopped job it kills) is
// noted on the way back.
void SuspendProcess();

} // namespace colourpager
