// The pace shared by both animated prompts: a new frame once more passes than
// the threshold have gone by since the last one.
#pragma once

#include <cstdint>

inline constexpr int16_t PassesPerSpeedStep = 100;

// SpeedFactor x 100 in 16-bit arithmetic: the product keeps its low 16 bits,
// read as a signed value (328 gives -32736, so a frame falls due every pass).
inline int16_t FrameThreshold(int16_t speedFactor)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(speedFactor) * PassesPerSpeedStep));
}

inline constexpr uint8_t KeyEnter = 13;

// A poll's key is the low 8 bits of what the host returns.
inline uint8_t KeyCode(int16_t polled)
{
    return static_cast<uint8_t>(polled);
}
