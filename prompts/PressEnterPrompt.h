#pragma once

#include <cstdint>

// The screen row of every Press-Enter frame, whatever the caller's screen length.
inline constexpr int16_t PressEnterRow = 23;

// Animates one of the ten styles, chosen at random, on row 23 until the
// caller presses Enter; the last frame drawn stays on the screen.
void PressEnterPrompt(int16_t speedFactor);

// The style number 0 to 9, drawn as the host's count of draws says.
int16_t ChoosePromptStyle();
