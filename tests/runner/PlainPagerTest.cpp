// The plain display's row counting, as an 80-column terminal shows the
// bytes, where its pauses fall between pages, and whether the text leaves
// the cursor on a row of its own for the pause after the last line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "runner/plain/PlainPager.h"

namespace {

using colourpager::PlainPager;

std::string Repeated(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

std::string Columns(int count)
{
    return std::string(static_cast<size_t>(count), 'x');
}

struct RowsCase {
    const char* name;
    std::string bytes;
    int rows;
};

void PrintTo(const RowsCase& value, std::ostream* out)
{
    *out << value.name;
}

class RowsCounted : public testing::TestWithParam<RowsCase> {};

TEST_P(RowsCounted, AsTheTerminalFillsThem)
{
    PlainPager pager;
    for (const char byte : GetParam().bytes)
        pager.Count(static_cast<uint8_t>(byte));
    // The rows filled, as the pause tells them: a page of that many rows is
    // full (the pause comes before any further character), a page of one row
    // more is not (a line end still fits).
    const int rows = GetParam().rows;
    if (rows > 0) {
        EXPECT_TRUE(pager.PausesBefore('x', rows + 1));
    }
    EXPECT_FALSE(pager.PausesBefore('\n', rows + 2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowsCounted,
    testing::Values(RowsCase{"ShortLine", "Hello, caller\n", 1},
                    // The 80th character leaves the wrap pending: the line end takes the row.
                    RowsCase{"Exactly80", Columns(80) + "\n", 1}, RowsCase{"Columns81", Columns(81) + "\n", 2},
                    RowsCase{"Columns160", Columns(160) + "\n", 2}, RowsCase{"Columns200", Columns(200) + "\n", 3},
                    RowsCase{"CarriageReturnRestartsTheRow", Columns(70) + "\r" + Columns(70) + "\n", 1},
                    // A tab goes to the next stop of eight, not one column on.
                    RowsCase{"TabFromColumn75ReachesTheLastColumn", Columns(75) + "\tab\n", 2},
                    // The terminal stops a tab at the last column: ten tabs are not 80 columns.
                    RowsCase{"TabsStopAtTheLastColumn", Repeated("\t", 10) + "x\n", 1},
                    RowsCase{"ColourSequencesTakeNoColumn", "\033[1;37m" + Columns(80) + "\033[0m\n", 1},
                    RowsCase{"TwoByteEscapeTakesNoColumn", "\0337" + Columns(80) + "\0338\n", 1},
                    RowsCase{"BellAndNulTakeNoColumn", std::string("\a\0", 2) + Columns(80) + "\n", 1},
                    RowsCase{"WrapThenLineFeedThenAnEmptyRow", Columns(80) + "\n\n", 2},
                    RowsCase{"UnfinishedLineEndsNoRow", "no line end", 0}),
    [](const testing::TestParamInfo<RowsCase>& param) { return std::string{param.param.name}; });

struct PauseCase {
    const char* name;
    std::string bytes;
    int screenLength;
    std::vector<size_t> pausesBefore; // offsets of the bytes the pauses come before
};

void PrintTo(const PauseCase& value, std::ostream* out)
{
    *out << value.name;
}

class PausesFall : public testing::TestWithParam<PauseCase> {};

// The plain display's loop: each byte asks first whether the pause comes
// before it, and a pause answered starts the next page.
TEST_P(PausesFall, WhereTheNextByteWouldLeaveThePage)
{
    PlainPager pager;
    std::vector<size_t> pauses;
    const std::string& bytes = GetParam().bytes;
    for (size_t offset = 0; offset < bytes.size(); ++offset) {
        const auto byte = static_cast<uint8_t>(bytes[offset]);
        if (pager.PausesBefore(byte, GetParam().screenLength)) {
            pauses.push_back(offset);
            pager.StartPage();
        }
        pager.Count(byte);
    }
    EXPECT_EQ(pauses, GetParam().pausesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PausesFall,
    testing::Values(PauseCase{"NoneAtScreenLength0", Repeated("line\n", 100), 0, {}},
                    // One row a page, and none after the last line.
                    PauseCase{"EveryRowAtScreenLength1", "a\nb\nc\n", 1, {2, 4}},
                    PauseCase{"EveryRowAtScreenLength2", "a\nb\nc\n", 2, {2, 4}},
                    PauseCase{"TwentyThreeRowsAtScreenLength24", Repeated("nn\n", 50), 24, {69, 138}},
                    // 200 columns are three rows: 20 short lines fill the page.
                    PauseCase{"LongLineCountsItsRows", Columns(200) + "\n" + Repeated("n\n", 22), 24, {241}},
                    // The character that wraps past the page waits for the pause,
                    // or the pause's erase would wipe it; it starts the next page.
                    PauseCase{"WrapPastThePage", "a\n" + Columns(80) + "Y\nb\nc\n", 3, {82, 86}},
                    PauseCase{"FullLastRowThenLineEnd", "a\n" + Columns(80) + "\nb\n", 3, {83}},
                    // A page that the pause started counts from the pause's row.
                    PauseCase{"WrapAfterAPause", "a\nb\n" + Columns(81) + "\n", 2, {2, 4, 84}}),
    [](const testing::TestParamInfo<PauseCase>& param) { return std::string{param.param.name}; });

struct FreshRowCase {
    const char* name;
    std::string bytes;
    bool freshRow;
};

void PrintTo(const FreshRowCase& value, std::ostream* out)
{
    *out << value.name;
}

class FreshRowAfter : public testing::TestWithParam<FreshRowCase> {};

TEST_P(FreshRowAfter, TheText)
{
    PlainPager pager;
    for (const char byte : GetParam().bytes)
        pager.Count(static_cast<uint8_t>(byte));
    EXPECT_EQ(pager.AtFreshRow(), GetParam().freshRow);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreshRowAfter,
    testing::Values(FreshRowCase{"Nothing", "", true}, FreshRowCase{"ALineEnd", "text\n", true},
                    FreshRowCase{"AnUnfinishedLine", "text", false},
                    // The cursor is at the left, but of a row that shows text.
                    FreshRowCase{"ACarriageReturn", "text\r", false}, FreshRowCase{"ABackspaceToTheLeft", "t\b", false},
                    // The 80th character leaves the wrap pending, still on its row.
                    FreshRowCase{"AFullRow", Columns(80), false}, FreshRowCase{"AWrappedRow", Columns(81), false},
                    FreshRowCase{"ATabOnAnEmptyRow", "text\n\t", false},
                    // A screen drawn in ANSI often ends with a colour reset after its last line.
                    FreshRowCase{"AColourResetAfterTheLineEnd", "\033[44mtext\n\033[0m", true}),
    [](const testing::TestParamInfo<FreshRowCase>& param) { return std::string{param.param.name}; });

} // namespace
