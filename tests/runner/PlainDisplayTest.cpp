// The host's plain display on a host of the test's: where the pauses come,
// what answers them, and what a caller without ANSI is spared. The output
// rules (LF as CR LF) are the session's, so the bytes here are the file's.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

#include "runner/plain/PlainDisplay.h"
#include "tests/runner/TextFileOver.h"

namespace {

using colourpager::PlainPauseErase;
using colourpager::PlainPausePrompt;

// Records what is sent, with each pause as [P] and each erase as [E], and
// answers each pause's waits with the next of its keys.
class ScriptedCaller final : public colourpager::PlainDisplayHost {
public:
    ScriptedCaller(int screenLength, std::string keys) : screenLength_(screenLength), keys_(std::move(keys)) {}

    void SendFileByte(uint8_t byte) override { shown += static_cast<char>(byte); }
    void SendPauseBytes(std::string_view bytes) override
    {
        if (bytes == PlainPausePrompt)
            shown += "[P]";
        else if (bytes == PlainPauseErase)
            shown += "[E]";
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
    void LookAtSignalsAndLimits() override { ++looks; }

    std::string shown;
    int looks = 0;

private:
    int screenLength_;
    std::string keys_;
};

struct PlainCase {
    const char* name;
    std::string file;
    int screenLength;
    bool ansi;
    std::string keys;
    std::string shown;
};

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
    colourpager::ShowPlainly(*file, c.ansi, caller);
    EXPECT_EQ(caller.shown, c.shown);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainDisplay,
    testing::Values(
        // Three rows: two lines a page, the pause on the third.
        PlainCase{"APausePerPage", "1\n2\n3\n4\n5\n", 3, true, "yy", "1\n2\n[P][E]3\n4\n[P][E]5\n"},
        PlainCase{"EnterAndCapitalYGoOn", "1\n2\n3\n4\n5\n", 3, true, "\rY", "1\n2\n[P][E]3\n4\n[P][E]5\n"},
        PlainCase{"NStops", "1\n2\n3\n4\n5\n", 3, true, "n", "1\n2\n[P][E]"},
        PlainCase{"CapitalNStops", "1\n2\n3\n", 2, true, "N", "1\n[P][E]"},
        // Any other key, a NUL too, leaves the pause waiting.
        PlainCase{"OtherKeysAndNulAreIgnored", "1\n2\n3\n", 3, true, "x\0 q\r"s, "1\n2\n[P][E]3\n"},
        PlainCase{"ScreenLengthZeroNeverPauses", "1\n2\n3\n4\n5\n", 0, true, "", "1\n2\n3\n4\n5\n"},
        // A line as wide as the screen fills its row; the next character wraps past the page.
        PlainCase{"AFullRowWrapsOntoTheNextPage", std::string(80, 'a') + "b\n", 2, true, "y",
                  std::string(80, 'a') + "[P][E]b\n"},
        PlainCase{"AFileWithoutAnEndingLineFeed", "1\n2", 2, true, "y", "1\n[P][E]2"},
        PlainCase{"WithAnsiTheFilesSequencesStay", "\033[1;31mred\033[0m\n", 24, true, "", "\033[1;31mred\033[0m\n"},
        PlainCase{"WithoutAnsiTheyAreLeftOut", "\033[1;31mred\033[0m \033Mx\n", 24, false, "", "red x\n"}),
    [](const testing::TestParamInfo<PlainCase>& param) { return std::string{param.param.name}; });

TEST(PlainDisplayLongFile, LooksAtSignalsAndLimitsAsItGoes)
{
    auto file = testfiles::TextFileOver(std::string(10000, 'x'));
    ScriptedCaller caller(0, "");
    colourpager::ShowPlainly(*file, true, caller);
    EXPECT_EQ(caller.looks, 2);
}

} // namespace
