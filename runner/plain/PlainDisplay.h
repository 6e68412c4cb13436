// The host's plain display, for callers without ANSI and for screens drawn
// in ANSI already: the file's text as it stands, paged by the screen length
// with a pause of its own that holds no escape sequence, and for a screen
// drawn in ANSI a pause after its last line.
#pragma once

#include <cstdint>
#include <string_view>

#include "runner/text/TextFile.h"

namespace colourpager {

// What the plain display needs of the session.
class PlainDisplayHost {
public:
    virtual ~PlainDisplayHost() = default;

    // A byte of the file, under the same output rules as the module's.
    virtual void SendFileByte(uint8_t byte) = 0;

    // The pause's own bytes, sent as they are.
    virtual void SendPauseBytes(std::string_view bytes) = 0;

    // Waits for the caller's next key and takes it.
    virtual uint8_t WaitForKey() = 0;

    // The caller's screen length now (it may follow a resize).
    virtual int CurrentScreenLength() = 0;

    // Acts on what the signals noted and on the time limits, every so many
    // bytes of a long file; false when the session has ended, and the
    // display with it.
    virtual bool SessionStillRuns() = 0;

    // Before the pause after the last line: acts on the signals' notes and
    // the time limits, and looks, without waiting, at what the caller sent.
    // False when the caller has gone: nobody is left to answer the pause.
    virtual bool CallerStillThere() = 0;

    // A page has begun: the count so far, the first page 1, so that a
    // session that ends in the middle of the display knows how far it got.
    virtual void PageBegins(int /*pages*/) {}
};

// The pause between pages, and what erases it once answered.
inline constexpr std::string_view PlainPausePrompt = "-- More (Y/n) --";
inline constexpr std::string_view PlainPauseErase = "\r                \r";

// The pause after the last line of a screen drawn in ANSI, so the BBS's
// next screen does not wipe it the moment it is shown; and what erases it.
// The colour reset keeps the screen's last colour off the pause; the caller
// has ANSI, or the screen would not have been shown as it stands.
inline constexpr std::string_view PlainFinalPausePrompt = "\033[0m-- Press Enter --";
inline constexpr std::string_view PlainFinalPauseErase = "\r                 \r";

// How the file is shown.
struct PlainDisplayMode {
    bool ansi = false;       // the caller has ANSI: the file's own escape sequences go out
    bool finalPause = false; // the final pause after the last line (only for a caller with ANSI)
    int columns = 80;        // of the caller's screen, which long lines wrap at
};

// What the display did, for the session's record of it.
struct PlainShown {
    int pages = 1;        // the pages shown: the first, and one for every pause between pages gone on from
    bool stopped = false; // the caller answered n at the pause below the last page shown

    bool operator==(const PlainShown&) const = default;
};

// Shows the file from where it stands to its end, until the caller
// answers n at a pause, or until the session ends: a pause before every byte that would go past a page,
// none when the screen length is 0. A caller without ANSI gets none of the
// file's own escape sequences, which their terminal would show as litter.
// The final pause, when the mode asks for it and the whole file was shown,
// takes a row of its own below the text (on a full screen, the bottom row)
// and goes on at any key but a NUL.
PlainShown ShowPlainly(TextFile& file, PlainDisplayMode mode, PlainDisplayHost& host);

} // namespace colourpager
