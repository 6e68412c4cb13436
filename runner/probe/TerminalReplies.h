// The caller's terminal's replies to the host's questions, taken out of the
// keys as they come. A push parser: its state lasts from one read to the
// next, so a reply may come in any pieces, and each kind of reply has one
// recogniser, which says of the bytes so far whether they are that reply
// whole, its beginning, or not that reply at all. Every byte that is no
// reply goes on as a key, in the order it came: a lone ESC and every other
// escape sequence included.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "runner/input/ReplyFilter.h"
#include "runner/trace/Trace.h"
#include "runner/wait/WaitPoint.h"

namespace colourpager {

// Where the cursor is, 1-based: ESC [ row ; column R, the answer to ESC [6n
// (CPR); or ESC [? row ; column R, the answer to DECXCPR's ESC [?6n, which
// no key sends.
struct CursorReport {
    int row = 0;
    int column = 0;
    bool extended = false; // in DECXCPR's form
    bool operator==(const CursorReport&) const = default;
};

// ESC [? parameters c: what the terminal is (the answer to DA1, ESC [c), its
// parameters as sent, "?" first: "?62;22".
struct DeviceAttributes {
    std::string parameters;
    bool operator==(const DeviceAttributes&) const = default;
};

using TerminalReply = std::variant<CursorReport, DeviceAttributes>;

// Who the replies are for: the questions' side.
class ReplyListener {
public:
    // A reply, once it is whole.
    virtual void Take(const TerminalReply& reply) = 0;

    // Until when replies are awaited, while questions are out and not all
    // answered; nothing when none is.
    virtual std::optional<Clock::time_point> AwaitedUntil() const = 0;

protected:
    ~ReplyListener() = default;
};

class TerminalReplies final : public ReplyFilter {
public:
    // The most digits of one number in a reply: more is no reply.
    static constexpr size_t MaxDigits = 5;

    // How long a reply's beginning waits for the rest when no reply is
    // awaited: a lone ESC the caller typed reaches the prompt after it.
    static constexpr std::chrono::milliseconds EscapeTime{50};

    // How long, while replies are awaited, a reply's beginning waits for its
    // next byte (never past the moment replies are awaited until): longer
    // than the pieces of a reply are apart on a slow line (a byte takes 33 ms
    // at 300 bps) or behind a lost packet sent again.
    static constexpr std::chrono::milliseconds ReplyGap{300};

    // trace: where each reply's bytes are told, when the run is traced.
    explicit TerminalReplies(ReplyListener& listener, Trace* trace = nullptr) : listener_(listener), trace_(trace) {}

    size_t Filter(std::span<const uint8_t> bytes, Clock::time_point now, uint8_t* keys) override;
    size_t Held() const override { return heldCount_; }
    std::optional<Clock::time_point> HeldUntil() const override;
    size_t Release(uint8_t* keys) override;

    // The longest a reply can be: the device attributes, as long as any
    // terminal's (xterm's are 40 bytes).
    static constexpr size_t MostHeld = 64;

private:
    // Decides what the held bytes are, now that one more has come: a reply
    // goes to the listener, bytes no reply begins with go on as keys (written
    // to keys; how many), and a reply's beginning stays held.
    size_t Resolve(uint8_t* keys, Clock::time_point now);

    ReplyListener& listener_;
    Trace* trace_;
    std::array<uint8_t, MostHeld> held_{};
    size_t heldCount_ = 0;
    Clock::time_point firstHeldAt_{}; // when the held bytes' first came
    Clock::time_point lastHeldAt_{};  // when their last came
};

} // namespace colourpager
