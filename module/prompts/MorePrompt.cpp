/*
 * Supplies RunPromptLoop with two callbacks, one turning a polled key into go on, stop or keep
 * waiting, the other advancing the frame index and redrawing in place.
 */
#include "module/prompts/MorePrompt.h"

#include "module/binding/HostServices.h"
#include "module/binding/HostVariables.h"
#include "module/binding/ModuleBinding.h"
#include "module/prompts/PromptLoop.h"
#include "module/prompts/data/MoreFrames.h"
#include "module/term/Terminal.h"

int16_t MorePrompt(int16_t speedFactor)
{
    // The index moves on before a frame is drawn, so the first one shown is m2; after m11, 12
    // wraps to 0 and m0 follows.
    int16_t frameNumber = 1;
    const auto answerTo = [](uint8_t key) -> int16_t {
        if (StopsTheDisplay(key))
            return MoreStop;
        switch (key) {
        case KeyEnter:
        case 'y':
        case 'Y':
            return MoreGoOn;
        default:
            return PromptKeepsWaiting;
        }
    };
    const auto drawNextFrame = [&frameNumber] {
        frameNumber = static_cast<int16_t>(frameNumber + 1);
        if (frameNumber >= MoreFrameCount)
            frameNumber = 0;
        // Read afresh, so the prompt follows a change of screen length.
        GotoXY(MorePromptColumn, ScreenLength());
        HostPrint(MoreFrames[frameNumber]);
    };
    return RunPromptLoop(speedFactor, answerTo, drawNextFrame);
}
