#include "runner/session/ClosingBytes.h"

#include <string_view>

namespace colourpager {

namespace {

// The usual colour, at the left of a line of its own, so the shell's prompt
// (or the BBS's menu) comes up as it should.
constexpr std::string_view ClosingReset = "\033[0m\r\n";
constexpr std::string_view NewLine = "\r\n";

// What erases a prompt left on the bottom row: the row blanked in the usual
// colour, the cursor at its left.
constexpr std::string_view PromptErasure = "\033[0m\r\033[2K";

} // namespace

ClosingBytes ChooseClosingBytes(const ClosingFacts& facts, const SessionEnd& end)
{
    if (!(facts.door || facts.outputIsTerminal) || !end.CallerReachable())
        return {};
    ClosingBytes closing;
    // A prompt left on a local terminal's bottom row would stay above the
    // shell's prompt: it is erased first, as the plain display's is. A BBS
    // draws its own menu over the door's screen.
    if (facts.promptShowing && !facts.door && facts.ansi)
        closing.bytes += PromptErasure;
    closing.bytes += facts.ansi ? ClosingReset : NewLine;
    if (!end.CallerLine().empty())
        closing.bytes += end.CallerLine() + std::string{NewLine};
    closing.wait = facts.stopped       ? ClosingWait::None
                   : end.IsTimeLimit() ? ClosingWait::Grace
                                       : ClosingWait::AsLongAsItTakes;
    return closing;
}

} // namespace colourpager
