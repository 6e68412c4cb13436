// A file drawn in ANSI colour already: the host's display sends it as it
// stands, paged like any plain display, and the sysop's log says so;
// --recolour has the module colour it all the same.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/Child.h"

namespace e2e {
namespace {

constexpr std::string_view PausePrompt = "-- More (Y/n) --";
constexpr std::string_view PauseErase = "\r                \r";

const std::string AnsiScreen = "\033[1;33mYellow\033[0m and plain\r\n"
                               "\033[44;37mOn blue\033[0m \xdb\xdb\r\n";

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

} // namespace
} // namespace e2e
