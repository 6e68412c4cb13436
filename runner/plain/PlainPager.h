// Counts the screen rows the host's plain display has filled, as a terminal
// of the caller's width (80 columns at the most) would show its bytes: a
// line longer than that takes the rows it wraps onto, and a file's own
// escape sequences take none.
#pragma once

#include <algorithm>
#include <cstdint>

namespace colourpager {

class PlainPager {
public:
    // The widest screen the display counts for: the module's line.
    static constexpr int WidestColumns = 80;

    // Rows filled as a terminal of so many columns shows them.
    explicit PlainPager(int columns = WidestColumns) : columns_(std::clamp(columns, 1, WidestColumns)) {}

    // Whether the pause must come before this byte: sent now, it would show
    // on a row below the page. A page is the rows above the bottom one, which
    // the pause takes (one row at least, so every page shows something); a
    // screen length of 0 has no pages. The decision waits for the byte since
    // a full last row goes on the page when a line end follows it, and past
    // it when a character does: the terminal wraps only then.
    bool PausesBefore(uint8_t byte, int screenLength) const
    {
        if (screenLength <= 0)
            return false;
        const int pageRows = std::max(1, screenLength - 1);
        if (rows_ >= pageRows)
            return true;
        return rows_ == pageRows - 1 && wrapPending_ && escape_ == Escape::None && TakesColumn(byte);
    }

    // Whether the byte is part of an escape sequence, given before it is counted.
    bool BelongsToEscape(uint8_t byte) const { return escape_ != Escape::None || byte == '\033'; }

    // The pause was answered and erased: the cursor is at the left of a
    // fresh row, the first of the next page.
    void StartPage()
    {
        rows_ = 0;
        column_ = 0;
        wrapPending_ = false;
        rowWritten_ = false;
    }

    // Whether the cursor is at the left of a row that shows nothing yet, so
    // what comes next has the row to itself. A carriage return after text
    // does not make one: what came next would be written over the text.
    bool AtFreshRow() const { return column_ == 0 && !rowWritten_; }

    // One byte sent as it stands.
    void Count(uint8_t byte)
    {
        if (escape_ != Escape::None) {
            FollowEscape(byte);
            return;
        }
        switch (byte) {
        case '\n':
            ++rows_;
            column_ = 0;
            wrapPending_ = false;
            rowWritten_ = false;
            return;
        case '\r':
            column_ = 0;
            wrapPending_ = false;
            return;
        case '\t':
            column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
            return;
        case '\b':
            column_ = std::max(0, column_ - 1);
            wrapPending_ = false;
            return;
        case '\033':
            escape_ = Escape::Started;
            return;
        default:
            break;
        }
        if (!TakesColumn(byte))
            return;
        // The terminal wraps when a character comes after the last column.
        if (wrapPending_) {
            ++rows_;
            column_ = 0;
            wrapPending_ = false;
        }
        rowWritten_ = true;
        if (++column_ == columns_)
            wrapPending_ = true;
    }

private:
    enum class Escape { None, Started, ControlSequence };

    // Whether the byte, outside an escape sequence, prints a character.
    static bool TakesColumn(uint8_t byte)
    {
        switch (byte) {
        case '\n':
        case '\r':
        case '\t':
        case '\b':
        case '\033':
        case '\0':
        case '\a':
            return false;
        default:
            return true;
        }
    }

    void FollowEscape(uint8_t byte)
    {
        if (escape_ == Escape::Started && byte == '[') {
            escape_ = Escape::ControlSequence;
            return;
        }
        // A control sequence ends with its final byte, 0x40 to 0x7E; any
        // other escape is the escape and one byte.
        if (escape_ == Escape::Started || (byte >= 0x40 && byte <= 0x7e))
            escape_ = Escape::None;
    }

    int columns_;
    int rows_ = 0;             // rows filled on this page
    int column_ = 0;           // characters on the current row
    bool wrapPending_ = false; // the row is full: the next character starts another
    bool rowWritten_ = false;  // a character shows on the current row
    Escape escape_ = Escape::None;
};

} // namespace colourpager
