#include "runner/probe/TerminalProbe.h"

#include <algorithm>

namespace colourpager {

namespace {

// From the left of the line: the cursor saved, sent as far down and right as
// the terminal lets it go, its position asked, and put back.
constexpr std::string_view RowsQuestion = "\r\0337\033[999;999H\033[6n\0338";

// From the left of the line: a box-drawing line (U+2500) in UTF-8, three
// bytes that a code page 437 terminal shows as three glyphs, and the
// cursor's position asked.
constexpr std::string_view CharsetQuestion = "\r\xe2\x94\x80\033[6n";

// The column the cursor reaches after one glyph written from the left.
constexpr int OneGlyphOn = 2;

// The longest stretch of a question between carriage returns: as much as a
// terminal that prints it as text can show on one line.
size_t LongestLine(std::string_view bytes)
{
    size_t longest = 0;
    size_t line = 0;
    for (const char byte : bytes) {
        line = byte == '\r' ? 0 : line + 1;
        longest = std::max(longest, line);
    }
    return longest;
}

} // namespace

// A terminal whose rows are known still answers the size question, which
// tells ANSI when no other question does.
std::string TerminalProbe::Ask(Unknowns unknowns)
{
    askRows_ = unknowns.rows || (unknowns.ansi && !unknowns.charset);
    askCharset_ = unknowns.charset;
    return Questions();
}

std::string TerminalProbe::Questions() const
{
    std::string questions;
    if (askRows_)
        questions += RowsQuestion;
    if (askCharset_)
        questions += CharsetQuestion;
    return questions;
}

std::string TerminalProbe::Erasure() const
{
    if (!Asks())
        return {};
    return "\r" + std::string(LongestLine(Questions()), ' ') + "\r";
}

void TerminalProbe::Take(const TerminalReply& reply)
{
    if (settled_ || Decided())
        return;
    const CursorReport& report = std::get<CursorReport>(reply);
    const bool rowsAnswer = askRows_ && answers_ == 0;
    ++answers_;
    if (rowsAnswer)
        rows_ = report.row;
    else
        charset_ = report.column == OneGlyphOn ? Charset::Utf8 : Charset::Cp437;
}

std::optional<Clock::time_point> TerminalProbe::AwaitedUntil() const
{
    if (Decided())
        return std::nullopt;
    return awaitedUntil_;
}

} // namespace colourpager
