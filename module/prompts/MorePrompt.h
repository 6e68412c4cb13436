#pragma once

#include <cstdint>

// What the caller chose at the end of a page.
inline constexpr int16_t MoreGoOn = 0;
inline constexpr int16_t MoreStop = 1;

// The first screen column of every More frame; the frames cover 33 to 50.
inline constexpr int16_t MorePromptColumn = 33;

// Animates the "MoRe" figure on the caller's bottom row until Enter, y or Y
// (go on) or n or N (stop).
int16_t MorePrompt(int16_t speedFactor);
