// What the host asks the caller's terminal when nothing else tells: how many
// rows it has (the cursor sent to the far corner, its position asked), and
// whether it shows a multi-byte UTF-8 character as one glyph or its code
// page 437 bytes as several (the cursor's column after writing one). Any
// answer at all says the terminal speaks ANSI. The questions go out once, at
// the start; the answers come back as position reports, in order.
#pragma once

#include <optional>
#include <string>

#include "runner/input/PositionReports.h"
#include "runner/output/Charset.h"

namespace colourpager {

class TerminalProbe {
public:
    // askRows: the screen-size question; askCharset: the charset question
    // (after the size question when both are asked).
    TerminalProbe(bool askRows, bool askCharset);

    // Whether anything is asked at all.
    bool Asks() const { return askRows_ || askCharset_; }

    bool AsksRows() const { return askRows_; }

    // The bytes that ask, written once before the first page.
    std::string Questions() const;

    // What erases whatever the questions may have drawn: the glyph of the
    // charset question, or, on a terminal without ANSI, the questions' own
    // bytes printed as text. No escape sequence is in it.
    std::string Erasure() const;

    // A position report from the terminal: the answer to the next question
    // still open; reports beyond the questions are ignored.
    void Take(CursorPosition report);

    // Whether every question asked has its answer.
    bool Settled() const { return answers_ == Questions(askRows_, askCharset_); }

    // Whether the terminal answered at all: it speaks ANSI.
    bool Answered() const { return answers_ != 0; }

    // The rows the terminal answered, when asked and answered.
    std::optional<int> Rows() const { return rows_; }

    // The charset the terminal showed, when asked and answered.
    std::optional<Charset> ShownCharset() const { return charset_; }

private:
    static int Questions(bool askRows, bool askCharset) { return (askRows ? 1 : 0) + (askCharset ? 1 : 0); }

    bool askRows_;
    bool askCharset_;
    int answers_ = 0;
    std::optional<int> rows_;
    std::optional<Charset> charset_;
};

} // namespace colourpager
