// Shared by the rendering tests of both prompts: the screen follows the
// module's output poll by poll, and each drawing is compared with its grid.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "tests/support/FrameGrids.h"
#include "tests/support/GridCheck.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/Screen.h"

// Before every poll, plays what the module sent since the poll before on the
// screen; from the second poll on, hands the number of the drawing just made
// (1, 2, ...) to check. With a speed of 0 a prompt draws in every pass.
inline void WatchEachDrawing(recording::HostState& host, screen::Screen& screen, std::function<void(int)> check)
{
    host.beforePoll = [&host, &screen, check, fed = size_t{0}](int64_t polls) mutable {
        screen.FeedModuleOutput(std::string_view(host.output).substr(fed));
        fed = host.output.size();
        if (polls > 0)
            check(static_cast<int>(polls));
    };
}

// The row shows the frame drawn over what it showed before (the snapshot,
// brought up to date), on black, with the cursor just after the frame.
inline void ExpectDrawing(const screen::Screen& screen, int row, const grids::GridFrame& frame, int column,
                          grids::RowSnapshot& before)
{
    EXPECT_EQ(grids::ActualRow(screen, row, frame, column), grids::ExpectedRow(before, frame, column));
    EXPECT_TRUE(grids::WrittenCellsOnBlack(screen, row, frame, column));
    EXPECT_EQ(screen.CursorRow(), row);
    EXPECT_EQ(screen.CursorColumn(), column + static_cast<int>(frame.cells.size()));
    before = grids::SnapshotRow(screen, row);
}
