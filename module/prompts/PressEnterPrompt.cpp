#include "module/prompts/PressEnterPrompt.h"

#include "module/binding/HostServices.h"
#include "module/binding/HostVariables.h"
#include "module/binding/ModuleBinding.h"
#include "module/prompts/PromptLoop.h"
#include "module/prompts/data/PressEnterFrames.h"
#include "module/term/Terminal.h"

namespace {

// The host's draw count comes from these two calls, made afresh for every
// comparison; the count is kept within the 16-bit pass counter's reach.
constexpr int32_t DrawCountQuery = 10;
constexpr int32_t MostDraws = INT16_MAX;

// For a caller who reports no screen length (0 or less): where a 24-line
// screen's last text line would be.
constexpr int16_t FallbackRow = 23;

// The caller's bottom row, which the pager has just blanked and on which the
// cursor stands, so the prompt never covers the last lines of the text.
int16_t PressEnterRow()
{
    const int16_t screenLength = ScreenLength();
    return screenLength >= 1 ? screenLength : FallbackRow;
}

} // namespace

int16_t ChoosePromptStyle()
{
    int16_t style = 0;
    for (int16_t pass = 0;; ++pass) {
        int32_t draws = HostCall1(HostCall117(DrawCountQuery));
        // A count below one at the start still draws once, so a style exists.
        if (pass == 0 && draws < 1)
            draws = 1;
        if (draws > MostDraws)
            draws = MostDraws;
        if (static_cast<int32_t>(pass) >= draws)
            return style;
        // Read as unsigned so that no host value can pick a style outside the table.
        style = static_cast<int16_t>(static_cast<uint16_t>(HostRandom()) % PromptStyleCount);
    }
}

void PressEnterPrompt(int16_t speedFactor)
{
    const PromptStyleFrames& style = PromptStyleTable[ChoosePromptStyle()];
    const auto frameCount = static_cast<int16_t>(style.frames.size());

    GotoXY(1, PressEnterRow());
    int16_t frameNumber = 1;
    static_assert(AnswersEveryPrompt == KeyEnter, "a host walks a prompt out with Enter");
    const auto answerTo = [](uint8_t key) -> int16_t { return key == KeyEnter ? 0 : PromptKeepsWaiting; };
    const auto drawNextFrame = [&frameNumber, &style, frameCount] {
        frameNumber = static_cast<int16_t>(frameNumber + 1);
        // Read afresh, as the More prompt does, so the frames follow a
        // resize to the new bottom row instead of staying mid-screen.
        GotoXY(style.cursorColumn, PressEnterRow());
        if (frameNumber > frameCount)
            frameNumber = 1;
        HostPrint(style.frames[static_cast<size_t>(frameNumber - 1)]);
    };
    RunPromptLoop(speedFactor, answerTo, drawNextFrame);
}
