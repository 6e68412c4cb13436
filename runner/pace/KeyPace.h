// The pace of the module's key polls: every poll owes the time one poll
// should take, and once a slice is owed one wait pays it off, waking early
// when a key comes. The clock and the waits are the session's (PaceWaits),
// so the pace is tested on a clock of the test's own.
#pragma once

#include <chrono>
#include <cstdint>

#include "runner/input/KeyInput.h"
#include "runner/pace/OutputCadence.h"
#include "runner/pace/PaceClock.h"
#include "runner/wait/WaitPoint.h"

namespace colourpager {

// What the pace needs of the session around it.
class PaceWaits {
public:
    virtual ~PaceWaits() = default;

    virtual Clock::time_point Now() = 0;

    // Writes out what waits for the caller: a wait shows what came before it.
    virtual void FlushBeforeWait() = 0;

    // Waits for at most the time given (through the session's wait point,
    // which also answers signals and time limits), watching the caller's
    // input when asked, and takes the keys that came. False once the
    // session has ended: nothing is owed to a prompt that is over.
    virtual bool WaitForKeys(Clock::duration timeout, bool watchInput) = 0;
};

class KeyPace {
public:
    // Without a pace, one poll in this many passes the wait point: a prompt
    // that spins costs no system call per poll, and a key, a signal or a
    // time limit is still noticed within microseconds.
    static constexpr uint32_t PollsPerLookWithoutPace = 64;

    // perPoll: the average length of one poll (0: no pace, and one poll in
    // PollsPerLookWithoutPace only looks for input that has come, the first
    // among them); slice: how much time must be owed before a wait is worth
    // a system call.
    KeyPace(Clock::duration perPoll, Clock::duration slice, KeyInput& keys);

    // Whether the module sent anything since the previous poll: the rhythm
    // of a prompt's frames, through which a waiting prompt sleeps in one wait.
    void CountOutput(bool sentSincePreviousPoll) { cadence_.CountPoll(sentSincePreviousPoll); }

    // One poll's time: counted, and once a slice is owed, waited for.
    void Poll(PaceWaits& waits);

    // How many polls from the next on neither wait nor pass the wait point.
    // Those of them that come with nothing sent and no key to find can be
    // counted together, later, by CountQuietPolls: a waiting prompt's polls
    // between two frames then cost almost nothing each.
    uint32_t PollsBeforeWaitPoint() const;

    // So many polls made that sent nothing, passed no wait point and found
    // no key, counted as Poll and CountOutput(false) would have, one by one.
    void CountQuietPolls(uint32_t polls);

    // The quiet polls of a waiting prompt, as the session makes them: a poll
    // between two visits to the wait point that finds nothing and follows no
    // output is only counted here, and handed to the pace and the keys
    // later, together with the others like it, so that it costs almost
    // nothing. moduleBytesSent: all the module has sent so far.
    bool TakeQuietPoll(uint64_t moduleBytesSent)
    {
        if (quietPollsLeft_ != 0 && moduleBytesSent == bytesSentAtLastPoll_) [[likely]] {
            --quietPollsLeft_;
            ++quietPollsMade_;
            return true;
        }
        return false;
    }

    // The quiet polls made so far counted, as a poll in full begins (or a
    // wait of the plain display's, whose polls come after the prompt's);
    // none may follow until LetQuietPollsFollow.
    void CountQuietPollsMade();

    // A poll in full: whether the module sent anything since the poll in
    // full before, from all it has sent so far.
    void CountOutputUpTo(uint64_t moduleBytesSent)
    {
        CountOutput(moduleBytesSent != bytesSentAtLastPoll_);
        bytesSentAtLastPoll_ = moduleBytesSent;
    }

    // After a poll in full: the polls that may follow it quietly, unless
    // something is still to be seen to (a key the poll found, a signal's
    // note) or a key waits, queued or held back.
    void LetQuietPollsFollow(bool nothingToSeeTo);

    // Whatever happens next (a wait, a read of the file, the session's
    // end), the poll after it is made in full.
    void EndQuietPolls() { quietPollsLeft_ = 0; }

private:
    void WaitOwedTime(PaceWaits& waits);

    PaceClock pace_;
    OutputCadence cadence_;
    KeyInput& keys_;
    uint32_t pollsSinceLook_ = 0;      // without a pace: the polls since one passed the wait point
    uint64_t bytesSentAtLastPoll_ = 0; // the module's bytes sent at the last poll in full
    uint32_t quietPollsLeft_ = 0;      // polls still to come that may be counted later
    uint32_t quietPollsMade_ = 0;      // and those of them made, not counted yet
};

} // namespace colourpager
