// The loop both animated prompts run: one key poll per pass, the caller's
// answer ending it, and a new frame once more passes than the threshold have
// gone by since the last one.
#pragma once

#include <cstdint>

#include "module/binding/HostServices.h"
#include "module/prompts/PromptTiming.h"

// What a prompt's answer function returns for a key that does not end it.
inline constexpr int16_t PromptKeepsWaiting = -1;

// answerTo(key): the prompt's result for the key, or PromptKeepsWaiting;
// drawNextFrame(): draws the prompt's next frame. The pass counter is reset
// at every frame, so it never passes the threshold by more than one, which
// as a multiple of 4 is at most 32764.
template <typename AnswerTo, typename DrawNextFrame>
int16_t RunPromptLoop(int16_t speedFactor, AnswerTo answerTo, DrawNextFrame drawNextFrame)
{
    int16_t pollCounter = 0;
    for (;;) {
        pollCounter = static_cast<int16_t>(pollCounter + 1);
        if (const int16_t answer = answerTo(KeyCode(HostPollKey())); answer != PromptKeepsWaiting)
            return answer;
        if (FrameThreshold(speedFactor) < pollCounter) {
            pollCounter = 0;
            drawNextFrame();
        }
    }
}
