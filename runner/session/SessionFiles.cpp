// The files the module opens, and the host's own plain display of one.
#include "runner/session/Session.h"

#include <algorithm>
#include <cstring>

#include "runner/cli/Quoted.h"
#include "runner/session/PlainPager.h"

namespace colourpager {

namespace {

// A plain display looks at the signals' notes after this many bytes.
constexpr size_t PlainDisplayPiece = 4096;

// The plain display's pause between pages: no escape sequence, since its
// caller may have none; erased with blanks once answered.
constexpr std::string_view PlainPausePrompt = "-- More (Y/n) --";
constexpr std::string_view PlainPauseErase = "\r                \r";

} // namespace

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
    if (auto problem = files_.Close(file))
        problems_.push_back(std::move(*problem));
}

// The host's plain display: the file's text as it stands, under the same
// output rules as everything else, paged by the screen length: a plain pause
// after every page, and none when the screen length is 0.
void Session::ShowPlainly(const char* name)
{
    HostFileHandle handle = OpenFile(name, "rt");
    if (handle == nullptr)
        return;
    TextFile& file = *files_.Find(handle);
    PlainPager pager;
    size_t sinceSignalLook = 0;
    while (!file.AtEnd()) {
        const uint8_t byte = file.ReadChar();
        if (pager.PausesBefore(byte, ScreenLength())) {
            if (!PausePlainDisplay())
                break;
            pager.StartPage();
        }
        // A caller without ANSI never gets an escape sequence, not even one
        // of the file's own, which their terminal would show as litter.
        if (caller_.ansi || !pager.BelongsToEscape(byte))
            output_.SendByte(byte);
        pager.Count(byte);
        if (++sinceSignalLook == PlainDisplayPiece) {
            sinceSignalLook = 0;
            HandleSignalNotes();
            CheckTimeLimits();
        }
    }
    CloseFile(handle);
}

bool Session::PausePlainDisplay()
{
    output_.SendRaw(PlainPausePrompt);
    for (;;) {
        const uint8_t key = WaitForKey();
        if (key == '\r' || key == 'y' || key == 'Y' || key == 'n' || key == 'N') {
            output_.SendRaw(PlainPauseErase);
            return key != 'n' && key != 'N';
        }
    }
}

} // namespace colourpager
