// ANSI terminal primitives: cursor positioning, screen clearing and cached
// colour selection, all sent through the host.
//
// Sequences used (ECMA-48):
//   ESC [ row ; column H   cursor position (1-based)
//   ESC [ 2 J              erase in display
//   ESC [ i ; 3x m         select graphic rendition: intensity and foreground
#pragma once

#include <cstdint>

// 0 to 15 are the PC text colours, 0 black to 15 white.
using ColourIndex = int16_t;

inline constexpr int ColourCount = 16;

// A complete colour sequence per index: intensity first (0 normal, 1 bright),
// then the ANSI foreground, so any colour can follow any other.
extern const char* const AnsiColourTable[ColourCount];

// The colour given to the most recent SetColour call, whatever it was.
extern ColourIndex CurrentColour;

void GotoXY(int16_t column, int16_t row);
void ClearScreen();

// Sends the colour's sequence unless it is the cached one; a value outside
// 0 to 15 sends nothing and makes the cache forget.
void SetColour(ColourIndex index);
