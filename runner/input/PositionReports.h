// The terminal's answers to "where is the cursor?" (ESC [ row ; column R)
// taken out of the caller's keys: they are the host's business, whenever
// they come, and must never reach a prompt as keys. Anything else, a lone
// ESC and every other escape sequence included, is passed on as it came.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "runner/wait/WaitPoint.h"

namespace colourpager {

// Where a terminal said its cursor is, 1-based.
struct CursorPosition {
    int row = 0;
    int column = 0;
    bool operator==(const CursorPosition&) const = default;
};

class PositionReports {
public:
    // The most bytes a report can be: ESC [, two numbers of up to
    // MaxDigits digits, the ; and the R. Longer is no report.
    static constexpr size_t MaxDigits = 5;
    static constexpr size_t MaxHeld = 2 + MaxDigits + 1 + MaxDigits;

    // How long the start of a report may wait for the rest of it: a report
    // split between two reads comes together within this; a lone ESC the
    // caller typed reaches the prompt after it.
    static constexpr std::chrono::milliseconds HoldLimit{50};

    // Takes the reports out of the bytes, in place, and returns how many
    // bytes are left at their start. A report's beginning at the end is held
    // back (as of now) for the next bytes; the caller puts it in front of them
    // with PutHeldBack first.
    size_t Filter(uint8_t* bytes, size_t count, Clock::time_point now);

    // Bytes held back from the last Filter.
    size_t Held() const { return heldCount_; }

    // Writes the held bytes to out (room for Held()) and forgets them, so
    // they go through Filter again in front of what came after them.
    void PutHeldBack(uint8_t* out);

    // Writes the held bytes to out (room for Held()) as keys at last, and
    // forgets them; how many.
    size_t ReleaseHeld(uint8_t* out);

    // The moment the held bytes are to go on as keys, when any are held.
    std::optional<Clock::time_point> HeldUntil() const;

    // The reports taken out, oldest first; at most a few are kept.
    std::optional<CursorPosition> TakeReport();

private:
    static constexpr size_t MostReportsKept = 8;

    std::array<uint8_t, MaxHeld> held_{};
    size_t heldCount_ = 0;
    bool putBack_ = false;          // the held bytes were put back in front of the current ones
    Clock::time_point heldSince_{}; // when the held report's beginning came
    std::deque<CursorPosition> reports_;
};

} // namespace colourpager
