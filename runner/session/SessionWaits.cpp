// The session's waits: the key polls at their pace, the caller's input, a
// file that pauses, and the time limits that end a door's session.
#include "runner/session/Session.h"

#include <algorithm>
#include <cstring>

#include "runner/signals/Signals.h"

namespace colourpager {

namespace {

// A telnet client that answers at all answers within this.
constexpr std::chrono::seconds NegotiationWait{1};

} // namespace

int16_t Session::PollKey()
{
    HandleSignalNotes();
    pace_.CountOutput(output_.ModuleBytesSent() != bytesSentAtLastPoll_);
    bytesSentAtLastPoll_ = output_.ModuleBytesSent();
    const std::optional<uint8_t> key = PollAtPace();
    if (!key && keys_.Exhausted()) {
        inputEnded_ = true;
        Leave(ExitNormal);
    }
    if (key && *key != 0)
        lastKeyTaken_ = *key;
    return key.value_or(0);
}

std::optional<uint8_t> Session::PollAtPace()
{
    pace_.Poll(*this);
    HandleSignalNotes();
    return keys_.Poll();
}

void Session::FlushBeforeWait()
{
    FlushOutput();
}

void Session::WaitForKeys(Clock::duration timeout, bool watchInput)
{
    if (Wait({.input = watchInput ? connection_->InputDescriptor() : -1,
              .output = -1,
              .timeout = UntilHeldKeysDue(timeout)}) == Wake::Input)
        TakeInput();
    keys_.ReleaseHeldWhenDue();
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
    if (Wait({.input = input, .output = -1, .timeout = UntilHeldKeysDue(timeout)}) == Wake::Input)
        TakeInput();
    keys_.ReleaseHeldWhenDue();
    return keys_.HasQueued();
}

// Bytes held back as the beginning of a position report go on as keys once
// nothing completes them for a moment (a lone ESC the caller typed): a wait
// for keys ends by then.
std::optional<Clock::duration> Session::UntilHeldKeysDue(std::optional<Clock::duration> timeout) const
{
    const auto due = keys_.HeldUntil();
    if (!due)
        return timeout;
    const auto left = std::max(*due - Clock::now(), Clock::duration::zero());
    return timeout ? std::min(*timeout, left) : left;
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
            inputEnded_ = true;
            Leave(ExitNormal);
        } else {
            AwaitInput(std::nullopt);
        }
    }
}

// The telnet offers and the terminal's questions go out together, so a
// client that answers both costs the first page one round trip.
void Session::AwaitNegotiation()
{
    SendProtocolBytes();
    AskTerminal();
    const auto end = Clock::now() + NegotiationWait;
    probe_.AwaitAnswersUntil(end);
    // The caller's idle time starts with the first page: while the client is
    // asked, and the caller may not even see anything yet, it cannot end.
    deadlines_.IdleFromNoEarlierThan(end);
    // The answers come behind what the client sent before them: once the
    // queue is full, or the input has ended, none can be read before the
    // first page.
    while (!(connection_->NegotiationSettled() && probe_.Decided()) && keys_.HasRoom()) {
        const auto now = Clock::now();
        if (now >= end)
            break;
        AwaitInput(end - now);
    }
    SettleAnswers();
    deadlines_.IdleFrom(Clock::now());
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
    if (auto notice = connection_->TakeNotice())
        notes_.push_back(std::move(*notice));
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
        timeLimitEnded_ = Ending::TimeUp;
        EndForTimeLimit("Your time is up. Goodbye!", "the caller's time ran out");
    case Deadlines::Passed::Idle: {
        timeLimitEnded_ = Ending::Idle;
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
