#pragma once

#include <cstdint>

// Animates one of the ten styles, chosen at random, on the caller's bottom
// row (row 23 when the caller reports no screen length) until the caller
// presses Enter; the last frame drawn stays on the screen.
void PressEnterPrompt(int16_t speedFactor);

// The style number 0 to 9, drawn as the host's count of draws says.
int16_t ChoosePromptStyle();
