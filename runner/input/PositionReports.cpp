#include "runner/input/PositionReports.h"

#include <cstring>

namespace colourpager {

namespace {

constexpr uint8_t Escape = 0x1b;

bool IsDigit(uint8_t byte)
{
    return byte >= '0' && byte <= '9';
}

} // namespace

// A small recogniser of ESC [ digits ; digits R. A candidate's bytes stay
// where they are in the buffer until it is known: a report is dropped, any
// other sequence is moved down to the keys as it came, and its last byte is
// looked at afresh (it may be an ESC that starts the next candidate).
size_t PositionReports::Filter(uint8_t* bytes, size_t count, Clock::time_point now)
{
    const bool continuesHeld = putBack_;
    putBack_ = false;
    heldCount_ = 0;
    enum class State { Ground, Escape, Bracket, Row, Semicolon, Column };
    State state = State::Ground;
    size_t kept = 0;      // keys written so far, at the start of bytes
    size_t candidate = 0; // where the candidate starts
    size_t digits = 0;    // of the number being read
    int row = 0;
    int column = 0;
    const auto passOn = [&](size_t end) {
        std::memmove(bytes + kept, bytes + candidate, end - candidate);
        kept += end - candidate;
        state = State::Ground;
    };
    for (size_t at = 0; at < count; ++at) {
        const uint8_t byte = bytes[at];
        switch (state) {
        case State::Ground:
            break;
        case State::Escape:
            if (byte == '[') {
                state = State::Bracket;
                continue;
            }
            passOn(at);
            break;
        case State::Bracket:
        case State::Semicolon:
            if (IsDigit(byte)) {
                const bool isRow = state == State::Bracket;
                (isRow ? row : column) = byte - '0';
                digits = 1;
                state = isRow ? State::Row : State::Column;
                continue;
            }
            passOn(at);
            break;
        case State::Row:
        case State::Column: {
            const bool isRow = state == State::Row;
            if (IsDigit(byte) && digits < MaxDigits) {
                int& number = isRow ? row : column;
                number = number * 10 + (byte - '0');
                ++digits;
                continue;
            }
            if (isRow && byte == ';') {
                state = State::Semicolon;
                continue;
            }
            if (!isRow && byte == 'R') {
                if (reports_.size() == MostReportsKept)
                    reports_.pop_front();
                reports_.push_back({.row = row, .column = column});
                state = State::Ground;
                continue;
            }
            passOn(at);
            break;
        }
        }
        // In the ground state: the byte is a key, or starts a candidate.
        if (byte == Escape) {
            candidate = at;
            state = State::Escape;
        } else {
            bytes[kept++] = byte;
        }
    }
    if (state != State::Ground) {
        heldCount_ = count - candidate;
        std::memcpy(held_.data(), bytes + candidate, heldCount_);
        // The same beginning, with more of it come: it has waited since it came.
        if (!(continuesHeld && candidate == 0))
            heldSince_ = now;
    }
    return kept;
}

void PositionReports::PutHeldBack(uint8_t* out)
{
    // Nothing held may come with no room at all (a null out).
    if (heldCount_ != 0)
        std::memcpy(out, held_.data(), heldCount_);
    putBack_ = heldCount_ != 0;
    heldCount_ = 0;
}

size_t PositionReports::ReleaseHeld(uint8_t* out)
{
    const size_t count = heldCount_;
    if (count != 0)
        std::memcpy(out, held_.data(), count);
    heldCount_ = 0;
    return count;
}

std::optional<Clock::time_point> PositionReports::HeldUntil() const
{
    if (heldCount_ == 0)
        return std::nullopt;
    return heldSince_ + HoldLimit;
}

std::optional<CursorPosition> PositionReports::TakeReport()
{
    if (reports_.empty())
        return std::nullopt;
    const CursorPosition report = reports_.front();
    reports_.pop_front();
    return report;
}

} // namespace colourpager
