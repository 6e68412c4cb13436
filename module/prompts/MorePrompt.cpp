#include "module/prompts/MorePrompt.h"

#include "module/binding/HostServices.h"
#include "module/binding/HostVariables.h"
#include "module/prompts/PromptTiming.h"
#include "module/prompts/data/MoreFrames.h"
#include "module/term/Terminal.h"

int16_t MorePrompt(int16_t speedFactor)
{
    int16_t frameNumber = 1;
    // Never more than one past the threshold, which as a multiple of 4 is at most 32764.
    int16_t pollCounter = 0;
    for (;;) {
        pollCounter = static_cast<int16_t>(pollCounter + 1);
        switch (KeyCode(HostPollKey())) {
        case KeyEnter:
        case 'y':
        case 'Y':
            return MoreGoOn;
        case 'n':
        case 'N':
            return MoreStop;
        default:
            break;
        }
        if (FrameThreshold(speedFactor) < pollCounter) {
            frameNumber = static_cast<int16_t>(frameNumber + 1);
            pollCounter = 0;
            if (frameNumber >= MoreFrameCount)
                frameNumber = 0;
            // Read afresh, so the prompt follows a change of screen length.
            GotoXY(MorePromptColumn, ScreenLength());
            HostPrint(MoreFrames[frameNumber]);
        }
    }
}
