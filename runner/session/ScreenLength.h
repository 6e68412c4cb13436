// The caller's screen length and where it came from: one decision, which
// the session pages by, the verbose line names and the log records, so all
// three say the same number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace colourpager {

// What is known of the caller's rows, from the strongest source to the weakest.
struct RowsKnown {
    std::optional<int> commandLine; // --screen-length
    std::optional<int> window;      // the telnet client's report, or a local terminal's window
    std::optional<int> answered;    // the caller's terminal's answer
    // The pseudo-terminal of the BBS a door runs under: the BBS sized it,
    // so the terminal's own answer goes first (BbsTerminal.h).
    std::optional<int> pseudoTerminal;
    std::optional<int> dropFile; // the drop file's page length
    // The terminal was asked its rows, whether it answered or not (answered
    // holds the answer). Without one, a choice the answer would have gone
    // before names that none came: "the drop file, no answer".
    bool asked = false;
};

struct ScreenLengthChoice {
    int16_t lines = 0; // as the module takes it
    std::string from;  // where it came from, as the verbose line names it
};

// The caller's screen length when nothing tells it.
inline constexpr int16_t DefaultScreenLength = 24;

// The first source that knows, clamped to what the module's 16-bit screen
// length holds; 24 when none does.
ScreenLengthChoice ChooseScreenLength(const RowsKnown& known);

} // namespace colourpager
