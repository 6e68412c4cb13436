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
// everything else.
void Session::ShowPlainly(const char* name)
{
    HostFileHandle handle = OpenFile(name, "rt");
    if (handle == nullptr)
        return;
    colourpager::ShowPlainly(*files_.Find(handle), caller_.ansi, *this);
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

void Session::LookAtSignalsAndLimits()
{
    HandleSignalNotes();
    CheckTimeLimits();
}

} // namespace colourpager
