// The caller's screen: its length and its columns, each from the strongest
// source that knows it, in one order of sources for both. The length is one
// decision, which the session pages by, the verbose line names and the log
// records, so all three say the same number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace colourpager {

// A screen's size as one source tells it; either may be unknown.
struct ScreenSize {
    std::optional<int> rows{};
    std::optional<int> columns{};
};

// Everything known of the caller's screen, source by source.
struct ScreenKnown {
    std::optional<int> commandLine{}; // --screen-length: rows only
    ScreenSize window{};              // the connection's: a terminal's window, or the telnet client's report
    // The window is the pseudo-terminal of the BBS a door runs under
    // (BbsTerminal.h): the BBS sized it, and may have sized it wrongly (one
    // BBS makes every one 80 by 25), so the terminal's own answer goes
    // before it.
    bool windowSetByBbs = false;
    ScreenSize answered{};         // the caller's terminal's answer
    std::optional<int> dropFile{}; // the drop file's page length: rows only
    bool asked = false;            // the terminal was asked its questions, whether it answered or not
};

struct ScreenLengthChoice {
    int16_t lines = 0; // as the module takes it
    std::string from;  // where it came from, as the verbose line names it
};

// The caller's screen length when nothing tells it.
inline constexpr int16_t DefaultScreenLength = 24;

// The rows of the first source that knows them, clamped to what the
// module's 16-bit screen length holds; 24 when none does. A terminal that
// was asked and left the choice to a weaker source is named as silent.
ScreenLengthChoice ChooseScreenLength(const ScreenKnown& known);

// The columns of the first source that knows them, in the same order; none
// when nothing tells them.
std::optional<int> ChooseColumns(const ScreenKnown& known);

// Whether the terminal's answer could decide the rows, so that they are
// worth asking: no source stronger than the answer knows them.
bool RowsWorthAsking(const ScreenKnown& known);

} // namespace colourpager
