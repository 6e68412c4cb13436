/*
 * Builds two pictures of a screen row, the expected and the actual one, that are equal when a
 * frame was drawn correctly. The expected row lays the frame's written cells over a snapshot,
 * which must be taken before the frame is drawn; the actual row is read from the screen
 * afterwards. Both use the same lookup to decide which columns belong to the frame. Backgrounds
 * are not part of the pictures and have their own check.
 */
#include "tests/support/GridCheck.h"

#include "runner/text/Cp437.h"

namespace grids {

namespace {

constexpr const char* Hex = "0123456789abcdef";

// Null means the frame does not write that column, either because it lies outside the frame or
// because the cell is marked unwritten. With a frame at column 35, screen column 37 is cell 2.
const GridCell* CellOfFrame(const GridFrame& frame, int frameColumn, int screenColumn)
{
    const int index = screenColumn - frameColumn;
    if (index < 0 || index >= static_cast<int>(frame.cells.size()) || !frame.cells[index].written)
        return nullptr;
    return &frame.cells[index];
}

void Append(RowPicture& picture, uint8_t glyph, char colour)
{
    colourpager::AppendUtf8(picture.glyphs, colourpager::Cp437ToUnicode(glyph));
    picture.colours += colour;
}

} // namespace

RowSnapshot SnapshotRow(const screen::Screen& screen, int row)
{
    RowSnapshot cells;
    for (int column = 1; column <= screen.Columns(); ++column)
        cells.push_back(screen.At(row, column));
    return cells;
}

RowPicture ExpectedRow(const RowSnapshot& before, const GridFrame& frame, int column)
{
    RowPicture picture;
    for (int screenColumn = 1; screenColumn <= static_cast<int>(before.size()); ++screenColumn) {
        // Screen columns count from 1, the snapshot from 0.
        const screen::Cell& old = before[screenColumn - 1];
        if (const GridCell* cell = CellOfFrame(frame, column, screenColumn))
            Append(picture, cell->glyph, cell->colour < 0 ? '-' : Hex[cell->colour]);
        else
            Append(picture, old.glyph, Hex[old.colour]);
    }
    return picture;
}

RowPicture ActualRow(const screen::Screen& screen, int row, const GridFrame& frame, int column)
{
    RowPicture picture;
    for (int screenColumn = 1; screenColumn <= screen.Columns(); ++screenColumn) {
        const screen::Cell cell = screen.At(row, screenColumn);
        const GridCell* gridCell = CellOfFrame(frame, column, screenColumn);
        // The colour of a written blank cannot be seen.
        const bool writtenBlank = gridCell != nullptr && gridCell->colour < 0 && cell.glyph == ' ';
        // A blank shows "-" just where the grid wrote one, matching ExpectedRow. If another glyph
        // stands there, its real colour is shown and both lines differ from the expected ones.
        Append(picture, cell.glyph, writtenBlank ? '-' : Hex[cell.colour]);
    }
    return picture;
}

bool WrittenCellsOnBlack(const screen::Screen& screen, int row, const GridFrame& frame, int column)
{
    // Cells the frame leaves alone may have any background.
    for (int screenColumn = 1; screenColumn <= screen.Columns(); ++screenColumn)
        if (CellOfFrame(frame, column, screenColumn) != nullptr && !screen.At(row, screenColumn).blackBackground)
            return false;
    return true;
}

} // namespace grids
