// Warnings of a run that goes on: a colour in the configuration that is no
// colour number 0 to 15, and a SPEED that is not a number, each named in one
// line on standard error with what the module makes of it; the session then
// shows the file as the module reads those values, to its end.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/Texts.h"
#include "tests/e2e/Tmux.h"

namespace e2e {
namespace {

struct RunWarningsCase {
    const char* name;
    std::optional<std::string> config; // the configuration file's contents; none: no --config
    std::optional<std::string> speed;
    std::vector<std::string> lines; // on standard error; "CONFIG" stands for the file's quoted name
    std::string shownLine;          // the bytes the text's one line goes out as
};

// Failures name the case, not its bytes.
void PrintTo(const RunWarningsCase& value, std::ostream* out)
{
    *out << value.name;
}

// A capital, a small letter and a digit, each in its class colour.
const std::string Text = "Aa4\r\n";

// Every colour a colour number: capitals blue, small letters green, digits cyan.
const std::string Colours = "Color1 = 1\nColor2 = 2\nColor3 = 3\nColor4 = 4\nColor5 = 5\nColor6 = 6\nColor7 = 7\n";
const std::string Blue = "\033[0;34m";
const std::string Green = "\033[0;32m";
const std::string Cyan = "\033[0;36m";
const std::string Black = "\033[0;30m";

// The colours of a configuration without colours: light grey, white, light cyan.
const std::string DefaultLine = "\033[0;37mA\033[1;37ma\033[1;36m4";

const std::string NoColourNumber = " is not a colour number 0 to 15: ";

class RunWarnings : public testing::TestWithParam<RunWarningsCase> {};

// Enter at the first poll ends the press-Enter prompt as soon as it begins.
TEST_P(RunWarnings, AreOneLineEachAndTheSessionRunsOn)
{
    const RunWarningsCase& warned = GetParam();
    TempFile text(Text, "news.txt");
    TempFile config(warned.config.value_or(""), "colours.ini");
    std::vector<std::string> arguments{"--poll-us", "0"};
    if (warned.config)
        arguments.insert(arguments.end(), {"--config", config.Path()});
    arguments.push_back(text.Path());
    if (warned.speed)
        arguments.push_back(*warned.speed);
    const PipeRun run = RunWithPipes(arguments, "\r");

    std::string expected;
    for (std::string line : warned.lines) {
        if (const size_t at = line.find("CONFIG"); at != std::string::npos)
            line.replace(at, 6, "\"" + config.Path() + "\"");
        expected += line + "\n";
    }
    EXPECT_EQ(run.errors, expected);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "\033[2J\033[H" + warned.shownLine +
                              "\r\n"
                              "\033[24;33H                 \033[24;1H" // the bottom row blanked
                              "\033[24;1H");                           // the press-Enter prompt begins
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunWarnings,
    testing::Values(
        RunWarningsCase{"ColourNumbersAndANumberSayNothing", Colours, "3", {}, Blue + "A" + Green + "a" + Cyan + "4"},
        RunWarningsCase{
            "WordForDigits",
            Colours + "Color3 = bright\n",
            std::nullopt,
            {"colourpager: CONFIG:8: Color3 \"bright\"" + NoColourNumber + "it reads as 0, so digits show black"},
            Blue + "A" + Green + "a" + Black + "4"},
        RunWarningsCase{
            "EmptyForSmallLetters",
            Colours + "Color2 =\n",
            std::nullopt,
            {"colourpager: CONFIG:8: Color2 \"\"" + NoColourNumber + "it reads as 0, so small letters show black"},
            Blue + "A" + Black + "a" + Cyan + "4"},
        RunWarningsCase{
            "HexForSmallLetters",
            Colours + "colour2 = 0x0F\n",
            std::nullopt,
            {"colourpager: CONFIG:8: Color2 \"0x0F\"" + NoColourNumber + "it reads as 0, so small letters show black"},
            Blue + "A" + Black + "a" + Cyan + "4"},
        // No colour is asked for: the digit takes the small letter's green.
        RunWarningsCase{"SixteenForDigits",
                        Colours + "Color3 = 16\n",
                        std::nullopt,
                        {"colourpager: CONFIG:8: Color3 \"16\"" + NoColourNumber +
                         "it reads as 16, no colour, so digits show in whatever colour the terminal is in"},
                        Blue + "A" + Green + "a4"},
        RunWarningsCase{"OnlyTheValueThatCounts",
                        "Color3 = dim\n" + Colours + "Color3 = 000015\n",
                        std::nullopt,
                        {"colourpager: CONFIG:9: Color3 \"000015\"" + NoColourNumber +
                         "its first 5 characters read as 1, so digits show blue"},
                        Blue + "A" + Green + "a" + Blue + "4"},
        RunWarningsCase{"FirstTwoReadAsZeroTakeTheDefaults",
                        "Color1 = bright\nColor2 =\nColor3 = 9\n",
                        std::nullopt,
                        {"colourpager: CONFIG:1: Color1 \"bright\"" + NoColourNumber +
                             "it reads as 0, and with Color2 also 0 all seven colours take their defaults",
                         "colourpager: CONFIG:2: Color2 \"\"" + NoColourNumber +
                             "it reads as 0, and with Color1 also 0 all seven colours take their defaults"},
                        DefaultLine},
        // A second file named where SPEED goes: the module shows the first.
        RunWarningsCase{"SpeedIsAFileName",
                        std::nullopt,
                        "more.txt",
                        {"colourpager: SPEED \"more.txt\" is not a number: the prompts take 5"},
                        DefaultLine},
        RunWarningsCase{"SpeedBeyond16Bits",
                        std::nullopt,
                        "70000",
                        {"colourpager: SPEED \"70000\" is not a number from -32768 to 32767: the prompts take 4464"},
                        DefaultLine},
        RunWarningsCase{"SpeedZeroSaysNothing", std::nullopt, "0", {}, DefaultLine},
        RunWarningsCase{
            "SpeedFirstThenTheConfiguration",
            "Color1 = 1\nColor2 = 2\nColor3 = x\nColor4 = 4\nColor5 = 5\nColor6 = 6\nColor7 = 7\nwords\n",
            "fast",
            {"colourpager: SPEED \"fast\" is not a number: the prompts take 5",
             "colourpager: CONFIG:8: not a \"Key = Value\" line, a comment or a [section], skipped",
             "colourpager: CONFIG:3: Color3 \"x\"" + NoColourNumber + "it reads as 0, so digits show black"},
            Blue + "A" + Green + "a" + Black + "4"}),
    [](const testing::TestParamInfo<RunWarningsCase>& param) { return std::string{param.param.name}; });

// On a terminal the first page clears the warnings away before anyone could
// read them: once the session is over they are on the screen again, and so
// is the --verbose line, which a local run gives only then.
TEST(RunWarnings, AreOnTheScreenAgainAfterALocalSessionInTmux)
{
    ASSERT_NE(FindProgram("tmux"), "") << "tmux is missing: run scripts/install-deps";
    TempFile text(NumberedLines(60));
    TempFile config(Colours + "words\n", "colours.ini");
    Tmux tmux;
    // The shell says when the program has ended: tmux's own note of a dead
    // pane does not always come.
    tmux.Run({"new-session", "-d", "-s", "door", "-x", "80", "-y", "25",
              std::string{COLOURPAGER_BINARY} + " --charset utf8 --poll-us 50 --verbose --config " + config.Path() +
                  " " + text.Path() + " fast; echo colourpager ended $?"});
    tmux.Run({"set-option", "-t", "door", "remain-on-exit", "on"});
    const auto shows = [](const std::vector<std::string>& rows, std::string_view wanted) {
        for (const std::string& row : rows)
            if (row.find(wanted) != std::string::npos)
                return true;
        return false;
    };
    const std::string speedWarning = "colourpager: SPEED \"fast\" is not a number: the prompts take 5";
    const std::string configWarning = "colourpager: \"" + config.Path() + "\":8: not a";
    ASSERT_TRUE(tmux.WaitForScreen([&](const std::vector<std::string>& rows) { return shows(rows, "MoRe"); }))
        << tmux.Run({"capture-pane", "-p", "-t", "door"});
    EXPECT_FALSE(shows(tmux.Rows(), speedWarning)) << tmux.Run({"capture-pane", "-p", "-t", "door"});
    tmux.Run({"send-keys", "-t", "door", "n"});
    EXPECT_TRUE(tmux.WaitForScreen([&](const std::vector<std::string>& rows) {
        return shows(rows, "colourpager ended 0") && shows(rows, speedWarning) && shows(rows, configWarning) &&
               shows(rows, "colourpager: caller: 25 rows (the window size), ANSI (the default)");
    })) << tmux.Run({"capture-pane", "-p", "-t", "door"});
}

// Where standard error is not the terminal the pages cleared, the warning
// stands where it was written: it is not named twice.
TEST(RunWarnings, AreNamedOnceWhereStandardErrorIsNotTheTerminal)
{
    TempFile text(Text);
    // The charset the screen reads: a UTF-8 locale would otherwise send
    // UTF-8, and a prompt's frame read as code page 437 overflows its row.
    PtyChild child({"--charset", "cp437", "--poll-us", "0", text.Path(), "fast"}, Feed::Cp437);
    ASSERT_TRUE(child.WaitFor([](const screen::Screen& screen) { return screen.RowText(1) == "Aa4"; }))
        << child.Screen().Text();
    child.Type("\r");
    EXPECT_EQ(child.WaitForExit(), 0);
    EXPECT_EQ(child.Errors(), "colourpager: SPEED \"fast\" is not a number: the prompts take 5\n");
}

} // namespace
} // namespace e2e
