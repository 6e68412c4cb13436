#pragma once

#include <cstdint>

// What the caller chose at the end of a page.
inline constexpr int16_t MoreGoOn = 0;
inline constexpr int16_t MoreStop = 1;

// Animates the "MoRe" figure on the caller's bottom row until Enter, y or Y
// (go on) or n or N (stop).
int16_t MorePrompt(int16_t speedFactor);
