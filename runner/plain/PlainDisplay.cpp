#include "runner/plain/PlainDisplay.h"

#include "runner/plain/PlainPager.h"

namespace colourpager {

namespace {

// A plain display looks at the signals' notes after this many bytes.
constexpr size_t PlainDisplayPiece = 4096;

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

} // namespace

void ShowPlainly(TextFile& file, bool ansi, PlainDisplayHost& host)
{
    PlainPager pager;
    size_t sinceSignalLook = 0;
    while (!file.AtEnd()) {
        const uint8_t byte = file.ReadChar();
        if (pager.PausesBefore(byte, host.CurrentScreenLength())) {
            if (!PauseGoesOn(host))
                return;
            pager.StartPage();
        }
        if (ansi || !pager.BelongsToEscape(byte))
            host.SendFileByte(byte);
        pager.Count(byte);
        if (++sinceSignalLook == PlainDisplayPiece) {
            sinceSignalLook = 0;
            host.LookAtSignalsAndLimits();
        }
    }
}

} // namespace colourpager
