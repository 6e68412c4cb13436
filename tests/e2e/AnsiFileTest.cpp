// A file drawn in ANSI colour already: the host's display sends it as it
// stands, paged like any plain display, and the sysop's log says so;
// --recolour has the module colour it all the same. After its last line a
// plain pause on the row below keeps it up until the caller presses a key
// (--no-final-pause leaves it out, and a caller without ANSI never gets it);
// every way a session ends still ends it.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/Child.h"

namespace e2e {
namespace {

constexpr std::string_view PausePrompt = "-- More (Y/n) --";
constexpr std::string_view PauseErase = "\r                \r";
constexpr std::string_view FinalPausePrompt = "\033[0m-- Press Enter --";
constexpr std::string_view FinalPauseErase = "\r                 \r";

const std::string AnsiScreen = "\033[1;33mYellow\033[0m and plain\r\n"
                               "\033[44;37mOn blue\033[0m \xdb\xdb\r\n";

// The input holds nothing and has ended: the caller is gone before the
// final pause, which is left out.
TEST(AnsiFile, IsSentByteForByte)
{
    TempFile text(AnsiScreen);
    const PipeRun run = RunWithPipes({"--poll-us", "0", text.Path()});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, AnsiScreen);
    EXPECT_EQ(run.errors, "") << "that the screen is shown as it stands is for the log, not a message";
}

// A caller without ANSI never gets an escape sequence: the file's own are
// left out, its text stays.
TEST(AnsiFile, ReachesACallerWithoutAnsiWithoutItsSequences)
{
    TempFile text(AnsiScreen);
    const PipeRun run = RunWithPipes({"--no-ansi", "--poll-us", "0", text.Path()});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "Yellow and plain\r\nOn blue \xdb\xdb\r\n");
    EXPECT_EQ(run.errors, "");
}

TEST(AnsiFile, IsPagedByTheScreenLength)
{
    std::string contents;
    std::string firstPage;
    for (int number = 1; number <= 30; ++number) {
        const std::string line = "\033[1;3" + std::to_string(number % 8) + "mLine " + std::to_string(number) +
                                 "\033[0m\r\n";
        contents += line;
        if (number == 23)
            firstPage = contents;
    }
    TempFile text(contents);
    const PipeRun run = RunWithPipes({"--screen-length", "24", text.Path()}, "\r");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output,
              firstPage + std::string{PausePrompt} + std::string{PauseErase} + contents.substr(firstPage.size()));
    EXPECT_EQ(run.errors, "") << "that the screen is shown as it stands is for the log, not a message";
}

TEST(AnsiFile, RecolourHasTheModuleColourIt)
{
    TempFile text(AnsiScreen);
    const PipeRun run = RunWithPipes({"--recolour", "--poll-us", "0", text.Path()}, "\r");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(run.output.starts_with("\033[2J\033[H")) << "not the module's page";
    // Capitals in light grey, small letters in white: each run of a class
    // behind the module's colour text, the file's own sequences cut apart.
    EXPECT_NE(run.output.find("\033[0;37mY\033[1;37mellow"), std::string::npos);
    EXPECT_EQ(run.output.find("\033[1;33mYellow"), std::string::npos);
}

// Only the first 64 KB are looked at: a sequence after them leaves the file
// to the module.
TEST(AnsiFile, ASequenceAfterTheFirst64KBIsNotLookedFor)
{
    std::string contents;
    while (contents.size() < 64 * 1024)
        contents += std::string(62, 'x') + "\r\n";
    contents += "\033[1;33mLate colour\r\n";
    TempFile text(contents);
    const PipeRun run = RunWithPipes({"--screen-length", "0", "--poll-us", "0", text.Path()}, "\r");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(run.output.starts_with("\033[2J\033[H")) << "not the module's page";
}

// Only the text before a Ctrl-Z is shown, so only it decides: a plain text
// with a SAUCE record after its Ctrl-Z (which may hold any bytes) is the
// module's to colour.
TEST(AnsiFile, ASequenceAfterCtrlZIsNotLookedFor)
{
    TempFile text("Plain news\r\n\x1aSAUCE00\033[31mRed");
    const PipeRun run = RunWithPipes({"--screen-length", "0", "--poll-us", "0", text.Path()}, "\r");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(run.output.starts_with("\033[2J\033[H")) << "not the module's page";
    EXPECT_EQ(run.output.find("SAUCE"), std::string::npos);
}

// A NUL in the text's first block, as in a program's file, makes it look
// binary to the sysop, as less judges one; it is shown all the same. A NUL
// after a Ctrl-Z (a SAUCE record's padding) does not count.
struct BinaryCase {
    const char* name;
    std::string contents;
    bool named;
};

void PrintTo(const BinaryCase& value, std::ostream* out)
{
    *out << value.name;
}

class BinaryLook : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryLook, IsNamedToTheSysop)
{
    TempFile text(GetParam().contents);
    const PipeRun run = RunWithPipes({"--screen-length", "0", "--poll-us", "0", text.Path()}, "\r");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string notice = "colourpager: \"" + text.Path() +
                               "\" may be a binary file (a NUL in its first 4096 bytes): shown all the same\n";
    EXPECT_EQ(run.errors, GetParam().named ? notice : "");
    EXPECT_TRUE(run.output.starts_with("\033[2J\033[H")) << "not shown";
}

INSTANTIATE_TEST_SUITE_P(Cases, BinaryLook,
                         testing::Values(BinaryCase{"AProgram",
                                                    std::string("\x7f"
                                                                "ELF\x02\x01\x01\0\0\0",
                                                                10),
                                                    true},
                                         BinaryCase{"ANulLaterOn", std::string(5000, 'x') + std::string(1, '\0'),
                                                    false},
                                         BinaryCase{"SaucePadding", "News\r\n\x1aSAUCE" + std::string(8, '\0'), false}),
                         [](const testing::TestParamInfo<BinaryCase>& param) { return std::string{param.param.name}; });

// A key written ahead answers the final pause: the pause is plain text
// behind a colour reset, and its erase blanks it whole.
TEST(AnsiFile, EndsWithAPauseThatAKeyErases)
{
    TempFile text(AnsiScreen);
    const PipeRun run = RunWithPipes({"--poll-us", "0", text.Path()}, "x");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, AnsiScreen + std::string{FinalPausePrompt} + std::string{FinalPauseErase});
}

// A screen as wide and as high as the window leaves the bottom row to the
// pause: 24 rows of a 25-row window, each on its own background colour, the
// last one left on blue, which the pause must not take.
constexpr int WindowRows = 25;

std::string ScreenRow(int row)
{
    return "Row " + std::to_string(row) + " of the bulletin";
}

std::string FullScreen(bool lastLineEnded)
{
    std::string screen;
    for (int row = 1; row < WindowRows; ++row) {
        screen += "\033[4" + std::to_string(row % 7 + 1) + ";37m" + ScreenRow(row);
        if (row < WindowRows - 1)
            screen += "\033[0m\r\n";
    }
    screen += "\033[44m";
    return lastLineEnded ? screen + "\r\n" : screen;
}

bool ShowsTheFinalPause(const screen::Screen& screen)
{
    return screen.RowText(WindowRows) == "-- Press Enter --";
}

// The screen the caller sees while the pause waits: the bulletin whole above
// the pause, and the pause in the terminal's usual colours.
void ExpectBulletinAboveThePause(const screen::Screen& screen)
{
    for (int row = 1; row < WindowRows; ++row)
        EXPECT_EQ(screen.RowText(row), ScreenRow(row)) << "row " << row;
    EXPECT_FALSE(screen.At(WindowRows - 1, 1).blackBackground) << "the bulletin's own colours are lost";
    for (int column = 1; column <= 17; ++column)
        EXPECT_TRUE(screen.At(WindowRows, column).blackBackground) << "the pause took the bulletin's colour";
}

struct FinalPauseCase {
    const char* name;
    bool lastLineEnded;
};

void PrintTo(const FinalPauseCase& value, std::ostream* out)
{
    *out << value.name;
}

class FinalPause : public testing::TestWithParam<FinalPauseCase> {};

TEST_P(FinalPause, WaitsOnTheBottomRowUntilAKeyErasesIt)
{
    TempFile text(FullScreen(GetParam().lastLineEnded));
    PtyChild child({"--charset", "cp437", text.Path()}, Feed::Cp437);
    ASSERT_TRUE(child.WaitFor(ShowsTheFinalPause)) << child.Screen().Text();
    ExpectBulletinAboveThePause(child.Screen());
    // It waits at the wait point, as any pause does, and goes on waiting.
    ASSERT_TRUE(WaitUntil([&] { return BlockedInWait(child.Pid()); })) << "the pause never waited";
    EXPECT_TRUE(child.Running());

    child.Type("q");
    EXPECT_EQ(child.WaitForExit(), 0);
    EXPECT_EQ(child.Screen().Text().find("Press Enter"), std::string::npos) << child.Screen().Text();
    EXPECT_NE(child.Screen().Text().find(ScreenRow(WindowRows - 1)), std::string::npos) << "the bulletin was wiped";
    EXPECT_EQ(child.Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, FinalPause,
                         testing::Values(FinalPauseCase{"AfterTheLastLineEnd", true},
                                         // The pause is not written onto the last line: it starts a row of its own.
                                         FinalPauseCase{"AfterAnUnfinishedLastLine", false}),
                         [](const testing::TestParamInfo<FinalPauseCase>& param) {
                             return std::string{param.param.name};
                         });

struct NoPauseCase {
    const char* name;
    std::vector<std::string> options;
    std::string lastBytes; // how the output ends, the closing bytes included
};

void PrintTo(const NoPauseCase& value, std::ostream* out)
{
    *out << value.name;
}

class NoFinalPause : public testing::TestWithParam<NoPauseCase> {};

// Nothing waits for a key: the session ends after the last line by itself.
TEST_P(NoFinalPause, TheSessionEndsAfterTheLastLine)
{
    TempFile text(FullScreen(true));
    std::vector<std::string> arguments{"--charset", "cp437"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    arguments.push_back(text.Path());
    PtyChild child(arguments, Feed::Cp437);
    EXPECT_EQ(child.WaitForExit(), 0) << child.Screen().Text();
    EXPECT_EQ(child.Output().find("Press Enter"), std::string::npos);
    EXPECT_TRUE(child.Output().ends_with(GetParam().lastBytes)) << child.Output();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoFinalPause,
    testing::Values(NoPauseCase{"WithTheOption", {"--no-final-pause"}, ScreenRow(24) + "\033[44m\r\n\033[0m\r\n"},
                    // A caller without ANSI gets the text alone, and the line end that closes every session.
                    NoPauseCase{"ForACallerWithoutAnsi", {"--no-ansi"}, ScreenRow(24) + "\r\n\r\n"}),
    [](const testing::TestParamInfo<NoPauseCase>& param) { return std::string{param.param.name}; });

struct PauseEndCase {
    const char* name;
    std::vector<std::string> options;
    std::function<void(PtyChild&)> end; // done once the pause waits
    int status;
    std::string callerLine; // the line that tells the caller why, if any
    std::string note;       // on standard error
};

void PrintTo(const PauseEndCase& value, std::ostream* out)
{
    *out << value.name;
}

class FinalPauseEnding : public testing::TestWithParam<PauseEndCase> {};

// The pause is no way round the session's ends: nobody has to press a key
// for the node to come free.
TEST_P(FinalPauseEnding, EndsTheSessionAsAnyPauseDoes)
{
    const PauseEndCase& ending = GetParam();
    TempFile text(FullScreen(true));
    std::vector<std::string> arguments{"--charset", "cp437"};
    arguments.insert(arguments.end(), ending.options.begin(), ending.options.end());
    arguments.push_back(text.Path());
    PtyChild child(arguments, Feed::Cp437);
    ASSERT_TRUE(child.WaitFor(ShowsTheFinalPause)) << child.Screen().Text();
    ASSERT_TRUE(WaitUntil([&] { return BlockedInWait(child.Pid()); })) << "the pause never waited";
    if (ending.end)
        ending.end(child);
    EXPECT_EQ(child.WaitForExit(), ending.status);
    if (!ending.callerLine.empty()) {
        EXPECT_NE(child.Output().find("\033[0m\r\n" + ending.callerLine + "\r\n"), std::string::npos) << child.Output();
    }
    EXPECT_EQ(child.Errors(), ending.note);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinalPauseEnding,
    testing::Values(PauseEndCase{"Sigterm", {}, [](PtyChild& child) { child.Signal(SIGTERM); }, 128 + SIGTERM, "", ""},
                    PauseEndCase{"HangUp", {}, [](PtyChild& child) { child.HangUp(); }, 0, "", ""},
                    PauseEndCase{"IdleTimeout",
                                 {"--idle-timeout", "1"},
                                 nullptr,
                                 0,
                                 "No key for 1 seconds: the session ends. Goodbye!",
                                 "colourpager: session ended: no key from the caller for 1 seconds\n"},
                    PauseEndCase{"TimeLeft",
                                 {"--time-left", "1"},
                                 nullptr,
                                 0,
                                 "Your time is up. Goodbye!",
                                 "colourpager: session ended: the caller's time ran out\n"}),
    [](const testing::TestParamInfo<PauseEndCase>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
