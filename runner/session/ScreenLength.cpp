/*
 * Picks the caller's rows and the words naming their source in one pass, so the two cannot
 * disagree; a source holding 0 still wins.
 */
#include "runner/session/ScreenLength.h"

#include <algorithm>

namespace colourpager {

ScreenLengthChoice ChooseScreenLength(const RowsKnown& known)
{
    int lines = DefaultScreenLength;
    std::string from = "the default";
    if (known.commandLine) {
        lines = *known.commandLine;
        from = "the command line";
    } else if (known.window) {
        lines = *known.window;
        from = "the window size";
    } else if (known.answered) {
        lines = *known.answered;
        from = "the terminal's answer";
    } else if (known.pseudoTerminal) {
        lines = *known.pseudoTerminal;
        from = "the window size";
    } else if (known.dropFile) {
        lines = *known.dropFile;
        from = "the drop file";
    }
    // Silence is mentioned only where an answer would have outranked the source used: "the drop
    // file, no answer".
    if (!known.commandLine && !known.window && !known.answered && known.asked)
        from += ", no answer";
    // Clamped before narrowing: 40000 gives 32767, -1 gives 0.
    return {static_cast<int16_t>(std::clamp(lines, 0, static_cast<int>(INT16_MAX))), from};
}

} // namespace colourpager
