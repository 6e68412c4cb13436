// The files the module opens, and the host's plain display of one.
#include "runner/session/Session.h"

namespace colourpager {

HostFileHandle Session::OpenFile(const char* name, const char* mode)
{
    std::string problem;
    HostFileHandle handle = files_.Open(name, mode, problem);
    if (handle == nullptr && !problem.empty()) {
        problems_.push_back(std::move(problem));
        fileNotOpened_ = true;
    }
    return handle;
}

void Session::CloseFile(HostFileHandle file)
{
    // The module closes its file straight after the prompt that ends the
    // display: n at a page's prompt stops it there.
    if (lastKeyTaken_ == 'n' || lastKeyTaken_ == 'N')
        stoppedAtPage_ = pagesShown_;
    lastKeyTaken_ = 0;
    if (auto problem = files_.Close(file))
        problems_.push_back(std::move(*problem));
}

// The host's plain display of the file, under the same output rules as
// everything else. A caller with ANSI is shown the file here only when it is
// a screen drawn in ANSI, which the final pause keeps up until they have
// read it.
void Session::ShowPlainly(const char* name)
{
    HostFileHandle handle = OpenFile(name, "rt");
    if (handle == nullptr)
        return;
    const PlainShown shown = colourpager::ShowPlainly(
        *files_.Find(handle), {.ansi = caller_.ansi, .finalPause = caller_.ansi && !options_.noFinalPause}, *this);
    if (shown.stopped)
        stoppedAtPage_ = shown.pages;
    CloseFile(handle);
}

void Session::SendFileByte(uint8_t byte)
{
    output_.SendByte(byte);
}

void Session::SendPauseBytes(std::string_view bytes)
{
    output_.SendRaw(bytes);
}

int Session::CurrentScreenLength()
{
    return ScreenLength();
}

// A look at the wait point that does not wait: only there do the signals
// come in, and a long file may never fill the output.
void Session::LookAtSignalsAndLimits()
{
    Wait({.input = -1, .output = -1, .timeout = Clock::duration::zero()});
}

// A look at the wait point that does not wait: a stop signal or a time limit
// ends the session there, and input that has ended tells the caller is gone.
bool Session::CallerStays()
{
    AwaitInput(Clock::duration::zero());
    return !keys_.Exhausted();
}

} // namespace colourpager
