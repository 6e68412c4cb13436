#include "runner/plain/PlainDisplay.h"

#include "runner/plain/PlainPager.h"

namespace colourpager {

namespace {

// A plain display looks at the signals' notes after this many bytes.
constexpr size_t PlainDisplayPiece = 4096;

// The final pause's erase blanks every column the pause took.
static_assert(PlainFinalPauseErase.size() - 2 == PlainFinalPausePrompt.size() - std::string_view{"\033[0m"}.size());

// Enter, y and Y go on; n and N stop; every other key (a NUL too) is ignored.
bool PauseGoesOn(PlainDisplayHost& host)
{
    host.SendPauseBytes(PlainPausePrompt);
    for (;;) {
        const uint8_t key = host.WaitForKey();
        if (key == '\r' || key == 'y' || key == 'Y' || key == 'n' || key == 'N') {
            host.SendPauseBytes(PlainPauseErase);
            return key != 'n' && key != 'N';
        }
    }
}

// Any key goes on, n too: the screen has been read to its end and there is
// nothing left to stop. A NUL is no key the caller pressed (the second byte
// of a telnet client's Enter, CR NUL, where a BBS passes it on, or line
// noise), so it is ignored, as the More pause ignores it.
void AwaitFinalKey(const PlainPager& pager, PlainDisplayHost& host)
{
    if (!pager.AtFreshRow())
        host.SendPauseBytes("\r\n");
    host.SendPauseBytes(PlainFinalPausePrompt);
    while (host.WaitForKey() == '\0') {
    }
    host.SendPauseBytes(PlainFinalPauseErase);
}

} // namespace

PlainShown ShowPlainly(TextFile& file, PlainDisplayMode mode, PlainDisplayHost& host)
{
    PlainShown shown;
    host.PageBegins(shown.pages);
    PlainPager pager(mode.columns);
    size_t sinceSignalLook = 0;
    while (!file.AtEnd()) {
        const uint8_t byte = file.ReadChar();
        if (pager.PausesBefore(byte, host.CurrentScreenLength())) {
            if (!PauseGoesOn(host)) {
                shown.stopped = true;
                return shown;
            }
            ++shown.pages;
            host.PageBegins(shown.pages);
            pager.StartPage();
        }
        if (mode.ansi || !pager.BelongsToEscape(byte))
            host.SendFileByte(byte);
        pager.Count(byte);
        if (++sinceSignalLook == PlainDisplayPiece) {
            sinceSignalLook = 0;
            if (!host.SessionStillRuns())
                return shown;
        }
    }
    if (mode.finalPause && host.CallerStillThere())
        AwaitFinalKey(pager, host);
    return shown;
}

} // namespace colourpager
