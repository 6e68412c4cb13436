// What the host asks the caller's terminal when nothing else tells: how many
// rows it has (the cursor sent to the far corner, its position asked), and
// whether it shows a multi-byte UTF-8 character as one glyph or its code
// page 437 bytes as several (the cursor's column after writing one); and,
// for the sysop, what the terminal says it is. Any answer at all says the
// terminal speaks ANSI. The questions go out once, at
// the start; the answers come back as the terminal's replies, which the
// probe's parser takes out of the caller's input whenever they come, and
// each is matched to its question by its shape and its order together.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runner/output/Charset.h"
#include "runner/probe/TerminalReplies.h"
#include "runner/trace/Trace.h"

namespace colourpager {

// What nothing but the terminal can tell of the caller.
struct Unknowns {
    bool rows = false;    // no option, window size or pseudo-terminal tells the rows
    bool ansi = false;    // whether the caller takes ANSI at all
    bool charset = false; // the charset the terminal shows
};

class TerminalProbe final : private ReplyListener {
public:
    // The rows an answer may give: fewer is no screen to page (a prompt
    // after every line, or before any text), more pages nothing.
    static constexpr int FewestRows = 5;
    static constexpr int MostRows = 255;
    // Likewise the columns the same answer gives.
    static constexpr int FewestColumns = 10;
    static constexpr int MostColumns = 999;

    // trace: where the questions asked and what each reply answered are
    // told, when the run is traced.
    explicit TerminalProbe(Trace* trace = nullptr) : replies_(*this, trace), trace_(trace) {}
    TerminalProbe(const TerminalProbe&) = delete;
    TerminalProbe& operator=(const TerminalProbe&) = delete;

    // Chooses the questions for what is unknown; the bytes that ask, written
    // once before the first page (empty: nothing is asked).
    std::string Ask(Unknowns unknowns);

    // The answers are awaited until then, once the questions are out.
    void AwaitAnswersUntil(Clock::time_point end) { awaitedUntil_ = end; }

    // Whether anything is asked at all.
    bool Asks() const { return !asked_.empty(); }

    // Whether the answers the first page needs have all come (or nothing was asked).
    bool Decided() const;

    // The first page begins: what the answers told is kept as it is, and
    // replies that come later are only taken out of the keys.
    void Settle() { settled_ = true; }

    // What erases whatever the questions may have drawn: the glyph of the
    // charset question, or, on a terminal without ANSI, the questions' own
    // bytes printed as text. No escape sequence is in it.
    std::string Erasure() const;

    // Whether the terminal answered at all: it speaks ANSI.
    bool Answered() const { return findings_.answered; }

    // The rows the terminal answered, when asked and answered within reason.
    std::optional<int> Rows() const { return findings_.rows; }
    std::optional<int> Columns() const { return findings_.columns; }

    // The charset the terminal showed, when asked and answered.
    std::optional<Charset> ShownCharset() const { return findings_.charset; }

    // What else the answers told, for a door's verbose line, apart by
    // commas; empty when nothing.
    std::string Remarks() const;

    // The parser of the replies, which the caller's input goes through.
    ReplyFilter& Replies() { return replies_; }

    // What the answers told, as they came before the first page.
    struct Findings {
        bool answered = false;
        std::optional<int> rows;
        std::optional<int> columns;
        std::optional<Charset> charset;
        std::vector<std::string> remarks; // for the verbose line, in the order the questions are asked
    };

    // The questions, in the order they are asked (a row each in TerminalProbe.cpp).
    enum class Question { Rows, Charset, DeviceAttributes };

private:
    struct Asked {
        Question question;
        bool answered = false;
    };

    std::string Questions() const;

    // A reply: the answer to the first question still open that such a
    // reply answers, if it has that question's shape and the form the
    // terminal answers in; else it answers nothing (a key that looks like an
    // answer, an answer twice).
    void Take(const TerminalReply& reply) override;
    std::optional<Clock::time_point> AwaitedUntil() const override;

    TerminalReplies replies_;
    Trace* trace_;
    std::vector<Asked> asked_;
    std::optional<Clock::time_point> awaitedUntil_;
    bool settled_ = false;
    std::optional<bool> extendedReports_; // the form the terminal answers the position questions in
    int repeatsOwed_ = 0;                 // plain reports still to come after answers in DECXCPR's form
    Findings findings_;
};

} // namespace colourpager
