// A stdio door under a BBS that bridges its pseudo-terminal and stops copying
// the moment it sees the door exit: every way the door ends, its last bytes
// (the closing reset, the line that tells the caller why) reach the BBS all
// the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>

#include "tests/e2e/Child.h"
#include "tests/e2e/DropFiles.h"
#include "tests/e2e/ScreenChecks.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

const std::string SessionEnd = "\033[0m\r\n";

// The bridge copies in rounds, pausing this long between them: the door's
// last bytes and its exit both come while it pauses, unless the door stays.
constexpr auto BridgePause = 20ms;

bool ShowsPressEnter(const screen::Screen& screen)
{
    std::string row = screen.RowText(screen.Rows());
    std::transform(row.begin(), row.end(), row.begin(), [](unsigned char c) { return std::tolower(c); });
    return row.find("press") != std::string::npos;
}

struct EndingCase {
    const char* name;
    std::vector<std::string> arguments; // before FILE and SPEED
    int lines;                          // of the file
    std::function<bool(const screen::Screen&)> ready;
    std::string typed; // once ready
    std::string last;  // what the output ends with
};

// Failures name the case, not its bytes.
void PrintTo(const EndingCase& value, std::ostream* out)
{
    *out << value.name;
}

class StoppingBridge : public testing::TestWithParam<EndingCase> {};

TEST_P(StoppingBridge, GetsTheDoorsLastBytes)
{
    const EndingCase& ending = GetParam();
    TempFile text(NumberedLines(ending.lines));
    // The drop file makes the run a door, which a BBS's bridge runs.
    TempFile dropFile(AnsiCallerDoorSys, "door.sys");
    std::vector<std::string> arguments = {"--dropfile", dropFile.Path()};
    arguments.insert(arguments.end(), ending.arguments.begin(), ending.arguments.end());
    arguments.insert(arguments.end(), {"--seed", "1", "--poll-us", "50", text.Path(), "1"});
    PtyChild child(arguments, Feed::Cp437);
    ASSERT_TRUE(child.WaitFor(ending.ready)) << child.Screen().Text();
    child.Type(ending.typed);

    EXPECT_EQ(child.WaitForExitStoppingAtTheEnd(BridgePause), 0) << child.Errors();
    EXPECT_TRUE(child.Output().ends_with(ending.last))
        << "the bridge stopped at the door's exit with the output ending in\n"
        << testing::PrintToString(
               child.Output().substr(child.Output().size() - std::min<size_t>(80, child.Output().size())));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, StoppingBridge,
    testing::Values(
        EndingCase{"ReadToTheEnd", {"--idle-timeout", "30"}, 3, ShowsPressEnter, "\r", SessionEnd},
        EndingCase{"Idle",
                   {"--idle-timeout", "1"},
                   60,
                   ShowsMore,
                   "",
                   SessionEnd + "No key for 1 seconds: the session ends. Goodbye!\r\n"},
        EndingCase{"TimeUp", {"--time-left", "1"}, 60, ShowsMore, "", SessionEnd + "Your time is up. Goodbye!\r\n"}),
    [](const testing::TestParamInfo<EndingCase>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
