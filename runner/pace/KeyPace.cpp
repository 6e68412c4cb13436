#include "runner/pace/KeyPace.h"

#include <algorithm>

namespace colourpager {

namespace {

// The longest wait through the quiet polls before a prompt's next frame.
constexpr std::chrono::seconds LongestQuietWait{1};

} // namespace

KeyPace::KeyPace(Clock::duration perPoll, Clock::duration slice, KeyInput& keys) : pace_(perPoll, slice), keys_(keys)
{
}

// Most polls return at once: they only add their time to what is owed. Once
// a slice is owed, the output goes out and one wait pays it off, waking early
// when a key comes; only the time the wait really took is paid, so the pace
// stays right on average.
[[gnu::hot]] void KeyPace::Poll(PaceWaits& waits)
{
    pace_.CountPoll();
    if (pace_.PerPoll() == PaceClock::Duration::zero()) {
        // Without a pace, the wait point is passed without waiting: a look
        // for input that has come, the signals and the time limits.
        if (pollsSinceLook_ == 0) {
            waits.FlushBeforeWait();
            waits.WaitForKeys(Clock::duration::zero(), keys_.HasRoom());
        }
        pollsSinceLook_ = (pollsSinceLook_ + 1) % PollsPerLookWithoutPace;
    } else if (pace_.WaitDue()) {
        WaitOwedTime(waits);
    }
}

[[gnu::hot]] uint32_t KeyPace::PollsBeforeWaitPoint() const
{
    if (pace_.PerPoll() == PaceClock::Duration::zero())
        return pollsSinceLook_ == 0 ? 0 : PollsPerLookWithoutPace - pollsSinceLook_;
    return static_cast<uint32_t>(std::min<uint64_t>(pace_.PollsBeforeWaitDue(), UINT32_MAX));
}

[[gnu::hot]] void KeyPace::CountQuietPolls(uint32_t polls)
{
    pace_.CountPolls(polls);
    cadence_.CountQuietPolls(polls);
    pollsSinceLook_ = (pollsSinceLook_ + polls) % PollsPerLookWithoutPace;
}

// Each of the quiet polls would have counted its time and found no key, and
// the module sent nothing since the one before.
[[gnu::hot]] void KeyPace::CountQuietPollsMade()
{
    quietPollsLeft_ = 0;
    if (quietPollsMade_ == 0)
        return;
    CountQuietPolls(quietPollsMade_);
    keys_.CountEmptyPolls(quietPollsMade_);
    quietPollsMade_ = 0;
}

[[gnu::hot]] void KeyPace::LetQuietPollsFollow(bool nothingToSeeTo)
{
    const bool keyWaits = keys_.HasQueued() || keys_.HeldUntil() || keys_.Exhausted();
    quietPollsLeft_ = nothingToSeeTo && !keyWaits ? PollsBeforeWaitPoint() : 0;
}

// The wait pays off what the polls owe. While no key is queued, a key that
// comes ends it early, so the caller is answered at once; but the part of
// the time owed beyond one slice is waited in any case, so a flood of keys
// can never put the polls (and with them the frames) ahead of their pace by
// more than a slice. A signal that does not end the session is dealt with
// and the wait goes on.
//
// While a prompt's frames come in a steady rhythm, the polls up to its next
// frame can change nothing on the screen, so the wait also covers them and
// they are made at once after it, just as their time has come. A key may end
// the rhythm at any poll, so with keys queued only the time owed is waited,
// and a key that comes ends the rest of the wait.
[[gnu::hot]] void KeyPace::WaitOwedTime(PaceWaits& waits)
{
    waits.FlushBeforeWait();
    auto ahead = Clock::duration::zero();
    if (const auto polls = cadence_.PollsUntilNextOutput(); polls && !keys_.HasQueued())
        ahead = std::min<Clock::duration>(pace_.PerPoll() * static_cast<int64_t>(*polls), LongestQuietWait);
    const auto start = waits.Now();
    const auto unconditionalEnd = start + pace_.MinimumWait();
    const auto plannedEnd = start + pace_.Owed() + ahead;
    // Keys queued before the wait are answered at the polls' pace: the wait
    // runs its course. Otherwise the input is watched all along, so a waiting
    // prompt wakes once per wait; a key that comes ends the wait, once the
    // unconditional part is over.
    const bool keysBefore = keys_.HasQueued();
    for (;;) {
        const auto now = waits.Now();
        if (now >= plannedEnd)
            break;
        const bool keyCame = !keysBefore && (keys_.HasQueued() || keys_.Exhausted());
        if (keyCame && now >= unconditionalEnd)
            break;
        const auto until = keyCame ? unconditionalEnd : plannedEnd;
        if (!waits.WaitForKeys(until - now, keys_.WantsInput()))
            break;
    }
    pace_.Pay(waits.Now() - start, ahead);
}

} // namespace colourpager
