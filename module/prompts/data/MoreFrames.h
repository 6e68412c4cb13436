#pragma once

#include <cstdint>

inline constexpr int16_t MoreFrameCount = 12;

// m0 to m11, each sent whole at column 33 of the bottom row.
extern const char* const MoreFrames[MoreFrameCount];
