#pragma once

#include <cstdint>

// Animates one of the styles of PromptStyleTable, chosen at random, on the
// caller's bottom row (row 23 when the caller reports no screen length)
// until the caller presses Enter; the last frame drawn stays on the screen.
void PressEnterPrompt(int16_t speedFactor);

// The style's index in PromptStyleTable, drawn as the host's count of draws says.
int16_t ChoosePromptStyle();
