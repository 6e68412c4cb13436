// The pace of the key polls on a clock of the test's own: the polls' time
// is paid in slices, a waiting prompt sleeps through to its next frame in one
// wait, a key that comes ends a wait at once, and keys queued are answered at
// the polls' pace. Nothing here waits for real time.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runner/input/KeyInput.h"
#include "runner/pace/KeyPace.h"
#include "tests/runner/ScriptedInput.h"

namespace {

using colourpager::Clock;
using colourpager::KeyInput;
using colourpager::KeyPace;
using namespace std::chrono_literals;
using testinput::ScriptedInput;

constexpr auto PerPoll = 200us;
constexpr auto Slice = 4ms;

// The session as the pace sees it, on a fake clock: a wait lasts its whole
// time unless it watches the input and a key is due to come within it, which
// then ends it at the key's moment.
class FakeSession final : public colourpager::PaceWaits {
public:
    FakeSession(ScriptedInput& input, KeyInput& keys) : input_(input), keys_(keys) {}

    // A key that comes this long after the clock's start.
    void KeyComesAt(Clock::duration moment) { arrivals_.push_back(Start + moment); }

    Clock::time_point Now() override { return now_; }
    void FlushBeforeWait() override { ++flushes; }
    bool WaitForKeys(Clock::duration timeout, bool watchInput) override
    {
        ++waits;
        // An ended session waits for nothing, so its clock stands still.
        if (ended)
            return false;
        if (watchInput)
            ++watchedWaits;
        const auto end = now_ + timeout;
        for (auto arrival = arrivals_.begin(); arrival != arrivals_.end(); ++arrival) {
            if (*arrival > end)
                continue;
            input_.Arrive(1, 'y');
            const auto at = std::max(*arrival, now_);
            arrivals_.erase(arrival);
            if (watchInput) {
                now_ = at;
                keys_.ReadAvailable();
                return true;
            }
            break;
        }
        now_ = end;
        return true;
    }

    Clock::duration Elapsed() const { return now_ - Start; }

    int waits = 0;
    int watchedWaits = 0;
    bool ended = false; // the session has ended: waits say so
    int flushes = 0;

private:
    static constexpr Clock::time_point Start = Clock::time_point{} + 1h;
    ScriptedInput& input_;
    KeyInput& keys_;
    Clock::time_point now_ = Start;
    std::vector<Clock::time_point> arrivals_;
};

struct Pacing {
    ScriptedInput input;
    KeyInput keys{input, 0};
    KeyPace pace{PerPoll, Slice, keys};
    FakeSession session{input, keys};

    // One of the module's polls, and whether it sent a frame just before.
    std::optional<uint8_t> Poll(bool sentFrame = false)
    {
        pace.CountOutput(sentFrame);
        pace.Poll(session);
        return keys.Poll();
    }
};

TEST(KeyPace, ThePollsTimeIsPaidInSlices)
{
    Pacing pacing;
    for (int poll = 0; poll < 1000; ++poll)
        pacing.Poll();
    // 1000 polls of 200 us: 200 ms, in waits of one slice each.
    EXPECT_EQ(pacing.session.Elapsed(), 200ms);
    EXPECT_EQ(pacing.session.waits, 50);
    EXPECT_EQ(pacing.session.flushes, 50);
}

TEST(KeyPace, AWaitingPromptSleepsOncePerFrame)
{
    Pacing pacing;
    // A prompt draws a frame every 501 polls, as the More prompt at SPEED 5.
    constexpr int FramePolls = 501;
    constexpr int Frames = 20;
    int waitsInTheLastTen = 0;
    for (int frame = 0; frame < Frames; ++frame) {
        const int waitsBefore = pacing.session.waits;
        for (int poll = 0; poll < FramePolls; ++poll)
            pacing.Poll(poll == 0);
        if (frame >= Frames - 10)
            waitsInTheLastTen += pacing.session.waits - waitsBefore;
    }
    // Once the rhythm is known, about one wait a frame, not one a slice (25).
    EXPECT_LE(waitsInTheLastTen, 20);
    // And the frames keep their pace: 501 polls of 200 us each, within a slice.
    const auto expected = Frames * FramePolls * PerPoll;
    EXPECT_LE(pacing.session.Elapsed(), expected + Slice);
    EXPECT_GE(pacing.session.Elapsed(), expected - Slice);
}

// A session that ends in the middle of a prompt's wait (a time limit, a
// stop signal) takes no more time there: the wait it is in ends, and each
// later one at once, instead of spinning through the rest of the time owed.
TEST(KeyPace, AWaitThatFindsTheSessionEndedEndsThere)
{
    Pacing pacing;
    constexpr int FramePolls = 501;
    for (int frame = 0; frame < 10; ++frame)
        for (int poll = 0; poll < FramePolls; ++poll)
            pacing.Poll(poll == 0);
    pacing.session.ended = true;
    const int waitsBefore = pacing.session.waits;
    const auto elapsedBefore = pacing.session.Elapsed();
    for (int poll = 0; poll < FramePolls; ++poll)
        pacing.Poll(poll == 0);
    EXPECT_EQ(pacing.session.Elapsed(), elapsedBefore);
    EXPECT_LE(pacing.session.waits - waitsBefore, FramePolls);
}

TEST(KeyPace, AKeyThatComesEndsTheWaitAtOnce)
{
    Pacing pacing;
    constexpr int FramePolls = 501;
    for (int frame = 0; frame < 4; ++frame)
        for (int poll = 0; poll < FramePolls; ++poll)
            pacing.Poll(poll == 0);
    // The prompt now sleeps towards its next frame, 100 ms away; a key comes 10 ms in.
    const auto keyAt = pacing.session.Elapsed() + 10ms;
    pacing.session.KeyComesAt(keyAt);
    std::optional<uint8_t> key;
    int polls = 0;
    while (!key && polls < 10 * FramePolls) {
        key = pacing.Poll(polls == 0);
        ++polls;
    }
    ASSERT_EQ(key, 'y');
    // Answered within a slice of its coming, not at the frame.
    EXPECT_LE(pacing.session.Elapsed(), keyAt + Slice);
}

TEST(KeyPace, KeysQueuedAreAnsweredAtThePollsPace)
{
    Pacing pacing;
    pacing.input.Arrive(3, 'x');
    pacing.keys.ReadAvailable();
    int polls = 0;
    for (int taken = 0; taken < 3; ++polls)
        if (pacing.Poll())
            ++taken;
    EXPECT_EQ(polls, 3);
    // With keys queued the waits do not watch the input (nothing could be read
    // into the queue ahead of them) and run their whole course.
    for (int poll = 0; poll < 100; ++poll) {
        pacing.input.Arrive(1, 'z');
        pacing.keys.ReadAvailable();
        pacing.Poll();
    }
    EXPECT_EQ(pacing.session.watchedWaits, 0);
    EXPECT_EQ(pacing.session.Elapsed(), 103 * PerPoll - (103 * PerPoll) % Slice);
}

// The first poll looks, and one in every PollsPerLookWithoutPace after it.
TEST(KeyPace, WithoutAPaceOnePollInManyLooksWithoutWaiting)
{
    ScriptedInput input;
    KeyInput keys{input, 0};
    KeyPace pace{Clock::duration::zero(), Slice, keys};
    FakeSession session{input, keys};
    constexpr int Looks = 10;
    for (uint32_t poll = 0; poll < Looks * KeyPace::PollsPerLookWithoutPace; ++poll)
        pace.Poll(session);
    EXPECT_EQ(session.waits, Looks);
    EXPECT_EQ(session.watchedWaits, Looks);
    EXPECT_EQ(session.flushes, Looks);
    EXPECT_EQ(session.Elapsed(), Clock::duration::zero());
    pace.Poll(session);
    EXPECT_EQ(session.waits, Looks + 1);
}

// The polls a session counts later, together, must come out as if each had
// been made: the same waits, of the same lengths, at the same polls, with a
// pace and without, through a prompt's frames and a key that ends it.
class QuietPolls : public testing::TestWithParam<Clock::duration> {
protected:
    // One pace with its input and its session, the same in both runs.
    struct Run {
        ScriptedInput input;
        KeyInput keys{input, 0};
        KeyPace pace;
        FakeSession session{input, keys};
        explicit Run(Clock::duration perPoll) : pace(perPoll, Slice, keys) {}
    };

    static constexpr int FramePolls = 501;
    static constexpr int Polls = 30 * FramePolls;
    // A key that waits for the next wait to find it, however far the clock.
    static constexpr int KeyBeforePoll = 15 * FramePolls + 77;

    // Every poll made in full on one run and, poll by poll beside it, as
    // pollTogether makes it on the other (a frame drawn before the polls
    // that are frame); whether each poll found a key. The two must wait
    // alike and find the key at the same poll.
    void ExpectTheSameAsOneByOne(const std::function<bool(Run& together, bool frame)>& pollTogether)
    {
        Run oneByOne(GetParam());
        Run together(GetParam());
        std::vector<int> waitsOneByOne;
        std::vector<int> waitsTogether;
        int keyAtOneByOne = -1;
        int keyAtTogether = -1;
        for (int poll = 0; poll < Polls; ++poll) {
            const bool frame = poll % FramePolls == 0;
            if (poll == KeyBeforePoll) {
                oneByOne.session.KeyComesAt(0ms);
                together.session.KeyComesAt(0ms);
            }
            oneByOne.pace.CountOutput(frame);
            oneByOne.pace.Poll(oneByOne.session);
            if (oneByOne.keys.Poll() && keyAtOneByOne < 0)
                keyAtOneByOne = poll;
            waitsOneByOne.push_back(oneByOne.session.waits);

            if (pollTogether(together, frame) && keyAtTogether < 0)
                keyAtTogether = poll;
            waitsTogether.push_back(together.session.waits);
        }
        EXPECT_EQ(waitsTogether, waitsOneByOne);
        EXPECT_EQ(together.session.Elapsed(), oneByOne.session.Elapsed());
        EXPECT_EQ(keyAtTogether, keyAtOneByOne);
        EXPECT_GE(keyAtOneByOne, KeyBeforePoll);
    }
};

TEST_P(QuietPolls, CountedTogetherPaceAsCountedOneByOne)
{
    uint32_t quietLeft = 0;
    uint32_t quietMade = 0;
    ExpectTheSameAsOneByOne([&](Run& together, bool frame) {
        // As a host that keeps the count itself: a poll after no output,
        // within the run of quiet ones allowed, is only counted.
        if (quietLeft != 0 && !frame) {
            --quietLeft;
            ++quietMade;
            return false;
        }
        together.pace.CountQuietPolls(quietMade);
        together.keys.CountEmptyPolls(quietMade);
        quietMade = 0;
        together.pace.CountOutput(frame);
        together.pace.Poll(together.session);
        const bool key = together.keys.Poll().has_value();
        quietLeft = key || together.keys.HasQueued() ? 0 : together.pace.PollsBeforeWaitPoint();
        return key;
    });
}

// The same, with the pace keeping the count itself, as the session's polls
// use it: a poll that follows output is made in full whatever the count
// allowed, and the frames' bytes are all the pace is told of them.
TEST_P(QuietPolls, KeptByThePaceAsCountedOneByOne)
{
    int fullPolls = 0;
    uint64_t bytesSent = 0;
    ExpectTheSameAsOneByOne([&](Run& together, bool frame) {
        // The module draws its frame, then polls.
        if (frame)
            bytesSent += 40;
        if (together.pace.TakeQuietPoll(bytesSent))
            return false;
        ++fullPolls;
        together.pace.CountQuietPollsMade();
        together.pace.CountOutputUpTo(bytesSent);
        together.pace.Poll(together.session);
        const bool key = together.keys.Poll().has_value();
        together.pace.LetQuietPollsFollow(!key);
        return key;
    });
    // Most polls were only counted.
    EXPECT_LT(fullPolls, Polls / 10);
}

INSTANTIATE_TEST_SUITE_P(PaceAndNone, QuietPolls, testing::Values(PerPoll, Clock::duration::zero()));

} // namespace
