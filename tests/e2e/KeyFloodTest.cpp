// A More prompt keeps its pace under a flood: a burst of ignored keys, keys
// that never stop coming, a storm of window-size signals. Input ends a wait
// early so a key is answered at once; a flood must not turn that into frames
// drawn faster (or starved) than the pace says, nor into a wait that spins,
// and the prompt must still answer a real key after it.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/e2e/Child.h"
#include "tests/e2e/ScreenChecks.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// SPEED 1 draws a frame every 101 polls; at 100 us a poll that is about 99
// frames a second.
constexpr int PollMicroseconds = 100;
constexpr double NominalFramesPerSecond = 1e6 / (PollMicroseconds * 101.0);

// Long enough that the rate is an average over many frames and many waits,
// not one gap that a busy machine stretched.
constexpr auto Window = 2s;

// Every drawing of the More prompt on the 25-row window begins here.
const std::string FrameStart = "\033[25;33H";

// The time the process has run on a processor so far, by the scheduler's count.
std::chrono::nanoseconds ProcessorTimeOf(pid_t pid)
{
    std::ifstream record("/proc/" + std::to_string(pid) + "/schedstat");
    long long nanoseconds = 0;
    record >> nanoseconds;
    return std::chrono::nanoseconds{nanoseconds};
}

// Counts the drawings in the child's output as it arrives; a marker split
// between two reads is counted once it is whole.
class FrameCounter {
public:
    explicit FrameCounter(const PtyChild& child) : child_(child), from_(child.Output().size()) {}

    void Count()
    {
        const std::string& output = child_.Output();
        for (size_t at = output.find(FrameStart, from_); at != std::string::npos; at = output.find(FrameStart, from_)) {
            ++frames_;
            from_ = at + FrameStart.size();
        }
        // Only the tail may still be the start of a marker.
        if (output.size() >= FrameStart.size())
            from_ = std::max(from_, output.size() - FrameStart.size() + 1);
    }

    int Frames() const { return frames_; }

private:
    const PtyChild& child_;
    size_t from_;
    int frames_ = 0;
};

// Keys that the More prompt ignores, typed as fast as the terminal takes them.
class KeyTyper {
public:
    explicit KeyTyper(size_t total) : left_(total) {}

    // Types at most the keys given (a block by default), as many as the
    // terminal takes now; how many it took.
    size_t TypeMore(PtyChild& child, size_t most = SIZE_MAX)
    {
        if (left_ == 0)
            return 0;
        const size_t offered = std::min({left_, Block.size(), most});
        const size_t taken = child.TypeWithoutWaiting(std::string_view{Block}.substr(0, offered));
        left_ -= taken;
        typed_ += taken;
        if (taken < offered)
            ++timesFull_;
        return taken;
    }

    bool Done() const { return left_ == 0; }
    size_t Typed() const { return typed_; }
    // How often the terminal had no room for all that was offered.
    int TimesFull() const { return timesFull_; }

private:
    static inline const std::string Block = std::string(4096, 'x');
    size_t left_;
    size_t typed_ = 0;
    int timesFull_ = 0;
};

struct FloodCase {
    const char* name;
    size_t keys;         // ignored keys to type in all
    size_t keysPerStep;  // at most this many at each step, about every millisecond
    bool fillsTerminal;  // the keys come faster than they are taken
    bool keysAllThrough; // they keep coming to the end of the window
    bool windowSignals;  // a SIGWINCH at each step
};

void PrintTo(const FloodCase& value, std::ostream* out)
{
    *out << value.name;
}

class KeyFlood : public testing::TestWithParam<FloodCase> {};

TEST_P(KeyFlood, ThePromptKeepsItsPaceAndStillAnswers)
{
    const FloodCase& flood = GetParam();
    TempFile text(NumberedLines(60));
    PtyChild child({"--charset", "cp437", "--poll-us", std::to_string(PollMicroseconds), text.Path(), "1"},
                   Feed::Cp437);
    ASSERT_TRUE(child.WaitFor(ShowsMore)) << child.Screen().Text();

    KeyTyper typer(flood.keys);
    FrameCounter counter(child);
    const auto processorBefore = ProcessorTimeOf(child.Pid());
    const auto start = Clock::now();
    int signalsSent = 0;
    size_t typedInSecondHalf = 0;
    while (Clock::now() - start < Window) {
        if (flood.windowSignals) {
            child.Signal(SIGWINCH);
            ++signalsSent;
        }
        const size_t taken = typer.TypeMore(child, flood.keysPerStep);
        if (Clock::now() - start > Window / 2)
            typedInSecondHalf += taken;
        child.Pump(1ms);
        counter.Count();
    }
    const auto elapsed = Clock::now() - start;
    const auto processor = ProcessorTimeOf(child.Pid()) - processorBefore;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double rate = counter.Frames() / seconds;
    EXPECT_GT(rate, NominalFramesPerSecond / 2) << counter.Frames() << " frames in " << seconds << " s";
    EXPECT_LT(rate, NominalFramesPerSecond * 2) << counter.Frames() << " frames in " << seconds << " s";
    // Taking a key and waiting for the next poll's time costs little; a wait
    // that spins instead would take the whole processor (a busier machine
    // only gives it less, so this cannot fail for want of one).
    EXPECT_LT(processor, elapsed / 4) << "colourpager ran " << std::chrono::duration<double>(processor).count()
                                      << " s of " << seconds << " s";

    // The flood was real: a flood of keys filled the terminal's input, so
    // colourpager had keys waiting all the time; keys that keep coming were
    // still taken at the end of the window.
    if (flood.fillsTerminal) {
        EXPECT_GT(typer.TimesFull(), 0) << "the terminal took every key at once: no flood";
    }
    if (flood.keysAllThrough) {
        EXPECT_GT(typedInSecondHalf, 0u) << "colourpager stopped taking keys";
    }
    if (flood.windowSignals) {
        EXPECT_GT(signalsSent, 100);
    }

    // What is still left of a burst goes in before the key that matters.
    if (!flood.keysAllThrough) {
        ASSERT_TRUE(child.WaitFor([&](const screen::Screen&) {
            typer.TypeMore(child);
            return typer.Done();
        })) << typer.Typed()
            << " keys of the burst typed";
    }
    ASSERT_TRUE(child.WaitFor([&](const screen::Screen&) { return child.TypeWithoutWaiting("y") == 1; }));
    EXPECT_TRUE(child.WaitFor([](const screen::Screen& screen) {
        return screen.RowText(24) == NumberedLine(48) && ShowsMore(screen);
    })) << "the next page did not come:\n"
        << child.Screen().Text();
    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0);
    EXPECT_EQ(child.Errors(), "");
}

constexpr size_t Endless = SIZE_MAX;
constexpr size_t Block = 4096;

INSTANTIATE_TEST_SUITE_P(Cases, KeyFlood,
                         testing::Values(FloodCase{"BurstOfIgnoredKeys", 20000, Block, true, false, false},
                                         FloodCase{"EndlessIgnoredKeys", Endless, Block, true, true, false},
                                         // The queue runs dry between the steps: keys come while
                                         // colourpager waits with none queued, and wake it.
                                         FloodCase{"TrickleOfIgnoredKeys", Endless, 4, false, true, false},
                                         FloodCase{"WindowSizeSignals", 0, 0, false, false, true}),
                         [](const testing::TestParamInfo<FloodCase>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
