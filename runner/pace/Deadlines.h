// The caller's two time limits: the time left on the BBS, counted from the
// session's start, and the idle timeout, counted from the last keys that came.
// Times are given, never read from a clock, so the limits are tested on any
// time line.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

#include "runner/wait/WaitPoint.h"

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

class Deadlines {
public:
    // Which limit has passed.
    enum class Passed { None, TimeLeft, Idle };

    // timeLeft: none for no limit; idleTimeout: 0 for none. A limit longer
    // than the clock can count (LongestTimeLimit) is no limit.
    Deadlines(std::optional<std::chrono::seconds> timeLeft, std::chrono::seconds idleTimeout, Clock::time_point start);

    // Keys came at this moment: the idle clock starts again, unless keys
    // that came later have started it already.
    void KeysCameAt(Clock::time_point moment) { lastKeysAt_ = std::max(lastKeysAt_, moment); }

    // The idle clock starts no earlier than this (while the caller's client
    // is asked, before the first page, it cannot end the session).
    void IdleFromNoEarlierThan(Clock::time_point moment) { lastKeysAt_ = std::max(lastKeysAt_, moment); }

    // The idle clock starts at this moment, whatever came before (the first page).
    void IdleFrom(Clock::time_point moment) { lastKeysAt_ = moment; }

    // The nearest moment a limit ends the session, if any.
    std::optional<Clock::time_point> Nearest() const;

    // The limit that has passed at this moment; the time left before the idle timeout.
    Passed PassedAt(Clock::time_point now) const;

    std::chrono::seconds IdleTimeout() const { return idleTimeout_; }

private:
    std::optional<Clock::time_point> timeRunsOut_;
    std::chrono::seconds idleTimeout_;
    Clock::time_point lastKeysAt_;
};

} // namespace colourpager
