// Compares one screen row with a frame grid: written cells must show the
// grid's glyph and colour on black, every other cell what it showed before.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/FrameGrids.h"
#include "tests/support/Screen.h"

namespace grids {

using RowSnapshot = std::vector<screen::Cell>;

RowSnapshot SnapshotRow(const screen::Screen& screen, int row);

// What a row should show and what it shows, as two readable lines each
// (glyphs in UTF-8, colours as hex digits, "-" under written blanks), so a
// failing comparison prints the whole row.
struct RowPicture {
    std::string glyphs;
    std::string colours;
    bool operator==(const RowPicture&) const = default;
};

inline void PrintTo(const RowPicture& picture, std::ostream* out)
{
    *out << "\n    " << picture.glyphs << "\n    " << picture.colours;
}

RowPicture ExpectedRow(const RowSnapshot& before, const GridFrame& frame, int column);
RowPicture ActualRow(const screen::Screen& screen, int row, const GridFrame& frame, int column);

// Whether every cell the frame writes has a black background.
bool WrittenCellsOnBlack(const screen::Screen& screen, int row, const GridFrame& frame, int column);

} // namespace grids
