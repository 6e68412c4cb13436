// The host's plain display, for callers without ANSI and for screens drawn
// in ANSI already: the file's text as it stands, paged by the screen length
// with a pause of its own that holds no escape sequence.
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
    // bytes of a long file.
    virtual void LookAtSignalsAndLimits() = 0;
};

// The pause between pages, and what erases it once answered.
inline constexpr std::string_view PlainPausePrompt = "-- More (Y/n) --";
inline constexpr std::string_view PlainPauseErase = "\r                \r";

// Shows the file from where it stands to its end, or until the caller
// answers n at a pause: a pause before every byte that would go past a page,
// none when the screen length is 0. A caller without ANSI gets none of the
// file's own escape sequences, which their terminal would show as litter.
void ShowPlainly(TextFile& file, bool ansi, PlainDisplayHost& host);

} // namespace colourpager
