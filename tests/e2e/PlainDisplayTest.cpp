// The host's plain display for a caller without ANSI: the file as it
// stands, paged by the screen length behind a pause prompt that holds no
// escape sequence, and stopped for good by n.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

constexpr std::string_view PausePrompt = "-- More (Y/n) --";
constexpr std::string_view PauseErase = "\r                \r";

// count lines of the given length, each ended by CR LF (which the display
// sends as it stands: the file's LF goes out as CR LF again).
std::vector<std::string> LinesOf(int count, int length)
{
    std::vector<std::string> lines;
    for (int number = 1; number <= count; ++number) {
        std::string line = "L" + std::to_string(number) + " ";
        line.resize(static_cast<size_t>(length), static_cast<char>('a' + number % 26));
        lines.push_back(line + "\r\n");
    }
    return lines;
}

std::vector<std::string> Numbered(int count)
{
    std::vector<std::string> lines;
    for (int number = 1; number <= count; ++number)
        lines.push_back(NumberedLine(number) + "\r\n");
    return lines;
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct PagingCase {
    const char* name;
    std::vector<std::string> lines; // the file, line by line
    int screenLength;
    std::string keys;                // written ahead; standard input ends after them
    std::vector<size_t> pausesAfter; // numbers of the lines each pause follows
    bool stopped = false;            // the last pause's answer ends the display
};

void PrintTo(const PagingCase& value, std::ostream* out)
{
    *out << value.name;
}

// What the caller is sent: the lines, a pause and its erase after each line
// named, and nothing after a pause that stopped the display.
std::string ExpectedOutput(const PagingCase& paging)
{
    std::string expected;
    size_t nextPause = 0;
    for (size_t line = 1; line <= paging.lines.size(); ++line) {
        expected += paging.lines[line - 1];
        if (nextPause < paging.pausesAfter.size() && paging.pausesAfter[nextPause] == line) {
            expected += std::string{PausePrompt} + std::string{PauseErase};
            if (++nextPause == paging.pausesAfter.size() && paging.stopped)
                break;
        }
    }
    return expected;
}

class PlainPaging : public testing::TestWithParam<PagingCase> {};

TEST_P(PlainPaging, PausesWhereThePageIsFull)
{
    const PagingCase& paging = GetParam();
    std::string contents;
    for (const auto& line : paging.lines)
        contents += line;
    TempFile text(contents);
    const PipeRun run = RunWithPipes({"--no-ansi", "--screen-length", std::to_string(paging.screenLength), text.Path()},
                                     paging.keys);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, ExpectedOutput(paging));
    EXPECT_EQ(run.output.find('\033'), std::string::npos) << "an escape sequence reached a caller without ANSI";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainPaging,
    testing::Values(PagingCase{"ScreenLength0NeverPauses", Numbered(100), 0, "", {}},
                    // One row a page; no pause after the last line.
                    PagingCase{"ScreenLength1PausesAfterEveryRow", Numbered(4), 1, "yYy", {1, 2, 3}},
                    PagingCase{"ScreenLength24Pages23Rows", Numbered(50), 24, "y\r", {23, 46}},
                    // A file that fills its last page exactly gets no pause after it.
                    PagingCase{"ExactPagesEndWithoutAPause", Numbered(46), 24, "\r", {23}},
                    // Seven 200-character lines take 21 rows: two short lines fill the page.
                    PagingCase{"LongLinesCountTheirRows", Joined(LinesOf(7, 200), Numbered(5)), 24, "\r", {9}},
                    // 80 characters and the line end take one row, not two.
                    PagingCase{"FullWidthLinesTakeOneRow", LinesOf(30, 80), 24, "y", {23}},
                    PagingCase{"OtherKeysAreIgnored", Numbered(30), 24, "x q\033y", {23}},
                    PagingCase{"NStops", Numbered(60), 24, "nyy", {23}, true},
                    PagingCase{"CapitalNStops", Numbered(60), 5, "yN", {4, 8}, true}),
    [](const testing::TestParamInfo<PagingCase>& param) { return std::string{param.param.name}; });

// A line that wraps past the page: the character that starts the row below
// waits for the pause, so the pause's erase takes nothing of the text.
TEST(PlainDisplay, AWrapPastThePageLosesNoCharacter)
{
    const std::string wrapped = std::string(80, 'x') + "Wrapped on";
    TempFile text("first\r\n" + wrapped + "\r\nlast\r\n");
    const PipeRun run = RunWithPipes({"--no-ansi", "--screen-length", "3", text.Path()}, "y");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "first\r\n" + std::string(80, 'x') + std::string{PausePrompt} + std::string{PauseErase} +
                              "Wrapped on\r\nlast\r\n");
    EXPECT_EQ(RenderedText(run.output), "first\n" + std::string(80, 'x') + "\nWrapped on\nlast");
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// A screen narrower than the module's 80 columns gets the plain display:
// the module's prompt would wrap and scroll the page away. Its pages count
// the rows the wrapped lines take, so the pause comes on the bottom row with
// the page's first line still on the top one.
struct NarrowCase {
    const char* name;
    int columns;
    int rows;
};

void PrintTo(const NarrowCase& value, std::ostream* out)
{
    *out << value.name;
}

class NarrowScreen : public testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowScreen, GetsThePlainDisplayPagedByTheWrappedRows)
{
    const NarrowCase& test = GetParam();
    std::string text;
    for (const std::string& line : LinesOf(60, 60))
        text += line;
    TempFile file(text);
    PtySetup setup;
    setup.rows = test.rows;
    setup.columns = test.columns;
    PtyChild child({"--charset", "cp437", "--poll-us", "50", file.Path()}, Feed::Cp437, setup);
    ASSERT_TRUE(child.WaitFor([&](const screen::Screen& screen) {
        return screen.RowText(test.rows).find(PausePrompt) != std::string::npos;
    })) << child.Screen().Text();
    EXPECT_TRUE(child.Screen().RowText(1).starts_with("L1 ")) << child.Screen().Text();
    EXPECT_EQ(child.Output().find("MoRe"), std::string::npos);
    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NarrowScreen,
                         testing::Values(NarrowCase{"FortyByTwelve", 40, 12},
                                         NarrowCase{"SeventyNineByTwentyFour", 79, 24}),
                         [](const testing::TestParamInfo<NarrowCase>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
