// The colourising pager: pages of ScreenLength - 1 lines with the More prompt
// on the bottom row, the held-back line shown first once the caller goes on,
// the prompt area blanked before the text goes on and before the Press-Enter
// prompt, the stop path, display lines of at most 80 characters with no byte
// lost, and each character's colour text.
#include <gtest/gtest.h>

#include <regex>
#include <utility>

#include "module/pager/ColourPager.h"
#include "module/prompts/data/MoreFrames.h"
#include "module/settings/Settings.h"
#include "module/term/Terminal.h"
#include "tests/module/DrawingCheck.h"
#include "tests/module/NamedCases.h"
#include "tests/module/PromptLog.h"
#include "tests/support/Screen.h"

namespace {

constexpr int16_t DefaultColours[ColourClassCount] = {7, 15, 11, 9, 8, 3, 7};
const std::string Blank17(17, ' ');

// A newly loaded module whose settings ModuleMain has settled to the
// defaults; the pager is called directly, so a test chooses its speed and
// colours.
recording::HostState& PrepareHost(int16_t screenLength, int16_t speedFactor = 5)
{
    auto& host = recording::Install();
    host.screenLength = screenLength;
    recording::ApplyCaller();
    SpeedFactor = speedFactor;
    std::copy(std::begin(DefaultColours), std::end(DefaultColours), ColourClassTable);
    return host;
}

// "L1\nL2\n..." up to line n.
std::string NumberedLines(int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "L" + std::to_string(i) + "\n";
    return text;
}

// n characters of a pattern in which every position shows which one it is,
// so a dropped or repeated byte changes what the lines show.
std::string Pattern(int from, int n)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text;
    for (int i = from; i < from + n; ++i)
        text += alphabet[static_cast<size_t>(i) % alphabet.size()];
    return text;
}

bool IsColourText(const std::string& escapedText)
{
    for (const char* colour : AnsiColourTable)
        if (escapedText == recording::Escape(colour))
            return true;
    return false;
}

// What the pager did, a few words per step, joined by blanks:
//   open, clear, [text] for a display line ended by its line feed, @C,R for
//   GotoXY(C, R), blank for the 17 spaces, mK for a More frame, enter for the
//   Press-Enter prompt's style choice, poll for each key poll, close.
// Colour texts are left out (the colour tests check them); anything else
// shows as print:text, so it cannot go unnoticed.
std::string Transcript(const recording::HostState& host)
{
    static const std::regex position(R"(^\\e\[(-?[0-9]+);(-?[0-9]+)H$)");
    std::vector<std::string> steps;
    std::string pending;
    int64_t polls = 0;
    auto catchUpPolls = [&](int64_t until) {
        for (; polls < until; ++polls)
            steps.push_back("poll");
    };
    for (const auto& call : host.calls) {
        catchUpPolls(call.pollsBefore);
        const std::string& line = call.line;
        if (line.rfind("HostPutChar(", 0) == 0) {
            pending += static_cast<char>(std::stoi(line.substr(12)));
        } else if (line.rfind("HostOpenFile(", 0) == 0) {
            steps.push_back("open");
        } else if (line.rfind("HostCloseFile(", 0) == 0) {
            steps.push_back("close");
        } else if (line.rfind("HostCall117(", 0) == 0) {
            if (steps.empty() || steps.back() != "enter")
                steps.push_back("enter");
        } else if (line.rfind("HostPrint(", 0) == 0) {
            const std::string text = promptlog::PrintedText(line);
            std::smatch match;
            if (text == "\\e[2J") {
                steps.push_back("clear");
            } else if (std::regex_match(text, match, position)) {
                steps.push_back("@" + match[2].str() + "," + match[1].str());
            } else if (text == Blank17) {
                steps.push_back("blank");
            } else if (text == "\\x0a") {
                steps.push_back("[" + recording::Escape(pending) + "]");
                pending.clear();
            } else if (IsColourText(text)) {
                continue;
            } else {
                bool frame = false;
                // m2 and m4 are the same text, as are m1 and m5, m8 and m10.
                for (int k = 0; k < MoreFrameCount && !frame; ++k)
                    if (text == recording::Escape(MoreFrames[k])) {
                        steps.push_back("m" + std::to_string(k));
                        frame = true;
                    }
                if (!frame)
                    steps.push_back("print:" + text);
            }
        }
    }
    catchUpPolls(host.polls);
    if (!pending.empty())
        steps.push_back("unended:" + recording::Escape(pending));
    std::string joined;
    for (const auto& step : steps)
        joined += (joined.empty() ? "" : " ") + step;
    return joined;
}

// The display lines the pager showed, in order.
std::vector<std::string> DisplayLines(const recording::HostState& host)
{
    std::vector<std::string> lines;
    std::string pending;
    for (const auto& call : host.calls) {
        if (call.line.rfind("HostPutChar(", 0) == 0)
            pending += static_cast<char>(std::stoi(call.line.substr(12)));
        else if (call.line == "HostPrint(\"\\x0a\")")
            lines.push_back(std::exchange(pending, std::string()));
    }
    return lines;
}

std::vector<recording::ScriptedKey> Keys(std::initializer_list<recording::ScriptedKey> keys)
{
    return keys;
}

// Each prompt below is answered in its first pass: a More prompt then sends
// nothing at all and shows in the transcript as one poll.
const auto GoOn = recording::ScriptedKey{'y', 1};
const auto Stop = recording::ScriptedKey{'n', 1};
const auto Enter = recording::ScriptedKey{13, 1};

struct PagingCase {
    const char* name;
    int16_t screenLength;
    int16_t speedFactor;
    std::string file;
    std::vector<recording::ScriptedKey> keys;
    std::string transcript;
};

class ColourPagerPaging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(ColourPagerPaging, ShowsPagesWithTheMorePromptBetweenThem)
{
    const PagingCase& c = GetParam();
    auto& host = PrepareHost(c.screenLength, c.speedFactor);
    host.files["text.txt"] = c.file;
    host.keys = c.keys;

    EXPECT_EQ(ColourPager("text.txt"), 0);

    EXPECT_EQ(Transcript(host), c.transcript);
    EXPECT_EQ(host.calls.front().line, "HostOpenFile(\"text.txt\", \"rt\")");
    EXPECT_EQ(host.openFiles, 0);
    EXPECT_EQ(host.readsPastEnd, 0);
    EXPECT_EQ(host.nextKey, c.keys.size());
    EXPECT_FALSE(host.ranOutOfKeys);
}

const std::string EndOnRow4 = "@33,4 blank @1,4 enter @1,4 poll close";

INSTANTIATE_TEST_SUITE_P(
    Files, ColourPagerPaging,
    ::testing::Values(
        PagingCase{"EmptyFile", 4, 5, "", Keys({Enter}), "open clear " + EndOnRow4},
        PagingCase{"OneLineShortOfAPage", 4, 5, NumberedLines(3), Keys({Enter}),
                   "open clear [L1] [L2] [L3] " + EndOnRow4},
        PagingCase{"APageAndTheBottomRow", 4, 5, NumberedLines(4), Keys({GoOn, Enter}),
                   "open clear [L1] [L2] [L3] poll @33,4 blank @1,4 [L4] " + EndOnRow4},
        PagingCase{"TwoPromptsForSevenLines", 4, 5, NumberedLines(7), Keys({GoOn, GoOn, Enter}),
                   "open clear [L1] [L2] [L3] poll @33,4 blank @1,4 [L4] [L5] [L6] poll @33,4 blank @1,4 [L7] " +
                       EndOnRow4},
        PagingCase{"EightLinesEndAfterTheSecondPage", 4, 5, NumberedLines(8), Keys({GoOn, GoOn, Enter}),
                   "open clear [L1] [L2] [L3] poll @33,4 blank @1,4 [L4] [L5] [L6] poll @33,4 blank @1,4 [L7] [L8] " +
                       EndOnRow4},
        PagingCase{"StopAtTheFirstPrompt", 4, 5, NumberedLines(7), Keys({Stop}),
                   "open clear [L1] [L2] [L3] poll close"},
        PagingCase{"StopAtTheSecondPrompt", 4, 5, NumberedLines(7), Keys({GoOn, Stop}),
                   "open clear [L1] [L2] [L3] poll @33,4 blank @1,4 [L4] [L5] [L6] poll close"},
        PagingCase{"AStopLeavesThePromptsFrame", 4, 0, NumberedLines(5), Keys({{'n', 3}}),
                   "open clear [L1] [L2] [L3] poll @33,4 m2 poll @33,4 m3 poll close"},
        PagingCase{"FramesAreBlankedWhenTheCallerGoesOn", 4, 0, NumberedLines(4), Keys({{'y', 2}, Enter}),
                   "open clear [L1] [L2] [L3] poll @33,4 m2 poll @33,4 blank @1,4 [L4] " + EndOnRow4},
        PagingCase{
            "ScreenLengthTwoPromptsBeforeEveryLineButTheFirst", 2, 5, NumberedLines(3), Keys({GoOn, GoOn, Enter}),
            "open clear [L1] poll @33,2 blank @1,2 [L2] poll @33,2 blank @1,2 [L3] @33,2 blank @1,2 enter @1,2 poll close"},
        PagingCase{
            "ScreenLengthOnePromptsOnceOnTheTopRowBeforeTheFirstLine", 1, 0, NumberedLines(3), Keys({{'y', 2}, Enter}),
            "open clear poll @33,1 m2 poll @33,1 blank @1,1 [L1] [L2] [L3] @33,1 blank @1,1 enter @1,1 poll close"},
        PagingCase{"ScreenLengthZeroNeverPrompts", 0, 5, NumberedLines(3), Keys({Enter}),
                   "open clear [L1] [L2] [L3] @33,0 blank @1,0 enter @1,23 poll close"},
        PagingCase{"EachDisplayLineOfALongLineCountsForPaging", 3, 5, "a\n" + Pattern(0, 100) + "\nb\n",
                   Keys({GoOn, Enter}),
                   "open clear [a] [" + Pattern(0, 80) + "] poll @33,3 blank @1,3 [" + Pattern(80, 20) +
                       "] [b] @33,3 blank @1,3 enter @1,3 poll close"},
        PagingCase{"AHeldCharacterAtThePageEndStartsTheNextPage", 2, 5, Pattern(0, 81), Keys({GoOn, Enter}),
                   "open clear [" + Pattern(0, 80) + "] poll @33,2 blank @1,2 [" + Pattern(80, 1) +
                       "] @33,2 blank @1,2 enter @1,2 poll close"},
        PagingCase{"StopWhileACharacterIsHeld", 2, 5, "a\n" + Pattern(0, 81), Keys({GoOn, Stop}),
                   "open clear [a] poll @33,2 blank @1,2 [" + Pattern(0, 80) + "] poll close"}),
    CaseName());

TEST(ColourPagerFailure, AFileThatCannotBeOpenedSendsNothing)
{
    auto& host = PrepareHost(24);
    host.files["other.txt"] = "text\n";
    EXPECT_EQ(ColourPager("missing.txt"), 1);
    EXPECT_EQ(recording::CallLines(), std::vector<std::string>{"HostOpenFile(\"missing.txt\", \"rt\")"});
    EXPECT_EQ(host.output, "");
    EXPECT_EQ(host.polls, 0);
}

TEST(ColourPagerScreenLength, IsReadAfreshAtEveryUse)
{
    auto& host = PrepareHost(4);
    host.files["text.txt"] = NumberedLines(10);
    host.keys = {GoOn, GoOn, Enter};
    // The caller's screen grows to six lines while the first prompt waits.
    host.beforePoll = [&host](int64_t polls) {
        if (polls == 0) {
            host.screenLength = 6;
            recording::ApplyCaller();
        }
    };
    EXPECT_EQ(ColourPager("text.txt"), 0);
    EXPECT_EQ(Transcript(host), "open clear [L1] [L2] [L3] poll @33,6 blank @1,6 [L4] [L5] [L6] [L7] [L8] poll "
                                "@33,6 blank @1,6 [L9] [L10] @33,6 blank @1,6 enter @1,6 poll close");
}

TEST(ColourPagerScreenLength, TheLineCounterWrapsIn16Bits)
{
    // With a screen length of 0 the counter must come round to -1: after
    // 65,536 display lines the More prompt runs once, before the last is shown.
    auto& host = PrepareHost(0);
    std::string file;
    for (int i = 0; i < 65536; ++i)
        file += "a\n";
    host.files["text.txt"] = file;
    host.keys = {GoOn, Enter};
    EXPECT_EQ(ColourPager("text.txt"), 0);

    EXPECT_EQ(host.polls, 2);
    size_t linesBeforePrompt = 0;
    for (const auto& call : host.calls) {
        if (call.pollsBefore > 0)
            break;
        if (call.line == "HostPrint(\"\\x0a\")")
            ++linesBeforePrompt;
    }
    EXPECT_EQ(linesBeforePrompt, 65535u);
    EXPECT_EQ(DisplayLines(host).size(), 65536u);
}

struct LinesCase {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
};

class ColourPagerLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ColourPagerLines, CutsTheFileIntoDisplayLinesOfAtMost80WithNoByteLost)
{
    auto& host = PrepareHost(0);
    host.files["text.txt"] = GetParam().file;
    host.keys = {Enter};
    EXPECT_EQ(ColourPager("text.txt"), 0);
    EXPECT_EQ(DisplayLines(host), GetParam().lines);
    EXPECT_EQ(host.readsPastEnd, 0);
    EXPECT_EQ(host.openFiles, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ColourPagerLines,
    ::testing::Values(
        LinesCase{"EightyCharactersAreOneLine", Pattern(0, 80) + "\nend\n", {Pattern(0, 80), "end"}},
        LinesCase{"EightyOneShowTheLastAlone", Pattern(0, 81) + "\nend\n", {Pattern(0, 80), Pattern(80, 1), "end"}},
        LinesCase{"AHundredShow80Then20", Pattern(0, 100) + "\n", {Pattern(0, 80), Pattern(80, 20)}},
        LinesCase{"A160AreTwoFullLines", Pattern(0, 160) + "\nend\n", {Pattern(0, 80), Pattern(80, 80), "end"}},
        LinesCase{"A161LeaveOneAlone", Pattern(0, 161) + "\n", {Pattern(0, 80), Pattern(80, 80), Pattern(160, 1)}},
        LinesCase{"TheHeldCharacterIsTheFilesLastByte", Pattern(0, 81), {Pattern(0, 80), Pattern(80, 1)}},
        LinesCase{"EightyAtTheEndWithoutANewline", Pattern(0, 80), {Pattern(0, 80)}},
        LinesCase{"ALastLineWithoutANewline", "ab\ncd", {"ab", "cd"}},
        LinesCase{"ANewlineAtTheEndAddsNoLine", "ab\n", {"ab"}},
        LinesCase{"EmptyLinesAreShown", "\n\nab\n\n", {"", "", "ab", ""}},
        LinesCase{"ZeroBytesShowNothing", std::string("a\0b\0\n", 5), {"ab"}},
        LinesCase{
            "AZeroByteTakesAPlace", std::string(1, '\0') + Pattern(0, 80) + "\n", {Pattern(0, 79), Pattern(79, 1)}},
        LinesCase{
            "AHeldZeroByteStartsTheNextLine", Pattern(0, 80) + std::string(1, '\0') + "b\n", {Pattern(0, 80), "b"}},
        LinesCase{"AHeldZeroByteAtTheEndIsAnEmptyLine", Pattern(0, 80) + std::string(1, '\0'), {Pattern(0, 80), ""}},
        LinesCase{"AZeroByteAloneIsAnEmptyLine", std::string(1, '\0'), {""}}),
    CaseName());

TEST(ColourPagerLines, OnlyTheLowEightBitsOfAReadCharacterCount)
{
    const std::string file = Pattern(0, 81) + "\n\xb3x\n\ny";
    auto& plain = PrepareHost(0);
    plain.files["text.txt"] = file;
    plain.keys = {Enter};
    ColourPager("text.txt");
    const std::vector<std::string> expected = recording::CallLines();

    for (uint16_t highBits : std::initializer_list<uint16_t>{0x0100, 0x7f00, 0xff00}) {
        SCOPED_TRACE("high bits " + std::to_string(highBits));
        auto& host = PrepareHost(0);
        host.files["text.txt"] = file;
        host.keys = {Enter};
        host.readCharHighBits = highBits;
        ColourPager("text.txt");
        EXPECT_EQ(recording::CallLines(), expected);
    }
}

// The bytes from the screen clear up to the blanking before the
// Press-Enter prompt: the text and its colour texts.
std::string TextBytes(const recording::HostState& host)
{
    const size_t end = host.output.find("\033[24;33H");
    return host.output.substr(0, end);
}

struct ColourCase {
    const char* name;
    int16_t cachedBefore; // CurrentColour when the pager starts
    std::string file;
    std::string sent;
};

class ColourPagerColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourPagerColours, SendsEachCharactersClassColourOnlyWhenItChanges)
{
    auto& host = PrepareHost(24);
    host.files["text.txt"] = GetParam().file;
    host.keys = {Enter};
    CurrentColour = GetParam().cachedBefore;
    EXPECT_EQ(ColourPager("text.txt"), 0);
    EXPECT_EQ(recording::Escape(TextBytes(host)), recording::Escape("\033[2J" + GetParam().sent));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ColourPagerColours,
    ::testing::Values(
        ColourCase{"HiFortyTwo", 3, "Hi, 42.\n", "\033[0;37mH\033[1;37mi\033[1;34m, \033[1;36m42\033[1;34m.\n"},
        ColourCase{"ALineOfSpacesSendsNoColour", -1, "     \n", "     \n"},
        ColourCase{"ACarriageReturnSendsNoColour", 0, "A\rb\r\n", "\033[0;37mA\r\033[1;37mb\r\n"},
        ColourCase{"ATabHasTheOtherColour", 0, "\tA\n", "\033[0;36m\t\033[0;37mA\n"},
        ColourCase{"TheFilesOwnEscapeSequenceIsColouredByteByByte", 0, "\033[1;31mX\n",
                   "\033[0;36m\033\033[1;30m[\033[1;36m1\033[0;36m;\033[1;36m31\033[1;37mm\033[0;37mX\n"},
        ColourCase{"TheCacheCarriesAcrossLines", 0, "AB\nCD\n", "\033[0;37mAB\nCD\n"},
        ColourCase{"AFirstCharacterInTheCachedColourSendsNone", 7, "A\n", "A\n"},
        ColourCase{"BracketsAndHighBytes", 0, "(x)\xb3", "\033[1;30m(\033[1;37mx\033[1;30m)\033[0;37m\xb3\n"}),
    CaseName());

TEST(ColourPagerColours, EveryByteHasTheColourOfItsClass)
{
    // Seven different colours, so the colour text tells the class.
    const int16_t classColours[ColourClassCount] = {1, 2, 4, 5, 6, 10, 13};
    struct ClassBytes {
        const char* name;
        std::string bytes;
        int entry; // -1: sent without a colour text; -2: not sent at all
    };
    const ClassBytes classes[] = {
        {"upper-case letters", "AMZ", 0},
        {"lower-case letters", "amz", 1},
        {"digits", "059", 2},
        {"full stop and comma", ".,", 3},
        {"brackets", "()<>[]{}", 4},
        {"other", std::string("@\\^_`|~\x7f/:;-!\"#+=?\t\x1b\x01\x1f", 22), 5},
        {"high bytes", "\x80\xb3\xe9\xff", 6},
        {"space and carriage return", " \r", -1},
        {"zero byte", std::string(1, '\0'), -2},
    };
    for (const ClassBytes& c : classes)
        for (char byte : c.bytes) {
            SCOPED_TRACE(std::string(c.name) + ": byte " + std::to_string(static_cast<uint8_t>(byte)));
            auto& host = PrepareHost(24);
            std::copy(std::begin(classColours), std::end(classColours), ColourClassTable);
            host.files["text.txt"] = std::string(1, byte) + "\n";
            host.keys = {Enter};
            CurrentColour = -1;
            ColourPager("text.txt");
            std::string expected = "\033[2J";
            if (c.entry >= 0)
                expected += AnsiColourTable[classColours[c.entry]];
            if (c.entry != -2)
                expected += byte;
            EXPECT_EQ(recording::Escape(TextBytes(host)), recording::Escape(expected + "\n"));
            // Sent as a value 0 to 255, never as a negative char.
            const std::string putChar = "HostPutChar(" + std::to_string(static_cast<uint8_t>(byte)) + ")";
            const auto lines = recording::CallLines();
            EXPECT_EQ(std::count(lines.begin(), lines.end(), putChar), c.entry == -2 ? 0 : 1);
        }
}

// Every code page 437 byte from 0x80 up, each beside a character of another
// class, so that a byte taken anywhere for a negative number (its class, its
// colour, its place in the line, its glyph on the screen) shows in a cell.
TEST(ColourPagerColours, EveryHighByteKeepsItsGlyphPlaceAndColourAmongEveryClass)
{
    // Seven different colours, so a cell's colour tells the class.
    const int16_t classColours[ColourClassCount] = {1, 2, 4, 5, 6, 10, 13};
    // One character of each other class, in the classes' order; the space
    // takes no colour of its own.
    const std::string others = "Az5,]~ ";
    std::string file;
    for (int byte = 0x80; byte <= 0xff; ++byte) {
        file += static_cast<char>(byte);
        file += others[static_cast<size_t>(byte) % others.size()];
    }
    // 256 bytes: display lines of 80, 80, 80 and 16.
    auto& host = PrepareHost(24);
    std::copy(std::begin(classColours), std::end(classColours), ColourClassTable);
    host.files["text.txt"] = file + "\n";
    host.keys = {Enter};
    CurrentColour = -1;
    EXPECT_EQ(ColourPager("text.txt"), 0);

    screen::Screen screen(24, 80);
    screen.FeedModuleOutput(TextBytes(host));
    for (size_t i = 0; i < file.size(); ++i) {
        const auto byte = static_cast<uint8_t>(file[i]);
        const int row = static_cast<int>(i / 80) + 1;
        const int column = static_cast<int>(i % 80) + 1;
        SCOPED_TRACE("byte " + std::to_string(byte) + " at row " + std::to_string(row) + ", column " +
                     std::to_string(column));
        const screen::Cell cell = screen.At(row, column);
        EXPECT_EQ(cell.glyph, byte);
        if (byte == ' ')
            continue;
        EXPECT_EQ(cell.colour, byte >= 0x80 ? classColours[6] : classColours[others.find(static_cast<char>(byte))]);
    }
    EXPECT_EQ(screen.RowText(5), "");

    // Each went to the host as its value, 128 to 255, once.
    const auto lines = recording::CallLines();
    for (int byte = 0x80; byte <= 0xff; ++byte)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "HostPutChar(" + std::to_string(byte) + ")"), 1)
            << "byte " << byte;
}

TEST(ColourPagerColours, TheCacheIsForgottenAfterGoingOnFromAMorePrompt)
{
    // Both lines are light grey: without forgetting, the second would go out
    // without a colour text and show in the colour the prompt left.
    auto& host = PrepareHost(2);
    host.files["text.txt"] = "A\nB\n";
    host.keys = {GoOn, Enter};
    EXPECT_EQ(ColourPager("text.txt"), 0);
    const std::string blankPrompt = "\033[2;33H" + Blank17 + "\033[2;1H";
    EXPECT_EQ(recording::Escape(host.output),
              recording::Escape("\033[2J\033[0;37mA\n" + blankPrompt + "\033[0;37mB\n" + blankPrompt + "\033[2;1H"));
    // Fixed texts are their own formats; cursor positions go through "%s".
    const std::vector<std::string> formats = {"\033[2J",    "\033[0;37m", "\n", "%s",    Blank17, "%s",
                                              "\033[0;37m", "\n",         "%s", Blank17, "%s",    "%s"};
    EXPECT_EQ(host.printFormats, formats);
}

TEST(ColourPagerScreen, EveryPageShowsScreenLengthMinusOneNewLinesAboveThePrompt)
{
    auto& host = PrepareHost(24);
    std::string file;
    for (int i = 1; i <= 50; ++i)
        file += "Line " + std::to_string(i) + "\n";
    host.files["text.txt"] = file;
    host.keys = {GoOn, GoOn, Enter};

    screen::Screen screen(24, 80);
    size_t fed = 0;
    std::vector<std::string> checks;
    // Polled in order: the first More prompt, the second, the Press-Enter prompt.
    const int firstLineShown[] = {1, 24, 28};
    host.beforePoll = [&](int64_t polls) {
        screen.FeedModuleOutput(std::string_view(host.output).substr(fed));
        fed = host.output.size();
        SCOPED_TRACE("prompt " + std::to_string(polls + 1));
        for (int row = 1; row <= 23; ++row)
            EXPECT_EQ(screen.RowText(row), "Line " + std::to_string(firstLineShown[polls] + row - 1)) << "row " << row;
        EXPECT_EQ(screen.RowText(24), "");
        EXPECT_EQ(screen.CursorRow(), 24);
        EXPECT_EQ(screen.CursorColumn(), 1);
    };
    EXPECT_EQ(ColourPager("text.txt"), 0);
    EXPECT_EQ(host.polls, 3);
}

struct FullPageCase {
    const char* name;
    int16_t screenLength;
    int lines;       // of the file, the last of them ending a full page
    int morePrompts; // before the last page, each answered in its first pass
};

class ColourPagerLastPage : public ::testing::TestWithParam<FullPageCase> {};

// A file that fills its last page to the row above the bottom one: the
// Press-Enter prompt animates on the bottom row and every line of the page,
// the file's last line included, stays readable above it.
TEST_P(ColourPagerLastPage, StaysReadableWhileThePressEnterPromptAnimatesBelowIt)
{
    const FullPageCase& c = GetParam();
    // Style 2 writes columns 1 to 79 in turn: on a text row it would leave
    // nothing of the line readable.
    constexpr int16_t WidestStyle = 2;
    const grids::GridAnimation grid = grids::LoadPressEnterGrids().at(WidestStyle);
    const auto frameCount = static_cast<int>(grid.frames.size());
    const int drawings = frameCount + 1; // f2 ... fN, f1, f2

    auto& host = PrepareHost(c.screenLength, 0);
    std::string file;
    for (int i = 1; i <= c.lines; ++i)
        file += "Line " + std::to_string(i) + "\n";
    host.files["text.txt"] = file;
    host.randomNumbers = {WidestStyle};
    host.keys.assign(static_cast<size_t>(c.morePrompts), GoOn);
    host.keys.push_back({13, drawings + 1});

    const int bottomRow = c.screenLength;
    const int firstLineShown = c.lines - (bottomRow - 1) + 1;
    screen::Screen screen(bottomRow, 80);
    grids::RowSnapshot before;
    int checked = 0;
    host.beforePoll = [&, fed = size_t{0}](int64_t polls) mutable {
        screen.FeedModuleOutput(std::string_view(host.output).substr(fed));
        fed = host.output.size();
        if (polls < c.morePrompts)
            return;
        const int drawing = static_cast<int>(polls - c.morePrompts);
        SCOPED_TRACE("drawing " + std::to_string(drawing));
        for (int row = 1; row < bottomRow; ++row)
            ASSERT_EQ(screen.RowText(row), "Line " + std::to_string(firstLineShown + row - 1)) << "row " << row;
        if (drawing == 0) {
            EXPECT_EQ(screen.RowText(bottomRow), "");
            EXPECT_EQ(screen.CursorRow(), bottomRow);
            before = grids::SnapshotRow(screen, bottomRow);
            return;
        }
        ExpectDrawing(screen, bottomRow, grid.frames[static_cast<size_t>(drawing % frameCount)], grid.column, before);
        ++checked;
    };

    EXPECT_EQ(ColourPager("text.txt"), 0);
    EXPECT_EQ(checked, drawings);
    EXPECT_FALSE(host.ranOutOfKeys);
}

INSTANTIATE_TEST_SUITE_P(FullLastPages, ColourPagerLastPage,
                         ::testing::Values(FullPageCase{"OnePageOf23LinesOn24Rows", 24, 23, 0},
                                           FullPageCase{"ScrolledOnceTo47LinesOn24Rows", 24, 47, 2},
                                           FullPageCase{"ScrolledTwiceTo73LinesOn25Rows", 25, 73, 3},
                                           FullPageCase{"OnePageOf29LinesOn30Rows", 30, 29, 0},
                                           FullPageCase{"OnePageOf49LinesOn50Rows", 50, 49, 0}),
                         CaseName());

TEST(ColourPagerScreen, TheHeldLineShowsOnTheBottomRowInItsOwnColourAfterAFrame)
{
    // m2 ends in blue; the held line's first letter has the colour the cache
    // still holds from the line before it.
    auto& host = PrepareHost(5, 0);
    host.files["text.txt"] = "LINE A\nLINE B\nLINE C\nLINE D\nLINE E\n";
    host.keys = {{'y', 2}, Enter};
    EXPECT_EQ(ColourPager("text.txt"), 0);

    screen::Screen screen(5, 80);
    screen.FeedModuleOutput(host.output);
    EXPECT_EQ(screen.RowText(1), "LINE B");
    EXPECT_EQ(screen.RowText(4), "LINE E"); // scrolled up with the row it was shown on, the prompt blanked
    EXPECT_EQ(screen.RowText(5), "");
    for (int column = 1; column <= 6; ++column) {
        if (column != 5) {
            EXPECT_EQ(screen.At(4, column).colour, 7) << "column " << column;
        }
    }
}

TEST(ColourPagerScreen, AStopLeavesTheFrameOnTheBottomRow)
{
    auto& host = PrepareHost(5, 0);
    host.files["text.txt"] = NumberedLines(9);
    host.keys = {{'n', 2}};
    EXPECT_EQ(ColourPager("text.txt"), 0);

    screen::Screen screen(5, 80);
    screen.FeedModuleOutput(host.output);
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(screen.RowText(row), "L" + std::to_string(row));
    EXPECT_EQ(screen.RowText(5), std::string(32, ' ') + "[MoRe] [{]  MoRe");
    EXPECT_EQ(host.call117Calls, 0);
    EXPECT_EQ(host.calls.back().line, "HostCloseFile(\"text.txt\")");
}

} // namespace
