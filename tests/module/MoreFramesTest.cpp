// The More prompt's twelve frames, drawn by the prompt in cycle order from
// its first drawing (m2) round to m2 again, must show what their grid says;
// and their texts are fixed byte for byte.
#include <gtest/gtest.h>

#include "prompts/MorePrompt.h"
#include "prompts/data/MoreFrames.h"
#include "tests/support/FrameGrids.h"
#include "tests/support/GridCheck.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/Screen.h"

namespace {

constexpr int BottomRow = 24;

struct IntensityCase {
    const char* name;
    const char* colourBefore; // the last colour the terminal got before the prompt
    bool bright;
};

class MoreFramesOnScreen : public ::testing::TestWithParam<IntensityCase> {};

TEST_P(MoreFramesOnScreen, EveryDrawingInCycleOrderMatchesItsGrid)
{
    const IntensityCase& intensity = GetParam();
    const grids::GridAnimation grid = grids::LoadMoreGrid();
    ASSERT_EQ(grid.frames.size(), static_cast<size_t>(MoreFrameCount));
    ASSERT_EQ(grid.column, MorePromptColumn);

    auto& host = recording::Install();
    host.screenLength = BottomRow;
    const int drawings = MoreFrameCount + 1; // m2 ... m11, m0, m1, m2
    host.keys = {{'n', drawings + 1}};

    screen::Screen screen;
    screen.FeedModuleOutput(std::string("\033[24;1H") + intensity.colourBefore + std::string(79, 'x'));
    grids::RowSnapshot before = grids::SnapshotRow(screen, BottomRow);
    size_t fed = 0;
    int checked = 0;
    host.beforePoll = [&](int64_t polls) {
        screen.FeedModuleOutput(std::string_view(host.output).substr(fed));
        fed = host.output.size();
        if (polls == 0)
            return;
        const int drawing = static_cast<int>(polls);
        grids::GridFrame frame = grid.frames[(drawing + 1) % MoreFrameCount];
        // The first drawing's bracketed word takes the intensity left before the prompt.
        if (drawing == 1 && intensity.bright)
            for (size_t cell = 0; cell < 6; ++cell)
                frame.cells[cell].colour += 8;
        SCOPED_TRACE("drawing " + std::to_string(drawing) + " shows " + frame.label);
        EXPECT_EQ(grids::ActualRow(screen, BottomRow, frame, grid.column),
                  grids::ExpectedRow(before, frame, grid.column));
        EXPECT_TRUE(grids::WrittenCellsOnBlack(screen, BottomRow, frame, grid.column));
        EXPECT_EQ(screen.CursorColumn(), grid.column + static_cast<int>(frame.cells.size()));
        before = grids::SnapshotRow(screen, BottomRow);
        ++checked;
    };

    EXPECT_EQ(MorePrompt(0), MoreStop);
    EXPECT_EQ(checked, drawings);
    // m0 after m11 leaves column 50 showing the blank m11 wrote there.
    EXPECT_EQ(screen.At(BottomRow, 50).glyph, ' ');
}

INSTANTIATE_TEST_SUITE_P(Intensity, MoreFramesOnScreen,
                         ::testing::Values(IntensityCase{"Normal", "\033[0;32m", false},
                                           IntensityCase{"Bright", "\033[1;32m", true}),
                         [](const ::testing::TestParamInfo<IntensityCase>& c) { return std::string(c.param.name); });

TEST(MoreFrameTexts, EveryTextIsByteForByte)
{
    int compared = 0;
    for (const auto& exact : grids::LoadExactFrames()) {
        if (exact.animation != "more")
            continue;
        SCOPED_TRACE("m" + std::to_string(exact.frame));
        EXPECT_EQ(recording::Escape(MoreFrames[exact.frame]), recording::Escape(exact.bytes));
        ++compared;
    }
    EXPECT_EQ(compared, MoreFrameCount);
}

} // namespace
