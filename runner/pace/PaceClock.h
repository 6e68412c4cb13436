// The pace of key polling: every poll owes the time one poll should take, and
// the owed time is paid off in waits of a few milliseconds, so a prompt's
// frames come at the intended pace without a system call per poll.
#pragma once

#include <chrono>
#include <cstdint>

namespace colourpager {

class PaceClock {
public:
    using Duration = std::chrono::nanoseconds;

    // perPoll: the average length of one poll; slice: how much time must be
    // owed before a wait is worth a system call.
    PaceClock(Duration perPoll, Duration slice);

    // One more poll: its time is owed.
    void CountPoll();

    // So many polls at once, as if counted one by one.
    void CountPolls(uint64_t polls) { owed_ += perPoll_ * static_cast<int64_t>(polls); }

    // How many polls from the next on can be counted before a wait falls
    // due (with no pace, never: the count is then the most there is).
    uint64_t PollsBeforeWaitDue() const;

    // Whether enough time is owed for a wait.
    bool WaitDue() const;

    // The time owed now: the length of the wait to make when one is due.
    Duration Owed() const;

    Duration PerPoll() const { return perPoll_; }

    // How much of a wait is made whatever comes: the time owed beyond one
    // slice. A wait that a key ends early thus leaves at most a slice owed,
    // so the polls can never run ahead of their pace by more than that.
    Duration MinimumWait() const;

    // A wait took this long (it may end early, when a key comes, or late, as
    // the scheduler pleases): exactly that much is paid off, and the rest is
    // carried. A wait may also have been planned longer than the time owed,
    // by aheadOfPolls, to cover polls still to come: they are then made at
    // once. A wait that overran is carried as a credit of at most one slice
    // beyond what was planned, so a process stopped for a while does not
    // rush its animations after.
    void Pay(Duration elapsed, Duration aheadOfPolls = Duration::zero());

private:
    Duration perPoll_;
    Duration slice_;
    Duration owed_{0};
};

} // namespace colourpager
