// The key queue: keys handed out one per poll (a NUL as any other), held
// back by the key delay, the input watched only while a read could take
// something, and the idle clock told when keys came, not when they are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "runner/input/KeyInput.h"
#include "tests/runner/ScriptedInput.h"

namespace {

using colourpager::KeyInput;
using testinput::ScriptedInput;

// Takes every key queued (the queue holds none back); how many.
size_t TakeAll(KeyInput& keys)
{
    size_t taken = 0;
    for (; keys.HasQueued(); ++taken)
        keys.Poll();
    return taken;
}

TEST(KeyInput, ANulIsAKeyAndAnEmptyQueueIsNone)
{
    ScriptedInput input;
    KeyInput keys(input, 0);
    EXPECT_EQ(keys.Poll(), std::nullopt);
    input.Arrive(1, '\0');
    input.Arrive(1, 'y');
    ASSERT_TRUE(keys.ReadAvailable());
    EXPECT_EQ(keys.Poll(), std::optional<uint8_t>{0});
    EXPECT_EQ(keys.Poll(), std::optional<uint8_t>{'y'});
    EXPECT_EQ(keys.Poll(), std::nullopt);
    EXPECT_FALSE(keys.HasQueued());
}

class KeyDelay : public testing::TestWithParam<uint32_t> {};

// Each key waits for that many polls in a row that found none, the polls
// that hold it back included.
TEST_P(KeyDelay, HoldsEachKeyForItsPolls)
{
    const uint32_t delay = GetParam();
    ScriptedInput input;
    KeyInput keys(input, delay);
    input.Arrive(1, 'a');
    input.Arrive(1, 'b');
    ASSERT_TRUE(keys.ReadAvailable());
    for (const char expected : {'a', 'b'}) {
        SCOPED_TRACE(std::string{"key "} + expected);
        for (uint32_t poll = 0; poll < delay; ++poll)
            ASSERT_EQ(keys.Poll(), std::nullopt) << "poll " << poll;
        EXPECT_EQ(keys.Poll(), std::optional<uint8_t>{static_cast<uint8_t>(expected)});
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, KeyDelay, testing::Values(0u, 1u, 3u, 1000u),
                         [](const testing::TestParamInfo<uint32_t>& param) {
                             return "Polls" + std::to_string(param.param);
                         });

TEST(KeyInput, KeysReadBeforeTheEndAreStillTaken)
{
    ScriptedInput input;
    KeyInput keys(input, 5);
    input.Arrive(1, 'y');
    input.End();
    ASSERT_TRUE(keys.ReadAvailable());
    // The queue has room: the next read finds the end.
    EXPECT_FALSE(keys.ReadAvailable());
    EXPECT_FALSE(keys.HasRoom()) << "an ended input is watched no more";
    EXPECT_FALSE(keys.MoreWaiting());
    EXPECT_FALSE(keys.Exhausted()) << "the key read before the end went with it";
    // Still held back for its polls, as a script's keys are.
    for (int poll = 0; poll < 5; ++poll)
        EXPECT_EQ(keys.Poll(), std::nullopt) << "poll " << poll;
    EXPECT_EQ(keys.Poll(), std::optional<uint8_t>{'y'});
    EXPECT_TRUE(keys.Exhausted());
}

// Whether the input is watched: the prompts' waits only with nothing queued;
// other waits while a read could take something, never once it has ended or
// the queue has no room after its last key (the input would wake every wait
// with nothing read).
TEST(KeyInput, TheInputIsWatchedOnlyWhileAReadCanTakeSomething)
{
    ScriptedInput input;
    KeyInput keys(input, 0);
    EXPECT_TRUE(keys.WantsInput());
    EXPECT_TRUE(keys.HasRoom());

    input.Arrive(10);
    keys.ReadAvailable();
    EXPECT_FALSE(keys.WantsInput());
    EXPECT_TRUE(keys.HasRoom());

    input.Arrive(2 * KeyInput::QueueCapacity);
    keys.ReadAvailable();
    EXPECT_FALSE(keys.HasRoom()) << "full";
    keys.Poll();
    EXPECT_FALSE(keys.HasRoom()) << "the room is before the first key, not after the last";
    const int reads = input.Reads();
    EXPECT_FALSE(keys.ReadAvailable());
    EXPECT_EQ(input.Reads(), reads) << "read without room";

    EXPECT_EQ(TakeAll(keys), KeyInput::QueueCapacity - 1);
    EXPECT_TRUE(keys.WantsInput());
    EXPECT_TRUE(keys.HasRoom());
    input.End();
    for (int read = 0; read < 4 && !keys.Exhausted(); ++read) {
        keys.ReadAvailable();
        TakeAll(keys);
    }
    EXPECT_FALSE(keys.WantsInput());
    EXPECT_FALSE(keys.HasRoom());
    EXPECT_TRUE(keys.Exhausted());
}

// One step of the caller's input and the queue, a second after the one
// before it on the queue's clock; what a look says (more has come), and what
// a read says of when the newest keys it took had come (the idle clock
// restarts then): the number of the step, or none for no keys.
struct Step {
    enum Kind { Arrive, ArriveProtocol, Read, Look, TakeAll } kind;
    size_t count = 0;             // bytes that arrive
    bool more = false;            // what a look says
    std::optional<int> came = {}; // what a read says
};

struct ArrivalCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const ArrivalCase& value, std::ostream* out)
{
    *out << value.name;
}

class Arrivals : public testing::TestWithParam<ArrivalCase> {};

TEST_P(Arrivals, KeysCountFromWhenTheyCameNotWhenTheyAreRead)
{
    using colourpager::Clock;
    ScriptedInput input;
    Clock::time_point now{};
    KeyInput keys(input, 0, nullptr, [&now] { return now; });
    const auto stepAt = [](Clock::time_point moment) {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count());
    };
    int number = 0;
    for (const Step& step : GetParam().steps) {
        now = Clock::time_point{std::chrono::seconds{++number}};
        SCOPED_TRACE("step " + std::to_string(number));
        switch (step.kind) {
        case Step::Arrive:
            input.Arrive(step.count);
            break;
        case Step::ArriveProtocol:
            input.ArriveProtocol(step.count);
            break;
        case Step::Read: {
            const auto came = keys.ReadAvailable();
            EXPECT_EQ(came ? std::optional<int>{stepAt(*came)} : std::nullopt, step.came);
            break;
        }
        case Step::Look:
            EXPECT_EQ(keys.MoreWaiting(), step.more);
            break;
        case Step::TakeAll:
            TakeAll(keys);
            break;
        }
    }
}

constexpr size_t Full = KeyInput::QueueCapacity;

INSTANTIATE_TEST_SUITE_P(
    Cases, Arrivals,
    testing::Values(
        ArrivalCase{"AKeyRead", {{Step::Arrive, 1}, {Step::Read, 0, false, 2}, {Step::Look, 0, false}}},
        // A burst of two and a half queues: every read of it tells the
        // moment the first read saw it all; the rest, read as the queue
        // empties, came long before.
        ArrivalCase{"ABurstCountsOnceAsItCame",
                    {{Step::Arrive, 2 * Full + Full / 2},
                     {Step::Read, 0, false, 2},
                     {Step::Look, 0, false},
                     {Step::TakeAll},
                     {Step::Read, 0, false, 2},
                     {Step::TakeAll},
                     {Step::Read, 0, false, 2},
                     {Step::TakeAll},
                     {Step::Read, 0, false}}},
        // Keys that come while the queue is full are seen waiting, once,
        // and count from that look when they are read.
        ArrivalCase{"KeysComingBehindAFullQueueCountFromTheLook",
                    {{Step::Arrive, Full},
                     {Step::Read, 0, false, 2},
                     {Step::Look, 0, false},
                     {Step::Arrive, 7},
                     {Step::Look, 0, true},
                     {Step::Look, 0, false},
                     {Step::TakeAll},
                     {Step::Read, 0, false, 5}}},
        // Keys that come after the last look are new when a read takes them
        // with older ones.
        ArrivalCase{"KeysComingAfterTheLastLookAreNewWhenRead",
                    {{Step::Arrive, Full + 10},
                     {Step::Read, 0, false, 2},
                     {Step::TakeAll},
                     {Step::Arrive, 5},
                     {Step::Read, 0, false, 5}}},
        // A key that comes just after a read, behind what still waits.
        ArrivalCase{"AKeyBehindTheBacklogIsSeenWaiting",
                    {{Step::Arrive, Full + 10},
                     {Step::Read, 0, false, 2},
                     {Step::TakeAll},
                     {Step::Arrive, 1},
                     {Step::Look, 0, true},
                     {Step::Read, 0, false, 5}}},
        // A telnet command alone is no key.
        ArrivalCase{"ProtocolBytesAloneAreNoKeys",
                    {{Step::ArriveProtocol, 3}, {Step::Read, 0, false}, {Step::Arrive, 1}, {Step::Read, 0, false, 4}}},
        // Keepalives seen waiting behind a full queue are more bytes, but
        // no keys once read.
        ArrivalCase{"KeepalivesSeenWaitingAreNoKeys",
                    {{Step::Arrive, Full},
                     {Step::Read, 0, false, 2},
                     {Step::ArriveProtocol, 2},
                     {Step::Look, 0, true},
                     {Step::ArriveProtocol, 2},
                     {Step::Look, 0, true},
                     {Step::TakeAll},
                     {Step::Read, 0, false}}}),
    [](const testing::TestParamInfo<ArrivalCase>& param) { return std::string{param.param.name}; });

} // namespace
