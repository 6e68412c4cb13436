// What the session knows of its caller before the module runs: whether they
// take the colour display, the screen length their BBS reported, and the
// time limits a door must keep.
#pragma once

#include <chrono>
#include <optional>

namespace colourpager {

struct CallerProfile {
    bool door = false;                            // started as a door (or a telnet service)
    bool ansi = true;                             // takes the module's own colour display
    std::optional<int> pageLength;                // the drop file's screen length
    std::optional<std::chrono::seconds> timeLeft; // the caller's time on the BBS
    std::chrono::seconds idleTimeout{0};          // ends the session after this long without a key; 0: never
};

} // namespace colourpager
