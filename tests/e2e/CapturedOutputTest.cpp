// What colourpager writes when standard output is not a terminal: exactly
// what the module sent, after the line-feed and erase-display rules, in the
// charset asked for.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "tests/e2e/Child.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

TEST(CapturedOutput, HoldsTheModuleBytesUnderTheOutputRules)
{
    TempFile text("Hi\r\n");
    // Enter at the first poll: the Press-Enter prompt sends only its cursor positioning.
    const PipeRun run = RunWithPipes({"--poll-us", "0", text.Path()}, "\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output,
              "\033[2J\033[H"                          // erase-display, then cursor-home
              "\033[0;37mH\033[1;37mi\r\n"             // the line in its class colours, LF as CR LF
              "\033[24;33H                 \033[24;1H" // the bottom row of 24 blanked
              "\033[24;1H");                           // the Press-Enter prompt begins there; no closing reset
    EXPECT_EQ(run.errors, "");
}

TEST(CapturedOutput, NoAnsiShowsTheFileAsItStands)
{
    TempFile text("Hello, World\r\nline two\nLast \x82\x1ahidden after Ctrl-Z");
    const PipeRun run = RunWithPipes({"--no-ansi", text.Path()});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "Hello, World\r\nline two\r\nLast \x82");
}

TEST(CapturedOutput, TheConfigurationChangesTheColours)
{
    TempFile config("; colours for the test\n"
                    "[colours]\n"
                    "color1 = 12\n"
                    "this line is no setting\n"
                    "COLOR2=10\n"
                    "Color3 = 14\n",
                    "colourpager.ini");
    TempFile text("Ab1\r\n");
    const PipeRun run = RunWithPipes({"--config", config.Path(), "--poll-us", "0", text.Path()}, "\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    screen::Screen screen;
    screen.FeedCp437(run.output);
    ASSERT_EQ(screen.RowText(1), "Ab1");
    EXPECT_EQ(screen.At(1, 1).colour, 12);
    EXPECT_EQ(screen.At(1, 2).colour, 10);
    EXPECT_EQ(screen.At(1, 3).colour, 14);
    const std::string name = "colourpager: \"" + config.Path() + "\"";
    EXPECT_EQ(run.errors, name + ":4: not a \"Key = Value\" line, a comment or a [section], skipped\n" + name +
                              ": Color4, Color5, Color6 and Color7 missing: they read as 0, black\n");
}

// The Press-Enter prompt runs for 3000 polls (about thirty frames at SPEED 1)
// before the Enter written ahead is let through.
PipeRun PressEnterFrames(const std::string& path, int seed)
{
    return RunWithPipes({"--seed", std::to_string(seed), "--poll-us", "0", "--key-delay-polls", "3000", path, "1"},
                        "\r");
}

TEST(CapturedOutput, TheSameSeedGivesTheSamePromptStyle)
{
    TempFile text(NumberedLines(3));
    const PipeRun first = PressEnterFrames(text.Path(), 7);
    const PipeRun second = PressEnterFrames(text.Path(), 7);
    ASSERT_EQ(first.status, 0) << first.errors;
    ASSERT_EQ(second.status, 0) << second.errors;
    // The pager's cursor to the blanked bottom row, then the prompt's own.
    const std::string promptBegins = "\033[24;1H\033[24;1H";
    const size_t promptStart = first.output.find(promptBegins);
    ASSERT_NE(promptStart, std::string::npos);
    EXPECT_NE(first.output.find("\033[24;", promptStart + promptBegins.size()), std::string::npos)
        << "no frame was drawn";
    EXPECT_EQ(first.output, second.output);

    std::set<std::string> styles;
    for (int seed = 1; seed <= 10; ++seed)
        styles.insert(PressEnterFrames(text.Path(), seed).output);
    EXPECT_GE(styles.size(), 2u) << "ten seeds, one style";
}

struct CharsetCase {
    const char* name;
    std::vector<std::string> option;
    std::string shown; // how "caf\x82 \xc4\xb3" goes out
};

// Failures name the case, not its bytes.
void PrintTo(const CharsetCase& value, std::ostream* out)
{
    *out << value.name;
}

class Charsets : public testing::TestWithParam<CharsetCase> {};

TEST_P(Charsets, TranslateTheModulesBytes)
{
    TempFile text("caf\x82 \xc4\xb3");
    std::vector<std::string> arguments = GetParam().option;
    arguments.insert(arguments.end(), {"--no-ansi", text.Path()});
    const PipeRun run = RunWithPipes(arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Charsets,
    testing::Values(CharsetCase{"Cp437", {"--charset", "cp437"}, "caf\x82 \xc4\xb3"},
                    CharsetCase{"Utf8", {"--charset", "utf8"}, "caf\xc3\xa9 \xe2\x94\x80\xe2\x94\x82"},
                    // Standard output is a pipe: the bytes as the module sends them.
                    CharsetCase{"DefaultToAPipe", {}, "caf\x82 \xc4\xb3"}),
    [](const testing::TestParamInfo<CharsetCase>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
