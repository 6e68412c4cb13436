// The session's questions to the caller's terminal: asked once before the
// first page where nothing else tells the caller's rows, ANSI or charset,
// and the answers acted on before the module sends a byte.
#include <iostream>

#include "runner/session/Session.h"

namespace colourpager {

namespace {

std::string_view Named(Told told)
{
    switch (told) {
    case Told::Default:
        return "the default";
    case Told::CommandLine:
        return "the command line";
    case Told::DropFile:
        return "the drop file";
    case Told::Answer:
        return "the terminal's answer";
    case Told::NoAnswer:
        return "no answer";
    }
    return "";
}

} // namespace

// A local run never asks: whatever its output is, it gets the module's bytes
// alone. Nor is a caller known to have no ANSI asked anything, since the
// questions are ANSI.
void Session::AskTerminal()
{
    if (!caller_.door || !(caller_.ansi || caller_.askAnsi))
        return;
    const bool rowsUnknown = !options_.screenLength && !connection_->Rows();
    // A terminal whose rows are known still answers the size question,
    // which tells ANSI when no other question does.
    const bool askRows = rowsUnknown || (caller_.askAnsi && !caller_.askCharset);
    probe_ = TerminalProbe(askRows, caller_.askCharset);
    if (!probe_.Asks())
        return;
    output_.SendRaw(probe_.Questions());
    FlushOutput();
    probeOpen_ = true;
}

void Session::TakeAnswers()
{
    while (const auto report = keys_.TakeReport())
        if (probeOpen_)
            probe_.Take(*report);
}

void Session::SettleAnswers()
{
    if (probeOpen_) {
        probeOpen_ = false;
        output_.SendRaw(probe_.Erasure());
        answeredRows_ = probe_.Rows();
        if (caller_.askAnsi) {
            caller_.ansi = probe_.Answered();
            caller_.ansiFrom = probe_.Answered() ? Told::Answer : Told::NoAnswer;
        }
        if (caller_.askCharset) {
            charset_ = probe_.ShownCharset().value_or(Charset::Cp437);
            caller_.charsetFrom = probe_.ShownCharset() ? Told::Answer : Told::NoAnswer;
            output_.UseCharset(charset_);
        }
        FollowWindowSize();
    }
    if (caller_.door && options_.verbose)
        log_.Notice(SysopLog::Severity::Note, CallerFindings());
}

std::string Session::CallerFindings() const
{
    return "caller: " + std::to_string(screenLength_.lines) + " rows (" + screenLength_.from + "), " +
           (caller_.ansi ? "ANSI" : "no ANSI") + " (" + std::string{Named(caller_.ansiFrom)} + "), charset " +
           (charset_ == Charset::Utf8 ? "utf8" : "cp437") + " (" + std::string{Named(caller_.charsetFrom)} + ")";
}

} // namespace colourpager
