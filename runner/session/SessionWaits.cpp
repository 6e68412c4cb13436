// The session's waits: the pace of the key polls, the caller's input, a
// file that pauses, and the time limits that end a door's session.
#include "runner/session/Session.h"

#include <algorithm>
#include <cstring>

#include "runner/signals/Signals.h"

namespace colourpager {

namespace {

// The longest wait through the quiet polls before a prompt's next frame.
constexpr std::chrono::seconds LongestQuietWait{1};

// A telnet client that answers at all answers within this.
constexpr std::chrono::seconds NegotiationWait{1};

} // namespace

// Most polls return at once: they only add their time to what is owed. Once
// a slice is owed, the output goes out and one wait pays it off, waking early
// when a key comes; only the time the wait really took is paid, so the pace
// stays right on average.
int16_t Session::PollKey()
{
    HandleSignalNotes();
    cadence_.CountPoll(output_.ModuleBytesSent() != bytesSentAtLastPoll_);
    bytesSentAtLastPoll_ = output_.ModuleBytesSent();
    const std::optional<uint8_t> key = PollAtPace();
    if (!key && keys_.Exhausted())
        Leave(ExitNormal);
    return key.value_or(0);
}

std::optional<uint8_t> Session::PollAtPace()
{
    pace_.CountPoll();
    if (options_.pollMicroseconds == 0) {
        // Without a pace, every poll passes the wait point without waiting:
        // it looks for input that has come, the signals and the time limits.
        FlushOutput();
        AwaitInput(Clock::duration::zero());
    } else if (pace_.WaitDue()) {
        WaitOwedTime();
    }
    HandleSignalNotes();
    return keys_.Poll();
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
void Session::WaitOwedTime()
{
    FlushOutput();
    auto ahead = Clock::duration::zero();
    if (const auto polls = cadence_.PollsUntilNextOutput(); polls && !keys_.HasQueued())
        ahead = std::min<Clock::duration>(pace_.PerPoll() * static_cast<int64_t>(*polls), LongestQuietWait);
    const auto start = Clock::now();
    const auto unconditionalEnd = start + pace_.MinimumWait();
    const auto plannedEnd = start + pace_.Owed() + ahead;
    // Keys queued before the wait are answered at the polls' pace: the wait
    // runs its course. Otherwise the input is watched all along, so a waiting
    // prompt wakes once per wait; a key that comes ends the wait, once the
    // unconditional part is over.
    const bool keysBefore = keys_.HasQueued();
    for (;;) {
        const auto now = Clock::now();
        if (now >= plannedEnd)
            break;
        const bool keyCame = !keysBefore && (keys_.HasQueued() || keys_.Exhausted());
        if (keyCame && now >= unconditionalEnd)
            break;
        const auto until = keyCame ? unconditionalEnd : plannedEnd;
        const bool watchInput = keys_.WantsInput();
        if (Wait({.input = watchInput ? connection_->InputDescriptor() : -1, .output = -1, .timeout = until - now}) ==
            Wake::Input)
            TakeInput();
    }
    pace_.Pay(Clock::now() - start, ahead);
}

Wake Session::Wait(WaitRequest request)
{
    if (const auto deadline = NearestDeadline()) {
        const auto left = std::max(*deadline - Clock::now(), Clock::duration::zero());
        if (!request.timeout || *request.timeout > left)
            request.timeout = left;
    }
    const Wake wake = WaitFor(request);
    if (wake == Wake::Failed && !finishing_) {
        // Nothing can be waited for: the session could only spin.
        problems_.push_back(std::string{"waiting: "} + std::strerror(errno));
        Leave(ExitFileProblem);
    }
    // Keys that come while the input is not watched (keys are queued, or the
    // wait is for room on the output or for a file's data) wait in the
    // connection; they restart the idle clock all the same.
    if (request.input != connection_->InputDescriptor() && keys_.MoreWaiting())
        deadlines_.KeysCameAt(Clock::now());
    HandleSignalNotes();
    CheckTimeLimits();
    return wake;
}

bool Session::AwaitInput(std::optional<Clock::duration> timeout)
{
    const int input = keys_.HasRoom() ? connection_->InputDescriptor() : -1;
    if (Wait({.input = input, .output = -1, .timeout = timeout}) == Wake::Input)
        TakeInput();
    return keys_.HasQueued();
}

// The plain display's pause waits as the prompts do. With no key queued it
// waits at the wait point for input, a signal or a time limit; a queued key
// is taken by polls at their pace, so a key held back costs the polls' time
// at the wait point, not a spin. What a key means, a NUL's too, is the
// pause's to judge.
uint8_t Session::WaitForKey()
{
    FlushOutput();
    for (;;) {
        if (keys_.HasQueued()) {
            if (const std::optional<uint8_t> key = PollAtPace())
                return *key;
        } else if (keys_.Exhausted()) {
            Leave(ExitNormal);
        } else {
            AwaitInput(std::nullopt);
        }
    }
}

void Session::AwaitNegotiation()
{
    SendProtocolBytes();
    const auto end = Clock::now() + NegotiationWait;
    // The answers come behind what the client sent before them: once the
    // queue is full, or the input has ended, none can be read before the
    // first page.
    while (!connection_->NegotiationSettled() && keys_.HasRoom()) {
        const auto now = Clock::now();
        if (now >= end)
            break;
        AwaitInput(end - now);
    }
}

bool Session::AwaitFileData(int descriptor)
{
    // What the caller has been sent so far is shown while the file's writer pauses.
    if (!finishing_)
        FlushOutput();
    for (;;) {
        HandleSignalNotes();
        if (finishing_ && StopSignal() != 0)
            return false;
        if (Wait({.input = descriptor, .output = -1, .timeout = std::nullopt}) == Wake::Input)
            return true;
    }
}

void Session::TakeInput()
{
    if (keys_.ReadAvailable())
        deadlines_.KeysCameAt(Clock::now());
    SendProtocolBytes();
    if (connection_->TakeRowsChange())
        FollowWindowSize();
}

std::optional<Clock::time_point> Session::NearestDeadline() const
{
    return deadlines_.Nearest();
}

void Session::CheckTimeLimits()
{
    if (finishing_)
        return;
    switch (deadlines_.PassedAt(Clock::now())) {
    case Deadlines::Passed::None:
        return;
    case Deadlines::Passed::TimeLeft:
        EndForTimeLimit("Your time is up. Goodbye!", "the caller's time ran out");
    case Deadlines::Passed::Idle: {
        const std::string seconds = std::to_string(deadlines_.IdleTimeout().count());
        EndForTimeLimit("No key for " + seconds + " seconds: the session ends. Goodbye!",
                        "no key from the caller for " + seconds + " seconds");
    }
    }
}

void Session::EndForTimeLimit(std::string callerLine, std::string reason)
{
    closingLine_ = std::move(callerLine);
    notes_.push_back("session ended: " + std::move(reason));
    Leave(ExitNormal);
}

} // namespace colourpager
