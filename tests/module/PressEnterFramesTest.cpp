// Every Press-Enter style, drawn by the prompt itself in cycle order from its
// first drawing (f2) through a whole cycle and on to f1 and f2 again, must
// show on the caller's screen exactly what its grid says.
#include <gtest/gtest.h>

#include <cstring>

#include "module/prompts/PressEnterPrompt.h"
#include "module/prompts/data/PressEnterFrames.h"
#include "tests/module/DrawingCheck.h"

namespace {

// The caller's screen: the prompt draws on its bottom row, the screen
// helper's last.
constexpr int16_t CallerRows = 25;

// What the prompt's row shows before the prompt: a cell no frame has written
// yet keeps it.
const std::string RowBeforePrompt = "\033[" + std::to_string(CallerRows) + ";1H\033[0;32m" + std::string(80, 'x');

class PressEnterStyleFrames : public ::testing::TestWithParam<int> {};

TEST_P(PressEnterStyleFrames, EveryDrawingInCycleOrderMatchesItsGrid)
{
    const int style = GetParam();
    const grids::GridAnimation grid = grids::LoadPressEnterGrids().at(style);
    const auto frameCount = static_cast<int>(grid.frames.size());
    ASSERT_EQ(PromptStyleTable[style].frames.size(), grid.frames.size());
    ASSERT_EQ(PromptStyleTable[style].cursorColumn, grid.column);

    auto& host = recording::Install();
    host.screenLength = CallerRows;
    recording::ApplyCaller();
    const int row = host.screenLength;
    host.randomNumbers = {static_cast<int16_t>(style)};
    const int drawings = frameCount + 1; // f2 ... fN, f1, f2
    host.keys = {{13, drawings + 1}};

    screen::Screen screen(CallerRows, 80);
    screen.FeedModuleOutput(RowBeforePrompt);
    grids::RowSnapshot before = grids::SnapshotRow(screen, row);
    int checked = 0;
    WatchEachDrawing(host, screen, [&](int drawing) {
        const grids::GridFrame& frame = grid.frames[drawing % frameCount];
        SCOPED_TRACE("style " + std::to_string(style) + " drawing " + std::to_string(drawing) + " shows " +
                     frame.label);
        ExpectDrawing(screen, row, frame, grid.column, before);
        ++checked;
    });

    PressEnterPrompt(0);

    EXPECT_EQ(checked, drawings);
    EXPECT_FALSE(host.ranOutOfKeys);
    for (int other = 1; other <= screen.Rows(); ++other) {
        if (other != row) {
            EXPECT_EQ(screen.RowText(other), "") << "row " << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllStyles, PressEnterStyleFrames, ::testing::Range(0, static_cast<int>(PromptStyleCount)),
                         [](const ::testing::TestParamInfo<int>& style) {
                             return "Style" + std::to_string(style.param);
                         });

// Frames whose bytes are fixed, not only what they show.
TEST(PressEnterFrameTexts, FixedFramesAreByteForByte)
{
    int compared = 0;
    for (const auto& exact : grids::LoadExactFrames()) {
        if (exact.animation.rfind("style ", 0) != 0)
            continue;
        const int style = std::stoi(exact.animation.substr(6));
        SCOPED_TRACE(exact.animation + " f" + std::to_string(exact.frame));
        EXPECT_EQ(recording::Escape(PromptStyleTable[style].frames[exact.frame - 1]), recording::Escape(exact.bytes));
        ++compared;
    }
    EXPECT_EQ(compared, 18);
}

// The frames that a cycle shows twice on its way back are the very same texts.
TEST(PressEnterFrameTexts, ReturningFramesEqualTheirOutwardTwins)
{
    struct Twins {
        int style;
        int first, last; // frames fK for K from first to last ...
        int mirror;      // ... equal f(mirror - K)
    };
    const Twins twins[] = {
        {0, 16, 16, 22}, {1, 12, 20, 22}, {2, 22, 42, 43}, {3, 10, 16, 18}, {6, 18, 32, 34}, {8, 10, 16, 18},
    };
    for (const Twins& t : twins)
        for (int k = t.first; k <= t.last; ++k) {
            SCOPED_TRACE("style " + std::to_string(t.style) + " f" + std::to_string(k));
            EXPECT_STREQ(PromptStyleTable[t.style].frames[k - 1], PromptStyleTable[t.style].frames[t.mirror - k - 1]);
        }
}

TEST(PressEnterFrameTexts, StyleSevenCarriesItsBlackBackgroundWhereTheWordsMeet)
{
    // f4 and f12 both select the black background again after the blank
    // between the words, before the next letter.
    for (int k : {4, 12}) {
        SCOPED_TRACE("f" + std::to_string(k));
        const std::string frame = PromptStyleTable[7].frames[k - 1];
        EXPECT_NE(frame.find(" \033[40me"), std::string::npos) << recording::Escape(frame);
    }
}

} // namespace
