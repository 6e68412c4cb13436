// Fuzzes the questions to the caller's terminal with whatever the terminal
// sends back. The first input byte says what is unknown (bit 0 the rows, bit
// 1 ANSI, bit 2 the charset); the rest is what the terminal sends, in pieces:
// a byte says how many bytes come next (its low 6 bits, plus one) and how
// long after the piece before (its high 2 bits: 0, 33, 120 or 400 ms). The
// answers are awaited for a second; the first page begins, as a session's
// does, once they are all in or the second is over, and pieces keep coming
// after it.
//
// What must hold: rows are only ever from 5 to 255, a charset only when it
// was asked, any finding means the terminal answered, and nothing is found
// when nothing was asked; what the verbose line names holds no control byte;
// nothing found changes once the first page began, nor is a question
// decided again undecided; the keys passed on are bytes that came, in order;
// a reply's beginning is held at most until the reply gap after its last
// byte, never past the end of the second unless for the escape time after
// its first; and the same bytes in one piece or in the pieces all at once
// give the same keys and the same findings.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/ControlBytes.h"
#include "runner/probe/TerminalProbe.h"

namespace {

using namespace std::chrono_literals;
using colourpager::Charset;
using colourpager::Clock;
using colourpager::ReplyFilter;
using colourpager::TerminalProbe;
using colourpager::TerminalReplies;
using colourpager::Unknowns;

// How long the answers are awaited, as a session awaits them.
constexpr auto AnswerWait = 1s;
constexpr std::array<std::chrono::milliseconds, 4> Gaps{0ms, 33ms, 120ms, 400ms};

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "terminal_probe_fuzz: %s\n", property);
    std::abort();
}

struct Piece {
    std::chrono::milliseconds gap; // after the piece before
    std::string_view bytes;
};

// What the probe made of it all.
struct Outcome {
    std::string keys;
    bool decided = false;
    bool answered = false;
    std::optional<int> rows;
    std::optional<Charset> charset;
    std::string remarks;
    bool operator==(const Outcome&) const = default;
};

Outcome Findings(const TerminalProbe& probe)
{
    return {.decided = probe.Decided(),
            .answered = probe.Answered(),
            .rows = probe.Rows(),
            .charset = probe.ShownCharset(),
            .remarks = probe.Remarks()};
}

void CheckFindings(const Outcome& found, Unknowns unknowns, bool asks)
{
    if (found.rows && (*found.rows < TerminalProbe::FewestRows || *found.rows > TerminalProbe::MostRows))
        Fail("rows outside what an answer may give");
    if (found.charset && !unknowns.charset)
        Fail("a charset found that was not asked");
    if ((found.rows || found.charset || !found.remarks.empty()) && !found.answered)
        Fail("a finding without an answer");
    if (!asks && (found.answered || !found.decided))
        Fail("an answer found, or awaited, with nothing asked");
    if (fuzzing::HoldsControl(found.remarks))
        Fail("the remarks hold a control byte");
}

// Feeds the pieces to the probe's parser as the key queue does, on a fake
// clock: held bytes go on as keys once due, before the next piece, and at
// the end. When timed, the pieces come apart by their gaps and the first
// page begins as a session's; else they come all at once and every answer
// counts.
Outcome Feed(Unknowns unknowns, const std::vector<Piece>& pieces, bool timed)
{
    TerminalProbe probe;
    const bool asks = !probe.Ask(unknowns).empty();
    const Clock::time_point start{};
    const Clock::time_point deadline = start + AnswerWait;
    probe.AwaitAnswersUntil(deadline);
    ReplyFilter& replies = probe.Replies();
    // Every byte that came, and when each did.
    std::string came;
    std::vector<Clock::time_point> cameAt;
    Outcome outcome;
    std::optional<Outcome> settled;
    Clock::time_point now = start;
    const auto takeKeys = [&](const std::vector<uint8_t>& keys, size_t count) {
        outcome.keys.append(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count));
    };
    const auto release = [&] {
        std::vector<uint8_t> held(replies.Held());
        const size_t count = replies.Release(held.data());
        if (count != held.size() || replies.Held() != 0 || replies.HeldUntil())
            Fail("the held bytes are not all released");
        takeKeys(held, count);
    };
    const auto check = [&] {
        const Outcome found = Findings(probe);
        CheckFindings(found, unknowns, asks);
        if (outcome.decided && !found.decided)
            Fail("a question decided is undecided again");
        outcome.decided = found.decided;
        if (settled && (found.answered != settled->answered || found.rows != settled->rows ||
                        found.charset != settled->charset || found.remarks != settled->remarks))
            Fail("an answer after the first page began changes what it found");
    };
    for (const Piece& piece : pieces) {
        if (timed) {
            now += piece.gap;
            if (!settled && (probe.Decided() || now >= deadline)) {
                probe.Settle();
                settled = Findings(probe);
            }
        }
        if (const auto due = replies.HeldUntil(); due && *due <= now)
            release();
        const size_t heldBefore = replies.Held();
        std::vector<uint8_t> keys(piece.bytes.size() + heldBefore);
        const std::vector<uint8_t> bytes(piece.bytes.begin(), piece.bytes.end());
        const size_t count = replies.Filter(bytes, now, keys.data());
        if (count > keys.size())
            Fail("more keys than bytes");
        takeKeys(keys, count);
        came += piece.bytes;
        cameAt.insert(cameAt.end(), piece.bytes.size(), now);
        const size_t held = replies.Held();
        if (held >= TerminalReplies::MostHeld || held > came.size() || replies.HeldUntil().has_value() != (held != 0))
            Fail("more held than a reply can be, or held bytes without their moment");
        if (held != 0) {
            // The held bytes are the last that came.
            const Clock::time_point first = cameAt[came.size() - held];
            const Clock::time_point last = cameAt.back();
            const Clock::time_point escapeEnds = first + TerminalReplies::EscapeTime;
            const Clock::time_point until = *replies.HeldUntil();
            if (until <= now || until < escapeEnds ||
                until > std::max(escapeEnds, std::min(last + TerminalReplies::ReplyGap, deadline)))
                Fail("a reply's beginning is held for another time than it may be");
        }
        check();
    }
    release();
    check();
    // No key was made up, and none is out of its order.
    size_t at = 0;
    for (const char key : outcome.keys) {
        at = came.find(key, at);
        if (at == std::string::npos)
            Fail("a key passed on that never came, or out of its order");
        ++at;
    }
    const Outcome found = Findings(probe);
    outcome.answered = found.answered;
    outcome.rows = found.rows;
    outcome.charset = found.charset;
    outcome.remarks = found.remarks;
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Unknowns unknowns{.rows = (data[0] & 1) != 0, .ansi = (data[0] & 2) != 0, .charset = (data[0] & 4) != 0};
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<Piece> pieces;
    for (size_t at = 0; at < rest.size();) {
        const auto step = static_cast<uint8_t>(rest[at++]);
        const std::string_view bytes = rest.substr(at, (step & 0x3f) + 1u);
        pieces.push_back({Gaps[step >> 6], bytes});
        at += bytes.size();
    }
    Feed(unknowns, pieces, true);
    std::string all;
    for (const Piece& piece : pieces)
        all += piece.bytes;
    const Outcome inPieces = Feed(unknowns, pieces, false);
    const Outcome inOne = Feed(unknowns, {{0ms, all}}, false);
    if (inPieces != inOne)
        Fail("the pieces the bytes come in change the keys or the findings");
    return 0;
}
