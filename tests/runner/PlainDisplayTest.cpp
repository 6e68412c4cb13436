// The host's plain display on a host of the test's: where the pauses come,
// what answers them, what a caller without ANSI is spared, where the final
// pause comes and when it does not, and what the display says it did. The
// output rules (LF as CR LF) are the session's, so the bytes here are the
// file's.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

#include "runner/plain/PlainDisplay.h"
#include "tests/runner/TextFileOver.h"

namespace {

using colourpager::PlainDisplayMode;
using colourpager::PlainFinalPauseErase;
using colourpager::PlainFinalPausePrompt;
using colourpager::PlainPauseErase;
using colourpager::PlainPausePrompt;
using colourpager::PlainShown;

// Records what is sent, with each pause as [P] and each erase as [E], the
// final pause as [F] and its erase as [f], a line end of the display's own
// as [NL]; answers each pause's waits with the next of its keys.
class ScriptedCaller final : public colourpager::PlainDisplayHost {
public:
    ScriptedCaller(int screenLength, std::string keys, bool callerStays = true)
        : screenLength_(screenLength),
          keys_(std::move(keys)),
          callerStays_(callerStays)
    {
    }

    void SendFileByte(uint8_t byte) override { shown += static_cast<char>(byte); }
    void SendPauseBytes(std::string_view bytes) override
    {
        if (bytes == PlainPausePrompt)
            shown += "[P]";
        else if (bytes == PlainPauseErase)
            shown += "[E]";
        else if (bytes == PlainFinalPausePrompt)
            shown += "[F]";
        else if (bytes == PlainFinalPauseErase)
            shown += "[f]";
        else if (bytes == "\r\n")
            shown += "[NL]";
        else
            shown += "[?]";
    }
    uint8_t WaitForKey() override
    {
        // A test that runs out of keys would wait for ever; it fails instead.
        if (keys_.empty()) {
            ADD_FAILURE() << "a key was waited for after the script";
            return 'n';
        }
        const auto key = static_cast<uint8_t>(keys_.front());
        keys_.erase(0, 1);
        return key;
    }
    int CurrentScreenLength() override { return screenLength_; }
    bool SessionStillRuns() override
    {
        ++looks;
        return true;
    }
    bool CallerStillThere() override { return callerStays_; }

    const std::string& KeysLeft() const { return keys_; }

    std::string shown;
    int looks = 0;

private:
    int screenLength_;
    std::string keys_;
    bool callerStays_;
};

struct PlainCase {
    const char* name;
    std::string file;
    int screenLength;
    PlainDisplayMode mode;
    std::string keys; // every one of them is waited for
    std::string shown;
    PlainShown result;
};

constexpr PlainDisplayMode Ansi{.ansi = true, .finalPause = false, .columns = 80};
constexpr PlainDisplayMode NoAnsi{.ansi = false, .finalPause = false, .columns = 80};
constexpr PlainDisplayMode AnsiScreen{.ansi = true, .finalPause = true, .columns = 80};

constexpr PlainShown OnePage{.pages = 1, .stopped = false};

void PrintTo(const PlainCase& value, std::ostream* out)
{
    *out << value.name;
}

class PlainDisplay : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainDisplay, PausesAndShowsAsTheCallerAnswers)
{
    const PlainCase& c = GetParam();
    auto file = testfiles::TextFileOver(c.file);
    ScriptedCaller caller(c.screenLength, c.keys);
    const PlainShown result = colourpager::ShowPlainly(*file, c.mode, caller);
    EXPECT_EQ(caller.shown, c.shown);
    EXPECT_EQ(caller.KeysLeft(), "") << "the display ended before it took every key";
    EXPECT_EQ(result.pages, c.result.pages);
    EXPECT_EQ(result.stopped, c.result.stopped);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainDisplay,
    testing::Values(
        // Three rows: two lines a page, the pause on the third.
        PlainCase{"APausePerPage", "1\n2\n3\n4\n5\n", 3, Ansi, "yy", "1\n2\n[P][E]3\n4\n[P][E]5\n", {3, false}},
        PlainCase{"EnterAndCapitalYGoOn", "1\n2\n3\n4\n5\n", 3, Ansi, "\rY", "1\n2\n[P][E]3\n4\n[P][E]5\n", {3, false}},
        PlainCase{"NStops", "1\n2\n3\n4\n5\n", 3, Ansi, "n", "1\n2\n[P][E]", {1, true}},
        PlainCase{"NStopsOnTheSecondPage", "1\n2\n3\n4\n5\n", 3, Ansi, "yn", "1\n2\n[P][E]3\n4\n[P][E]", {2, true}},
        PlainCase{"CapitalNStops", "1\n2\n3\n", 2, Ansi, "N", "1\n[P][E]", {1, true}},
        // Any other key, a NUL too, leaves the pause waiting.
        PlainCase{"OtherKeysAndNulAreIgnored", "1\n2\n3\n", 3, Ansi, "x\0 q\r"s, "1\n2\n[P][E]3\n", {2, false}},
        PlainCase{"ScreenLengthZeroNeverPauses", "1\n2\n3\n4\n5\n", 0, Ansi, "", "1\n2\n3\n4\n5\n", OnePage},
        // A line as wide as the screen fills its row; the next character wraps past the page.
        PlainCase{"AFullRowWrapsOntoTheNextPage",
                  std::string(80, 'a') + "b\n",
                  2,
                  Ansi,
                  "y",
                  std::string(80, 'a') + "[P][E]b\n",
                  {2, false}},
        PlainCase{"AFileWithoutAnEndingLineFeed", "1\n2", 2, Ansi, "y", "1\n[P][E]2", {2, false}},
        PlainCase{"WithAnsiTheFilesSequencesStay", "\033[1;31mred\033[0m\n", 24, Ansi, "", "\033[1;31mred\033[0m\n",
                  OnePage},
        PlainCase{"WithoutAnsiTheyAreLeftOut", "\033[1;31mred\033[0m \033Mx\n", 24, NoAnsi, "", "red x\n", OnePage},
        // A screen drawn in ANSI waits for a key after its last line, on the
        // row below it; the key is the pause's alone.
        PlainCase{"TheFinalPauseFollowsTheLastLine", "\033[1;31mred\033[0m\n", 24, AnsiScreen, "\r",
                  "\033[1;31mred\033[0m\n[F][f]", OnePage},
        PlainCase{"TheFinalPauseTakesARowOfItsOwn", "\033[1;31mred", 24, AnsiScreen, "\r", "\033[1;31mred[NL][F][f]",
                  OnePage},
        // A carriage return at the end leaves text on the row the pause would take.
        PlainCase{"AfterACarriageReturnTooTheFinalPauseMovesDown", "red\r", 24, AnsiScreen, "\r", "red\r[NL][F][f]",
                  OnePage},
        // The full row's wrap is pending: the pause's CR LF takes the next row, not two.
        PlainCase{"AFullLastRowGetsTheFinalPauseBelowIt", std::string(80, 'a'), 24, AnsiScreen, "\r",
                  std::string(80, 'a') + "[NL][F][f]", OnePage},
        // A file that fills its last page exactly: the final pause takes the
        // bottom row, with no More pause before it.
        PlainCase{"AFullPageEndsWithTheFinalPauseAlone",
                  "1\n2\n3\n4\n",
                  3,
                  AnsiScreen,
                  "yq",
                  "1\n2\n[P][E]3\n4\n[F][f]",
                  {2, false}},
        PlainCase{"NAtTheFinalPauseGoesOnToo", "1\n", 24, AnsiScreen, "n", "1\n[F][f]", OnePage},
        PlainCase{"ANulLeavesTheFinalPauseWaiting", "1\n", 24, AnsiScreen, "\0\0x"s, "1\n[F][f]", OnePage},
        PlainCase{"AfterNAtAMorePauseNoFinalPause", "1\n2\n3\n", 3, AnsiScreen, "n", "1\n2\n[P][E]", {1, true}},
        PlainCase{"AnEmptyFileStillGetsTheFinalPause", "", 24, AnsiScreen, " ", "[F][f]", OnePage},
        PlainCase{"ScreenLengthZeroStillGetsTheFinalPause", "1\n2\n", 0, AnsiScreen, "\r", "1\n2\n[F][f]", OnePage}),
    [](const testing::TestParamInfo<PlainCase>& param) { return std::string{param.param.name}; });

TEST(PlainDisplayLongFile, LooksAtSignalsAndLimitsAsItGoes)
{
    auto file = testfiles::TextFileOver(std::string(10000, 'x'));
    ScriptedCaller caller(0, "");
    colourpager::ShowPlainly(*file, Ansi, caller);
    EXPECT_EQ(caller.looks, 2);
}

// A caller who has gone (or a session that ends there) is not asked for a key.
TEST(PlainDisplayFinalPause, IsLeftOutWhenTheCallerHasGone)
{
    auto file = testfiles::TextFileOver("\033[1;31mred\n");
    ScriptedCaller caller(24, "", false);
    const PlainShown result = colourpager::ShowPlainly(*file, AnsiScreen, caller);
    EXPECT_EQ(caller.shown, "\033[1;31mred\n");
    EXPECT_TRUE(result == OnePage);
}

// Every key a caller can press leaves the final pause, so it never holds a node.
TEST(PlainDisplayFinalPause, GoesOnAtEveryKeyButNul)
{
    for (int key = 1; key <= 0xff; ++key) {
        SCOPED_TRACE(key);
        auto file = testfiles::TextFileOver("1\n");
        ScriptedCaller caller(24, std::string(1, static_cast<char>(key)));
        colourpager::ShowPlainly(*file, AnsiScreen, caller);
        EXPECT_EQ(caller.shown, "1\n[F][f]");
    }
}

} // namespace
