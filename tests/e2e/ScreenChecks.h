// What the end-to-end tests look for on a caller's screen.
#pragma once

#include <string>

#include "tests/support/Screen.h"

namespace e2e {

// The column where the More prompt's figure starts.
inline constexpr int MorePromptColumn = 33;

// Whether the row shows the More prompt: its "MoRe" figure at its column or
// right of it (the figure's frames move within the prompt).
inline bool ShowsMoreOnRow(const screen::Screen& screen, int row)
{
    return screen.RowText(row).find("MoRe", MorePromptColumn - 1) != std::string::npos;
}

// The same on the screen's bottom row.
inline bool ShowsMore(const screen::Screen& screen)
{
    return ShowsMoreOnRow(screen, screen.Rows());
}

} // namespace e2e
