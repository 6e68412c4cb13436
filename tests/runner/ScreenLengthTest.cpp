// The caller's screen as ScreenLength chooses it: each source's place in the
// one order, a door's pseudo-terminal below the terminal's own answer, the
// columns in the same order as the rows, the silence of a terminal asked,
// and the clamp to what the module's screen length holds.
#include <gtest/gtest.h>

#include <ostream>

#include "runner/session/ScreenLength.h"

namespace {

using colourpager::ChooseColumns;
using colourpager::ChooseScreenLength;
using colourpager::ScreenKnown;

struct ScreenCase {
    const char* name;
    ScreenKnown known;
    int lines;
    std::string from;
    std::optional<int> columns;
};

void PrintTo(const ScreenCase& value, std::ostream* out)
{
    *out << value.name;
}

class ScreenChoice : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenChoice, TakesTheStrongestSourceThatKnows)
{
    const ScreenCase& test = GetParam();
    const auto chosen = ChooseScreenLength(test.known);
    EXPECT_EQ(chosen.lines, test.lines);
    EXPECT_EQ(chosen.from, test.from);
    EXPECT_EQ(ChooseColumns(test.known), test.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenChoice,
    testing::Values(
        ScreenCase{"NothingKnown", {}, 24, "the default", std::nullopt},
        ScreenCase{"TheDropFileAlone", {.dropFile = 40}, 40, "the drop file", std::nullopt},
        ScreenCase{"TheCommandLineBeforeEverything",
                   {.commandLine = 30,
                    .window = {.rows = 50, .columns = 132},
                    .answered = {.rows = 60, .columns = 100},
                    .dropFile = 40,
                    .asked = true},
                   30,
                   "the command line",
                   132},
        ScreenCase{"AWindowBeforeTheAnswer",
                   {.window = {.rows = 50, .columns = 132}, .answered = {.rows = 60, .columns = 100}, .dropFile = 40},
                   50,
                   "the window size",
                   132},
        // One BBS makes every pseudo-terminal 80 by 25: the terminal's own
        // answer goes first, for the rows and the columns alike.
        ScreenCase{"ABbsWindowAfterTheAnswer",
                   {.window = {.rows = 25, .columns = 80},
                    .windowSetByBbs = true,
                    .answered = {.rows = 60, .columns = 100},
                    .dropFile = 40,
                    .asked = true},
                   60,
                   "the terminal's answer",
                   100},
        ScreenCase{"ABbsWindowWhenTheTerminalIsSilent",
                   {.window = {.rows = 25, .columns = 80}, .windowSetByBbs = true, .dropFile = 40, .asked = true},
                   25,
                   "the window size, no answer",
                   80},
        ScreenCase{"ABbsWindowBeforeTheDropFile",
                   {.window = {.rows = 25, .columns = std::nullopt}, .windowSetByBbs = true, .dropFile = 40},
                   25,
                   "the window size",
                   std::nullopt},
        ScreenCase{"TheDropFileWhenTheTerminalIsSilent",
                   {.dropFile = 40, .asked = true},
                   40,
                   "the drop file, no answer",
                   std::nullopt},
        ScreenCase{"TheDefaultWhenTheTerminalIsSilent", {.asked = true}, 24, "the default, no answer", std::nullopt},
        // A client's window report names no silence: it outranks the answer.
        ScreenCase{"AWindowWhileTheTerminalIsAsked",
                   {.window = {.rows = 50, .columns = 90}, .asked = true},
                   50,
                   "the window size",
                   90},
        // The answer's rows and a window's columns come from two sources.
        ScreenCase{"ColumnsFromTheWindowRowsFromTheAnswer",
                   {.window = {.rows = std::nullopt, .columns = 90}, .answered = {.rows = 33, .columns = 100}},
                   33,
                   "the terminal's answer",
                   90},
        ScreenCase{"ColumnsFromTheAnswerAlone",
                   {.answered = {.rows = std::nullopt, .columns = 40}, .dropFile = 20},
                   20,
                   "the drop file",
                   40},
        ScreenCase{"MoreRowsThanTheModuleHolds", {.commandLine = 100000}, 32767, "the command line", std::nullopt},
        ScreenCase{"NoRowsAtAll", {.commandLine = 0}, 0, "the command line", std::nullopt}),
    [](const testing::TestParamInfo<ScreenCase>& param) { return std::string{param.param.name}; });

// The rows are asked of the terminal only where its answer could count.
TEST(ScreenRowsWorthAsking, WhereNoStrongerSourceKnowsThem)
{
    const struct {
        const char* name;
        ScreenKnown known;
        bool worthAsking;
    } cases[] = {
        {"NothingKnown", {}, true},
        {"TheCommandLine", {.commandLine = 30}, false},
        {"ATelnetClientsReport", {.window = {.rows = 50, .columns = 132}}, false},
        {"AWindowOfColumnsAlone", {.window = {.rows = std::nullopt, .columns = 132}}, true},
        {"ABbsWindow", {.window = {.rows = 25, .columns = 80}, .windowSetByBbs = true}, true},
        {"TheDropFile", {.dropFile = 40}, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(colourpager::RowsWorthAsking(test.known), test.worthAsking);
    }
}

} // namespace
