// The session's waits: the key polls at their pace, the caller's input, a
// file that pauses, and the time limits that end a door's session.
#include "runner/session/Session.h"

#include <algorithm>
#include <cstring>

#include "runner/pace/TimeLimitWords.h"
#include "runner/signals/Signals.h"

namespace colourpager {

namespace {

// A telnet client that answers at all answers within this.
constexpr std::chrono::seconds NegotiationWait{1};

} // namespace

[[gnu::hot]] int16_t Session::PollKeyFully()
{
    pace_.CountQuietPollsMade();
    pages_.PromptPolls();
    promptShowing_ = true;
    DisplayChanged();
    HandleSignalNotes();
    if (typeAheadToDrop_)
        DropTypeAhead();
    if (end_)
        return AnswersEveryPrompt;
    pace_.CountOutputUpTo(output_.ModuleOutputMark());
    const std::optional<uint8_t> key = PollAtPace();
    if (!key && keys_.Exhausted())
        EndSession(SessionEnd::HungUp());
    if (end_)
        return AnswersEveryPrompt;
    pages_.KeyTaken(key.value_or(0));
    // The poll after a key is made in full, so the page count sees a key
    // the prompt ignores; so is the one after a signal's note.
    pace_.LetQuietPollsFollow(!key && !SignalNoted());
    return key.value_or(0);
}

[[gnu::hot]] std::optional<uint8_t> Session::PollAtPace()
{
    pace_.Poll(*this);
    HandleSignalNotes();
    return keys_.Poll();
}

[[gnu::hot]] void Session::FlushBeforeWait()
{
    FlushOutput();
}

[[gnu::hot]] bool Session::WaitForKeys(Clock::duration timeout, bool watchInput)
{
    if (end_)
        return false;
    TakeInputAfter(Wait({.input = watchInput ? connection_->InputDescriptor() : -1,
                         .output = -1,
                         .timeout = UntilHeldKeysDue(timeout)}));
    keys_.ReleaseHeldWhenDue();
    return !end_;
}

[[gnu::hot]] Wake Session::Wait(WaitRequest request)
{
    // Whatever a wait brings, the poll after it looks for itself.
    pace_.EndQuietPolls();
    if (const auto deadline = NearestDeadline()) {
        const auto left = std::max(*deadline - waits_.Now(), Clock::duration::zero());
        if (!request.timeout || *request.timeout > left)
            request.timeout = left;
    }
    const Wake wake = waits_.Wait(request);
    if (wake == Wake::Failed && !end_) {
        // Nothing can be waited for: the session could only spin.
        const std::string problem = std::string{"waiting: "} + std::strerror(errno);
        notices_.Problem(problem);
        EndSession(SessionEnd::Failure(problem, ExitFileProblem, true));
    }
    HandleSignalNotes();
    CheckTimeLimits();
    return wake;
}

Wake Session::LentPlace::Wait(const WaitRequest& request)
{
    if (!session_.end_)
        return session_.Wait(request);
    const Wake wake = session_.waits_.Wait(request);
    session_.HandleSignalNotes();
    return wake;
}

bool Session::AwaitInput(std::optional<Clock::duration> timeout)
{
    const int input = keys_.HasRoom() ? connection_->InputDescriptor() : -1;
    TakeInputAfter(Wait({.input = input, .output = -1, .timeout = UntilHeldKeysDue(timeout)}));
    keys_.ReleaseHeldWhenDue();
    return keys_.HasQueued();
}

// Bytes held back as the beginning of a position report go on as keys once
// nothing completes them for a moment (a lone ESC the caller typed): a wait
// for keys ends by then.
[[gnu::hot]] std::optional<Clock::duration> Session::UntilHeldKeysDue(std::optional<Clock::duration> timeout) const
{
    const auto due = keys_.HeldUntil();
    if (!due)
        return timeout;
    const auto left = std::max(*due - waits_.Now(), Clock::duration::zero());
    return timeout ? std::min(*timeout, left) : left;
}

// The plain display's pause waits as the prompts do. With no key queued it
// waits at the wait point for input, a signal or a time limit; a queued key
// is taken by polls at their pace, so a key held back costs the polls' time
// at the wait point, not a spin. What a key means, a NUL's too, is the
// pause's to judge.
uint8_t Session::WaitForKey()
{
    // The pause's polls come after the prompt's, counted or not.
    pace_.CountQuietPollsMade();
    // What came before the first pause is shown was typed for the BBS; what
    // comes once it is shown answers it.
    if (typeAheadToDrop_)
        DropTypeAhead();
    FlushOutput();
    for (;;) {
        // A session that has ended stops the display at its pause.
        if (end_)
            return 'n';
        if (keys_.HasQueued()) {
            if (const std::optional<uint8_t> key = PollAtPace())
                return *key;
        } else if (keys_.Exhausted()) {
            EndSession(SessionEnd::HungUp());
        } else {
            AwaitInput(std::nullopt);
        }
    }
}

void Session::DropTypeAhead()
{
    typeAheadToDrop_ = false;
    keys_.DropQueued();
    // A look at the input, without waiting, for what has come and not been
    // read yet.
    TakeInputAfter(Wait({.input = keys_.HasRoom() ? connection_->InputDescriptor() : -1,
                         .output = -1,
                         .timeout = Clock::duration::zero()}));
    keys_.DropQueued();
}

// The telnet offers and the terminal's questions go out together, so a
// client that answers both costs the first page one round trip.
void Session::AwaitNegotiation()
{
    // A caller whose time ran out before the first page is asked nothing.
    if (end_)
        return;
    SendProtocolBytes();
    AskTerminal();
    const auto end = waits_.Now() + NegotiationWait;
    probe_.AwaitAnswersUntil(end);
    // The caller's idle time starts with the first page: while the client is
    // asked, and the caller may not even see anything yet, it cannot end.
    deadlines_.IdleFromNoEarlierThan(end);
    // The answers come behind what the client sent before them: once the
    // queue is full, or the input has ended, none can be read before the
    // first page.
    while (!(connection_->NegotiationSettled() && probe_.Decided()) && keys_.HasRoom() && !end_) {
        const auto now = waits_.Now();
        if (now >= end)
            break;
        AwaitInput(end - now);
    }
    SettleAnswers();
    deadlines_.IdleFrom(waits_.Now());
}

bool Session::AwaitFileData(int descriptor)
{
    // What the caller has been sent so far is shown while the file's writer pauses.
    if (!end_)
        FlushOutput();
    for (;;) {
        HandleSignalNotes();
        if (end_ && StopSignal() != 0)
            return false;
        if (Wait({.input = descriptor, .output = -1, .timeout = std::nullopt}) == Wake::Input)
            return true;
    }
}

[[gnu::hot]] void Session::TakeInputAfter(Wake wake)
{
    if (wake == Wake::Input || inputReadAside_)
        TakeInput();
}

void Session::TakeInput()
{
    inputReadAside_ = false;
    if (const auto came = keys_.ReadAvailable())
        deadlines_.KeysCameAt(*came);
    if (auto notice = connection_->TakeNotice())
        notices_.Note(std::move(*notice));
    SendProtocolBytes();
    if (connection_->TakeRowsChange())
        FollowWindowSize();
}

[[gnu::hot]] std::optional<Clock::time_point> Session::NearestDeadline() const
{
    return deadlines_.Nearest();
}

[[gnu::hot]] void Session::CheckTimeLimits()
{
    if (end_)
        return;
    Deadlines::Passed passed = deadlines_.PassedAt(waits_.Now());
    // Bytes that came while the input was not watched (keys queued, a wait
    // for room on the output or for a file's data) wait unread, and only a
    // read tells keys from a client's keepalives: they are read before the
    // caller is taken for idle. What else the read brought (a protocol
    // answer owed, a window size) is seen to at the next wait for keys;
    // here the output may be in mid-flush.
    if (passed == Deadlines::Passed::Idle && keys_.HasRoom()) {
        inputReadAside_ = true;
        if (const auto came = keys_.ReadAvailable()) {
            deadlines_.KeysCameAt(*came);
            passed = deadlines_.PassedAt(waits_.Now());
        }
    }
    if (passed == Deadlines::Passed::None)
        return;
    TimeLimitWords words = WordsFor(passed, deadlines_.IdleTimeout());
    notices_.Note(std::move(words.toSysop));
    EndSession(SessionEnd::TimeLimit(passed, std::move(words.toCaller)));
}

} // namespace colourpager
