// The session's questions to the caller's terminal: asked once before the
// first page where nothing else tells the caller's rows, ANSI or charset,
// and the answers acted on before the module sends a byte.
#include <iostream>

#include "runner/session/Session.h"

namespace colourpager {

namespace {

// A door's verbose line: what the session found of its caller, and where
// from; then whatever else the terminal's answers told, as the probe words it.
std::string CallerFindings(const ScreenLengthChoice& screenLength, const CallerProfile& caller, Charset charset,
                           const std::string& remarks)
{
    std::string findings = "caller: " + std::to_string(screenLength.lines) + " rows (" + screenLength.from + "), " +
                           (caller.ansi ? "ANSI" : "no ANSI") + " (" + std::string{NameOf(caller.ansiFrom)} +
                           "), charset " + std::string{CharsetName(charset)} + " (" +
                           std::string{NameOf(caller.charsetFrom)} + ")";
    if (!remarks.empty())
        findings += ", " + remarks;
    return findings;
}

} // namespace

// A local run never asks: whatever its output is, it gets the module's bytes
// alone. Nor is a caller known to have no ANSI asked anything, since the
// questions are ANSI.
void Session::AskTerminal()
{
    if (!caller_.door || !(caller_.ansi || caller_.askAnsi))
        return;
    // A BBS's pseudo-terminal may have been sized wrongly: the terminal is
    // asked all the same. A telnet client's report is its own.
    const std::string questions = probe_.Ask(
        {.rows = RowsWorthAsking(CallerScreen()), .ansi = caller_.askAnsi, .charset = caller_.askCharset});
    if (questions.empty())
        return;
    output_.SendRaw(questions);
    FlushOutput();
}

void Session::SettleAnswers()
{
    if (probe_.Asks()) {
        probe_.Settle();
        output_.SendRaw(probe_.Erasure());
        if (caller_.askAnsi) {
            caller_.ansi = probe_.Answered();
            caller_.ansiFrom = probe_.Answered() ? KnownFrom::Answer : KnownFrom::NoAnswer;
        }
        if (caller_.askCharset) {
            caller_.charsetFrom = probe_.ShownCharset() ? KnownFrom::Answer : KnownFrom::NoAnswer;
            output_.UseCharset(probe_.ShownCharset().value_or(Charset::Cp437));
        }
        FollowWindowSize();
    }
    if (!options_.verbose && trace_ == nullptr)
        return;
    std::string findings = CallerFindings(screenLength_, caller_, output_.CharsetInUse(), probe_.Remarks());
    if (trace_ != nullptr)
        trace_->Line("first page", findings);
    if (!options_.verbose)
        return;
    // On a local terminal the first page would clear the line away: it is
    // named once the session is over.
    if (caller_.door)
        log_.Notice(SysopLog::Severity::Note, findings);
    else
        notices_.Note(std::move(findings));
}

} // namespace colourpager
