// The ten Press-Enter animations as one table: for each style the column of
// its frames' first cell on the caller's bottom row and its frames, f1 first.
#pragma once

#include <cstdint>
#include <span>

struct PromptStyleFrames {
    int16_t cursorColumn;
    std::span<const char* const> frames;
};

inline constexpr int16_t PromptStyleCount = 10;

extern const PromptStyleFrames PromptStyleTable[PromptStyleCount];
