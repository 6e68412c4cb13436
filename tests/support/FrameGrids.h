// Reads the frame grids and the exact frame texts kept in tests/data/, so the
// rendering tests compare every drawing with what a caller must see.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace grids {

struct GridCell {
    bool written;  // false: the frame leaves the cell alone
    uint8_t glyph; // code page 437 byte; a space for a written blank
    int colour;    // PC colour 0 to 15 of a written non-blank cell, else -1
};

struct GridFrame {
    std::string label; // "f7" or "m3"
    std::vector<GridCell> cells;
};

struct GridAnimation {
    int column = 0;                // the screen column of each frame's first cell
    std::vector<GridFrame> frames; // f1 first (the More prompt: m0 first)
};

struct ExactFrame {
    std::string animation; // "style 4" or "more"
    int frame;             // K of fK or mK
    std::string bytes;
};

// Press-Enter styles by number.
std::map<int, GridAnimation> LoadPressEnterGrids();
GridAnimation LoadMoreGrid();
std::vector<ExactFrame> LoadExactFrames();

} // namespace grids
