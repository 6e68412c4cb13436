// What the session knows of its caller before the module runs: whether they
// take the colour display, the screen length their BBS reported, and the
// time limits a door must keep.
#pragma once

#include <chrono>
#include <optional>

namespace colourpager {

// The longest time limit a session keeps: 100 years of 365 days. The
// session's clock counts nanoseconds in 64 bits, some 292 years from the
// machine's start, so a limit much longer could not be added to it; and a
// BBS that means "unlimited" often writes a huge number of minutes. A time
// left or an idle timeout longer than this is no limit.
inline constexpr std::chrono::seconds LongestTimeLimit{100LL * 365 * 24 * 60 * 60};

// The limit as a session keeps it: none when it is longer than LongestTimeLimit.
inline std::optional<std::chrono::seconds> KeptTimeLimit(std::chrono::seconds limit)
{
    if (limit > LongestTimeLimit)
        return std::nullopt;
    return limit;
}

struct CallerProfile {
    bool door = false;                      // started as a door (or a telnet service)
    bool ansi = true;                       // takes the module's own colour display
    std::optional<int> pageLength;          // the drop file's screen length
    std::optional<std::chrono::seconds> timeLeft; // the caller's time on the BBS
    std::chrono::seconds idleTimeout{0};    // ends the session after this long without a key; 0: never
};

} // namespace colourpager
