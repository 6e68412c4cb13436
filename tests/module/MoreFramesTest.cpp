// The More prompt's twelve frames, drawn by the prompt in cycle order from
// its first drawing (m2) round to m2 again, must show what their grid says;
// and their texts are fixed byte for byte.
#include <gtest/gtest.h>

#include "module/prompts/MorePrompt.h"
#include "module/prompts/data/MoreFrames.h"
#include "tests/module/DrawingCheck.h"
#include "tests/module/NamedCases.h"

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
    int checked = 0;
    WatchEachDrawing(host, screen, [&](int drawing) {
        grids::GridFrame frame = grid.frames[(drawing + 1) % MoreFrameCount];
        // The first drawing's bracketed word takes the intensity left before the prompt.
        if (drawing == 1 && intensity.bright)
            for (size_t cell = 0; cell < 6; ++cell)
                frame.cells[cell].colour += 8;
        SCOPED_TRACE("drawing " + std::to_string(drawing) + " shows " + frame.label);
        ExpectDrawing(screen, BottomRow, frame, grid.column, before);
        ++checked;
    });

    EXPECT_EQ(MorePrompt(0), MoreStop);
    EXPECT_EQ(checked, drawings);
    // m0 after m11 leaves column 50 showing the blank m11 wrote there.
    EXPECT_EQ(screen.At(BottomRow, 50).glyph, ' ');
}

INSTANTIATE_TEST_SUITE_P(Intensity, MoreFramesOnScreen,
                         ::testing::Values(IntensityCase{"Normal", "\033[0;32m", false},
                                           IntensityCase{"Bright", "\033[1;32m", true}),
                         CaseName());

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
