// A caller's session under a pseudo-terminal: pages in class colours, the
// animated More prompt and its keys, the Press-Enter prompt, the screen
// length and the charset as the terminal gives them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>
#include <sys/ioctl.h>
#include <unistd.h>

#include "tests/e2e/Child.h"
#include "tests/e2e/DropFiles.h"
#include "tests/e2e/ScreenChecks.h"
#include "tests/e2e/Texts.h"
#include "tests/e2e/Tmux.h"

namespace e2e {
namespace {

constexpr int MoreRow = 25;       // the bottom row of the 25-row window
constexpr int PointerColumn = 41; // its swinging pointer
constexpr std::string_view SessionEnd = "\033[0m\r\n";

// Every cell of the row that is not a blank shows the character of the text
// in the colour of its class.
void ExpectInClassColours(const screen::Screen& screen, int row, const std::string& text)
{
    SCOPED_TRACE("row " + std::to_string(row));
    ASSERT_EQ(screen.RowText(row), text);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto character = static_cast<uint8_t>(text[i]);
        if (character == ' ')
            continue;
        EXPECT_EQ(screen.At(row, static_cast<int>(i) + 1).colour, DefaultClassColour(character))
            << "column " << i + 1 << " '" << text[i] << "'";
    }
}

// Fast frames (SPEED 1: a frame every 101 polls of 50 us) keep the tests short.
std::vector<std::string> FastRun(const std::string& path)
{
    return {"--charset", "cp437", "--poll-us", "50", path, "1"};
}

TEST(PagerSession, PagesGoOnWithYAndEnterAndEndAtThePressEnterPrompt)
{
    TempFile text(NumberedLines(60));
    PtyChild child(FastRun(text.Path()), Feed::Cp437);

    ASSERT_TRUE(child.WaitFor([](const screen::Screen& screen) { return ShowsMoreOnRow(screen, MoreRow); }))
        << child.Screen().Text();
    for (int row = 1; row < MoreRow; ++row)
        ExpectInClassColours(child.Screen(), row, NumberedLine(row));

    const uint8_t pointer = child.Screen().At(MoreRow, PointerColumn).glyph;
    EXPECT_TRUE(child.WaitFor([pointer](const screen::Screen& screen) {
        return screen.At(MoreRow, PointerColumn).glyph != pointer;
    })) << "the More prompt does not animate";

    child.Type("y");
    ASSERT_TRUE(child.WaitFor([](const screen::Screen& screen) {
        return screen.RowText(24) == NumberedLine(48) && ShowsMoreOnRow(screen, MoreRow);
    })) << child.Screen().Text();
    ExpectInClassColours(child.Screen(), 1, NumberedLine(25));

    child.Type("\r");
    // The last line stands on row 24 and the Press-Enter frames come below it.
    ASSERT_TRUE(child.WaitFor([](const screen::Screen& screen) {
        return screen.RowText(24) == NumberedLine(60) && screen.RowText(MoreRow) != "";
    })) << child.Screen().Text();
    ExpectInClassColours(child.Screen(), 23, NumberedLine(59));
    ExpectInClassColours(child.Screen(), 24, NumberedLine(60));
    EXPECT_FALSE(ShowsMoreOnRow(child.Screen(), MoreRow)) << "the More prompt is not blanked";

    child.Type("\r");
    EXPECT_EQ(child.WaitForExit(), 0);
    EXPECT_TRUE(child.Output().ends_with(SessionEnd));
}

TEST(PagerSession, NStopsAtTheMorePrompt)
{
    TempFile text(NumberedLines(60));
    PtyChild child(FastRun(text.Path()), Feed::Cp437);
    ASSERT_TRUE(child.WaitFor([](const screen::Screen& screen) { return ShowsMoreOnRow(screen, MoreRow); }));

    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0);
    // The closing CR LF has moved everything up a row, the shell's prompt
    // coming up below; the prompt left on the bottom row was erased first,
    // so none stands above the shell's.
    EXPECT_EQ(child.Screen().RowText(23), NumberedLine(24));
    EXPECT_EQ(child.Screen().RowText(MoreRow - 1), "") << "the last frame stays";
    EXPECT_EQ(child.Screen().Text().find("MoRe"), std::string::npos) << child.Screen().Text();
    EXPECT_EQ(child.Output().find("\033[25;1H"), std::string::npos) << "a Press-Enter prompt ran";
}

TEST(PagerSession, ScreenLengthFollowsTheWindowSize)
{
    TempFile text(NumberedLines(60));
    constexpr int TallerRows = 30;
    // The screen helper has room for the taller window from the start; the
    // first page, 24 lines and the prompt, never reaches past row 25.
    PtyChild child(FastRun(text.Path()), Feed::Cp437,
                   {.rows = 25, .screenRows = TallerRows, .environment = {}, .program = {}});
    ASSERT_TRUE(child.WaitFor([](const screen::Screen& screen) { return ShowsMoreOnRow(screen, MoreRow); }));
    child.Resize(TallerRows, 80);
    EXPECT_TRUE(child.WaitFor([](const screen::Screen& screen) { return ShowsMoreOnRow(screen, TallerRows); }))
        << child.Screen().Text();
    // No frozen copy of the prompt stays on the old bottom row.
    EXPECT_EQ(child.Screen().RowText(MoreRow), "") << child.Screen().Text();
    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0);
}

// The same in a real terminal, tmux: after a resize the prompt animates on
// the new bottom row alone, and after n none is left above the shell.
TEST(PagerSession, LeavesNoPromptBehindInTmux)
{
    ASSERT_NE(FindProgram("tmux"), "") << "tmux is missing: run scripts/install-deps";
    TempFile text(NumberedLines(60));
    Tmux tmux;
    tmux.Run({"new-session", "-d", "-s", "door", "-x", "80", "-y", "25",
              std::string{COLOURPAGER_BINARY} + " --charset utf8 --poll-us 50 " + text.Path() + " 1"});
    tmux.Run({"set-option", "-t", "door", "remain-on-exit", "on"});
    const auto moreOn = [](const std::vector<std::string>& rows, size_t row) {
        return rows.size() > row && rows[row].find("MoRe") != std::string::npos;
    };
    ASSERT_TRUE(tmux.WaitForScreen([&](const std::vector<std::string>& rows) { return moreOn(rows, 25); }))
        << tmux.Run({"capture-pane", "-p", "-t", "door"});
    tmux.Run({"resize-window", "-t", "door", "-y", "40"});
    ASSERT_TRUE(tmux.WaitForScreen([&](const std::vector<std::string>& rows) { return moreOn(rows, 40); }))
        << tmux.Run({"capture-pane", "-p", "-t", "door"});
    EXPECT_FALSE(moreOn(tmux.Rows(), 25)) << tmux.Run({"capture-pane", "-p", "-t", "door"});
    tmux.Run({"send-keys", "-t", "door", "n"});
    EXPECT_TRUE(tmux.WaitForScreen([&](const std::vector<std::string>& rows) {
        for (const std::string& row : rows)
            if (row.find("MoRe") != std::string::npos)
                return false;
        return true;
    })) << tmux.Run({"capture-pane", "-p", "-t", "door"});
}

// Every code page 437 byte from 0x80 up, each beside a character of another
// class, reaches the caller's screen as its glyph in its class's colour,
// whether it goes out as code page 437 or as UTF-8: a byte taken for a
// negative char on its way (the module's classes, the output's translation)
// shows in a cell. The More prompt then animates below them.
class HighBytes : public testing::TestWithParam<const char*> {};

TEST_P(HighBytes, ShowEachGlyphInItsClassColour)
{
    const std::string others = "Az5,]~ ";
    std::vector<std::string> lines; // four of 32 high bytes each
    for (int byte = 0x80; byte <= 0xff; ++byte) {
        if ((byte - 0x80) % 32 == 0)
            lines.emplace_back();
        lines.back() += static_cast<char>(byte);
        lines.back() += others[static_cast<size_t>(byte) % others.size()];
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    text += NumberedLines(30);
    TempFile file(text);
    const std::string charset = GetParam();
    PtyChild child({"--charset", charset, "--poll-us", "50", file.Path(), "1"},
                   charset == "utf8" ? Feed::Utf8 : Feed::Cp437);

    ASSERT_TRUE(child.WaitFor([](const screen::Screen& screen) { return ShowsMoreOnRow(screen, MoreRow); }))
        << child.Screen().Text();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        ExpectInClassColours(child.Screen(), static_cast<int>(i) + 1, line.substr(0, line.find_last_not_of(' ') + 1));
    }
    const uint8_t pointer = child.Screen().At(MoreRow, PointerColumn).glyph;
    EXPECT_TRUE(child.WaitFor([pointer](const screen::Screen& screen) {
        return screen.At(MoreRow, PointerColumn).glyph != pointer;
    })) << "the More prompt does not animate";
    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Charsets, HighBytes, testing::Values("cp437", "utf8"),
                         [](const testing::TestParamInfo<const char*>& param) { return std::string{param.param}; });

// The text through a pipe, as less takes one: read from standard input, the
// keys from the terminal, in tmux.
class TextFromAPipe : public testing::TestWithParam<const char*> {};

TEST_P(TextFromAPipe, TakesItsKeysFromTheTerminal)
{
    ASSERT_NE(FindProgram("tmux"), "") << "tmux is missing: run scripts/install-deps";
    TempFile text(NumberedLines(60));
    Tmux tmux;
    tmux.Run({"new-session", "-d", "-s", "door", "-x", "80", "-y", "25",
              "cat " + text.Path() + " | " + COLOURPAGER_BINARY + " --charset utf8 --poll-us 50 " + GetParam() +
                  " 1; echo \"status $?\"; sleep 60"});
    const auto pageShown = [&](int first) {
        return tmux.WaitForScreen([&](const std::vector<std::string>& rows) {
            return rows.size() > 25 &&
                   rows[1].starts_with("L" + std::string(first < 10 ? "0" : "") + std::to_string(first) + " ") &&
                   rows[25].find("MoRe") != std::string::npos;
        });
    };
    ASSERT_TRUE(pageShown(1)) << tmux.Run({"capture-pane", "-p", "-t", "door"});
    tmux.Run({"send-keys", "-t", "door", "y"});
    EXPECT_TRUE(pageShown(25)) << tmux.Run({"capture-pane", "-p", "-t", "door"});
    tmux.Run({"send-keys", "-t", "door", "n"});
    EXPECT_TRUE(tmux.WaitForScreen([](const std::vector<std::string>& rows) {
        for (const std::string& row : rows)
            if (row == "status 0")
                return true;
        return false;
    })) << tmux.Run({"capture-pane", "-p", "-t", "door"});
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFromAPipe, testing::Values("-", "/dev/stdin"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return std::string{param.param} == "-" ? "Dash" : "DevStdin";
                         });

// Standard input's text is kept in memory, so it is read up to a limit:
// input longer than that is refused as soon as a byte past it comes, before
// the terminal is touched, even from a writer that never stops.
struct LimitCase {
    const char* name;
    const char* writer; // a shell command writing FILE -'s text
};

void PrintTo(const LimitCase& value, std::ostream* out)
{
    *out << value.name;
}

class StandardInputLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(StandardInputLimit, RefusesLongerInputAtOnce)
{
    PtyChild child({"sh", "-c", std::string{GetParam().writer} + " | " + COLOURPAGER_BINARY + " --stdin-limit 1 -"},
                   Feed::Cp437, {.environment = {}, .program = "sh"});
    EXPECT_EQ(child.WaitForExit(), 1);
    EXPECT_EQ(child.Errors(),
              "colourpager: \"-\": longer than 1 MB, the limit for standard input (--stdin-limit MB raises it)\n");
    EXPECT_EQ(child.Output(), "") << "the terminal was touched";
}

INSTANTIATE_TEST_SUITE_P(Cases, StandardInputLimit,
                         testing::Values(LimitCase{"OneByteOver", "head -c 1048577 /dev/zero"},
                                         LimitCase{"AWriterThatNeverStops", "cat /dev/zero"}),
                         [](const testing::TestParamInfo<LimitCase>& param) { return std::string{param.param.name}; });

TEST(PagerSession, ShowsStandardInputThatJustFitsItsLimit)
{
    PtyChild child({"sh", "-c",
                    std::string{"head -c 1048576 /dev/zero | tr '\\0' x | "} + COLOURPAGER_BINARY +
                        " --stdin-limit 1 --poll-us 50 - 1"},
                   Feed::Cp437, {.environment = {}, .program = "sh"});
    ASSERT_TRUE(child.WaitFor(ShowsMore)) << child.Screen().Text() << child.Errors();
    EXPECT_EQ(child.Screen().RowText(1), std::string(80, 'x'));
    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0);
    EXPECT_EQ(child.Errors(), "");
}

// Without a terminal for the keys (a run from cron, a service), FILE - ends
// before it reads anything: the writer's bytes are all still in the pipe,
// which never ends.
TEST(PagerSession, WithoutATerminalReadsNothingOfStandardInput)
{
    int text[2];
    ASSERT_EQ(::pipe2(text, O_CLOEXEC), 0);
    const Descriptor reading{text[0]};
    const Descriptor writing{text[1]};
    const std::string written(1000, 'x');
    ASSERT_EQ(::write(writing.Get(), written.data(), written.size()), static_cast<ssize_t>(written.size()));
    PipedChild child({"-"}, ChildStart().Input(reading.Get()).Under({"setsid", "--wait"}), Piped::ErrorsOnly);
    EXPECT_EQ(child.WaitForExit(), 2);
    EXPECT_EQ(child.Errors(), "colourpager: FILE \"-\": no terminal to take the keys from: /dev/tty: No such device "
                              "or address\n");
    int unread = 0;
    ASSERT_EQ(::ioctl(reading.Get(), FIONREAD, &unread), 0);
    EXPECT_EQ(unread, static_cast<int>(written.size()));
}

// A door's standard input is its caller: FILE - is a usage error there.
TEST(PagerSession, ADoorCannotReadItsTextFromStandardInput)
{
    TempFile dropFile(AnsiCallerDoorSys, "DOOR.SYS");
    const PipeRun run = RunWithPipes({"--dropfile", dropFile.Path(), "-"}, "text");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "colourpager: FILE \"-\" reads the text from standard input, which in a door is the "
                          "caller's: name the file to show\n");
    EXPECT_EQ(run.output, "");
}

TEST(PagerSession, AFixedScreenLengthIgnoresTheWindow)
{
    TempFile text(NumberedLines(60));
    std::vector<std::string> arguments = FastRun(text.Path());
    arguments.insert(arguments.begin(), {"--screen-length", "20"});
    PtyChild child(arguments, Feed::Cp437);
    ASSERT_TRUE(child.WaitFor([](const screen::Screen& screen) { return ShowsMoreOnRow(screen, 20); }))
        << child.Screen().Text();
    EXPECT_EQ(child.Screen().RowText(19), NumberedLine(19));
    EXPECT_EQ(child.Screen().RowText(MoreRow), "");
    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0);
}

struct LocaleCase {
    const char* name;
    const char* locale;
    Feed feed;
    std::string eAcute; // how the text's byte 0x82 reaches the terminal
};

// Failures name the case, not its bytes.
void PrintTo(const LocaleCase& value, std::ostream* out)
{
    *out << value.name;
}

class CharsetByLocale : public testing::TestWithParam<LocaleCase> {};

// Without --charset, a terminal with a UTF-8 locale gets UTF-8, any other the
// code page 437 bytes as they are.
TEST_P(CharsetByLocale, ChoosesWhatTheTerminalExpects)
{
    TempFile text(NumberedLines(3));
    PtyChild child(
        {"--poll-us", "50", text.Path(), "1"}, GetParam().feed,
        {.rows = 25, .screenRows = 0, .environment = {std::string{"LC_ALL="} + GetParam().locale}, .program = {}});
    ASSERT_TRUE(child.WaitFor([](const screen::Screen& screen) { return screen.RowText(3) == NumberedLine(3); }))
        << child.Screen().Text();
    // The e acute, in the colour of bytes above 127.
    EXPECT_NE(child.Output().find("\033[0;37m" + GetParam().eAcute), std::string::npos);
    EXPECT_EQ(child.Screen().At(1, 38).glyph, 0x82);
    child.Type("\r");
    EXPECT_EQ(child.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CharsetByLocale,
                         testing::Values(LocaleCase{"Utf8Locale", "C.UTF-8", Feed::Utf8, "\xc3\xa9"},
                                         LocaleCase{"PlainLocale", "C", Feed::Cp437, "\x82"}),
                         [](const testing::TestParamInfo<LocaleCase>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
