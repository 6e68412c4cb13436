#include "runner/probe/TerminalProbe.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace colourpager {

namespace {

using Question = TerminalProbe::Question;
using Findings = TerminalProbe::Findings;

// The index in TerminalReply of a kind of reply.
template <typename Reply, size_t Index = 0>
constexpr size_t ReplyKind()
{
    if constexpr (std::is_same_v<std::variant_alternative_t<Index, TerminalReply>, Reply>)
        return Index;
    else
        return ReplyKind<Reply, Index + 1>();
}

// What xterm's F3 sends with Shift, Ctrl, Alt or Meta: a cursor report's
// bytes, ESC [1;2R to ESC [1;16R. The size question's answer is never one:
// a screen of one row is none to page.
bool IsModifiedF3(const CursorReport& report)
{
    constexpr int MostModifiers = 16;
    return report.row == 1 && report.column <= MostModifiers;
}

// The column the cursor reaches after the charset question's glyph, from
// the left: one on, or two on for one glyph shown wide, in a terminal that
// takes UTF-8; three on for the three bytes shown as three glyphs.
constexpr int OneGlyphOn = 2;
constexpr int OneWideGlyphOn = 3;
constexpr int ThreeGlyphsOn = 4;

bool FitsRows(const TerminalReply& reply)
{
    return !IsModifiedF3(std::get<CursorReport>(reply));
}

void TakeRows(const TerminalReply& reply, Findings& findings)
{
    const CursorReport& report = std::get<CursorReport>(reply);
    if (report.row >= TerminalProbe::FewestRows && report.row <= TerminalProbe::MostRows)
        findings.rows = report.row;
    // The cursor sent to the far corner stops at the last column.
    if (report.column >= TerminalProbe::FewestColumns && report.column <= TerminalProbe::MostColumns)
        findings.columns = report.column;
}

bool FitsCharset(const TerminalReply& reply)
{
    const int column = std::get<CursorReport>(reply).column;
    return column >= OneGlyphOn && column <= ThreeGlyphsOn;
}

void TakeCharset(const TerminalReply& reply, Findings& findings)
{
    findings.charset = std::get<CursorReport>(reply).column <= OneWideGlyphOn ? Charset::Utf8 : Charset::Cp437;
}

bool FitsDeviceAttributes(const TerminalReply&)
{
    return true;
}

void TakeDeviceAttributes(const TerminalReply& reply, Findings& findings)
{
    findings.remarks.push_back("device attributes " + std::get<DeviceAttributes>(reply).parameters);
}

// A question: the bytes that ask it, the reply that answers it, and what an
// answer means.
struct QuestionKind {
    Question question;
    std::string_view bytes;
    size_t reply;                                        // the kind of reply that answers it
    bool needed;                                         // the first page waits for its answer
    bool (*fits)(const TerminalReply& reply);            // whether a reply of that kind has its shape
    void (*take)(const TerminalReply& reply, Findings&); // what its answer tells
};

// Asked in this order, as far as they are asked. The size question goes
// first even when the rows are known: its answer is never a key's, so the
// answers after it are known to come from the terminal, and the form it
// comes in is the form the terminal answers every position question in.
constexpr std::array<QuestionKind, 3> QuestionTable{{
    // From the left of the line: the cursor saved, sent as far down and
    // right as the terminal lets it go, its position asked, and put back.
    // Each position is asked in DECXCPR's form first, then as CPR, which
    // every terminal answers (tmux, and so a telnet client in it, answers
    // only that): a terminal that knows both answers them in that order.
    {Question::Rows, "\r\0337\033[999;999H\033[?6n\033[6n\0338", ReplyKind<CursorReport>(), true, FitsRows, TakeRows},
    // From the left of the line: a box-drawing line (U+2500) in UTF-8, three
    // bytes that a code page 437 terminal shows as three glyphs, and the
    // cursor's position asked.
    {Question::Charset, "\r\xe2\x94\x80\033[?6n\033[6n", ReplyKind<CursorReport>(), true, FitsCharset, TakeCharset},
    // What the terminal is (DA1), for the verbose line: asked last, so its
    // answer, which may be long, delays none that the first page waits for,
    // and ends the replies a terminal that knows it sends.
    {Question::DeviceAttributes, "\033[c", ReplyKind<DeviceAttributes>(), false, FitsDeviceAttributes,
     TakeDeviceAttributes},
}};

// The question as the trace names it.
std::string_view NameOf(Question question)
{
    switch (question) {
    case Question::Rows:
        return "rows";
    case Question::Charset:
        return "charset";
    case Question::DeviceAttributes:
        return "device attributes";
    }
    return "";
}

// Every question has its row: the search below always finds one.
constexpr bool EachQuestionHasARow()
{
    for (const Question question : {Question::Rows, Question::Charset, Question::DeviceAttributes}) {
        if (std::count_if(QuestionTable.begin(), QuestionTable.end(),
                          [question](const QuestionKind& kind) { return kind.question == question; }) != 1)
            return false;
    }
    return true;
}
static_assert(EachQuestionHasARow());

const QuestionKind& RowOf(Question question)
{
    for (const QuestionKind& kind : QuestionTable) {
        if (kind.question == question)
            return kind;
    }
    return QuestionTable.front(); // never: each question has its row
}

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

// Any question tells ANSI by its answer: the size question, asked first,
// is asked whenever anything is.
std::string TerminalProbe::Ask(Unknowns unknowns)
{
    asked_.clear();
    if (!unknowns.rows && !unknowns.ansi && !unknowns.charset)
        return {};
    asked_.push_back({Question::Rows});
    if (unknowns.charset)
        asked_.push_back({Question::Charset});
    asked_.push_back({Question::DeviceAttributes});
    for (const Asked& asked : asked_)
        TraceLine(trace_, "probe", "ask ", NameOf(asked.question), ": ", TracedBytes{RowOf(asked.question).bytes});
    return Questions();
}

std::string TerminalProbe::Questions() const
{
    std::string questions;
    for (const Asked& asked : asked_)
        questions += RowOf(asked.question).bytes;
    return questions;
}

bool TerminalProbe::Decided() const
{
    return std::all_of(asked_.begin(), asked_.end(),
                       [](const Asked& asked) { return asked.answered || !RowOf(asked.question).needed; });
}

std::string TerminalProbe::Erasure() const
{
    if (!Asks())
        return {};
    return "\r" + std::string(LongestLine(Questions()), ' ') + "\r";
}

std::string TerminalProbe::Remarks() const
{
    std::string remarks;
    for (const std::string& remark : findings_.remarks)
        remarks += (remarks.empty() ? "" : ", ") + remark;
    return remarks;
}

// A terminal answers in the order it was asked, so a reply is for the first
// question open that a reply of its kind answers; keys that look like a
// reply come before the answers, and answers twice after them. A terminal
// that knows DECXCPR answers it before CPR, so the form of the first answer
// is the form of every one: a plain report from it is the same answer again
// (which it owes for each question), or a key.
void TerminalProbe::Take(const TerminalReply& reply)
{
    const auto* report = std::get_if<CursorReport>(&reply);
    if (report != nullptr && extendedReports_ && *extendedReports_ != report->extended) {
        TraceLine(trace_, "probe",
                  repeatsOwed_ != 0 ? "the same answer again, in the other form"
                                    : "answers nothing: not in the form the terminal answers in");
        if (repeatsOwed_ != 0)
            --repeatsOwed_;
        return;
    }
    const auto open = std::find_if(asked_.begin(), asked_.end(), [&reply](const Asked& asked) {
        return !asked.answered && RowOf(asked.question).reply == reply.index();
    });
    if (open == asked_.end()) {
        TraceLine(trace_, "probe", "answers nothing: no question open that such a reply answers");
        return;
    }
    const QuestionKind& kind = RowOf(open->question);
    if (!kind.fits(reply)) {
        TraceLine(trace_, "probe", "answers nothing: not the shape of the ", NameOf(open->question), " answer");
        return;
    }
    open->answered = true;
    TraceLine(trace_, "probe", "answers ", NameOf(open->question), settled_ ? ", after the first page began" : "");
    if (report != nullptr) {
        extendedReports_ = report->extended;
        if (report->extended)
            ++repeatsOwed_;
    }
    if (settled_)
        return;
    findings_.answered = true;
    kind.take(reply, findings_);
}

// Replies are awaited until every question has its answer and the terminal
// has sent every reply it owes after them.
std::optional<Clock::time_point> TerminalProbe::AwaitedUntil() const
{
    if (repeatsOwed_ == 0 &&
        std::all_of(asked_.begin(), asked_.end(), [](const Asked& asked) { return asked.answered; }))
        return std::nullopt;
    return awaitedUntil_;
}

} // namespace colourpager
