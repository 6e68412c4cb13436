// The files the module opens, and the host's plain display of one.
#include "runner/session/Session.h"

#include "runner/plain/PlainPager.h"

namespace colourpager {

HostFileHandle Session::OpenFile(const char* name, const char* mode)
{
    if (end_)
        return nullptr;
    auto opened = files_.Open(name, mode);
    if (!opened) {
        notices_.Problem(opened.Failure().line);
        // Nothing was shown: the caller gets no closing bytes either.
        EndSession(SessionEnd::Failure(opened.Failure().line, ExitFileProblem, false));
        return nullptr;
    }
    return *opened;
}

void Session::CloseFile(HostFileHandle file)
{
    const std::optional<int> stoppedAt = pages_.FileClosed();
    DisplayChanged();
    if (const auto closed = files_.Close(file); !closed) {
        notices_.Problem(closed.Failure().line);
        EndSession(SessionEnd::Failure(closed.Failure().line, ExitFileProblem, true));
    }
    if (stoppedAt)
        EndSession(SessionEnd::StoppedAt(*stoppedAt));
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
        *files_.Find(handle),
        {.ansi = caller_.ansi,
         .finalPause = caller_.ansi && !options_.noFinalPause,
         .columns = ChooseColumns(CallerScreen()).value_or(PlainPager::WidestColumns)},
        *this);
    if (shown.stopped)
        EndSession(SessionEnd::StoppedAt(shown.pages));
    CloseFile(handle);
}

void Session::SendFileByte(uint8_t byte)
{
    output_.SendHostByte(byte);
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
bool Session::SessionStillRuns()
{
    Wait({.input = -1, .output = -1, .timeout = Clock::duration::zero()});
    return !end_;
}

// A look at the wait point that does not wait: a stop signal or a time limit
// ends the session there, and input that has ended tells the caller is gone.
bool Session::CallerStillThere()
{
    AwaitInput(Clock::duration::zero());
    return !end_ && !keys_.Exhausted();
}

} // namespace colourpager
