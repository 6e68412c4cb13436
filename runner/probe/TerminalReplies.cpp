#include "runner/probe/TerminalReplies.h"

#include <algorithm>
#include <cstring>

namespace colourpager {

namespace {

constexpr uint8_t Escape = 0x1b;

// What a recogniser makes of the bytes held so far, ESC first.
enum class Match {
    Complete, // they are the reply, whole
    Partial,  // they may become it
    NotMine,  // they are not it, nor can they become it
};

struct Recognised {
    Match match = Match::NotMine;
    TerminalReply reply{};
};

using Recogniser = Recognised (*)(std::span<const uint8_t> bytes);

bool IsDigit(uint8_t byte)
{
    return byte >= '0' && byte <= '9';
}

// Numbers of 1 to MaxDigits digits apart by ';', read a byte at a time.
class Parameters {
public:
    // Takes a digit or a ';'; false when the byte cannot come there.
    bool Take(uint8_t byte, size_t mostNumbers)
    {
        // A ';' ends a number and begins the next: none after the last.
        if (byte == ';') {
            if (digits_ == 0 || count_ == mostNumbers)
                return false;
            digits_ = 0;
            return true;
        }
        if (!IsDigit(byte) || digits_ == TerminalReplies::MaxDigits)
            return false;
        if (digits_ == 0)
            numbers_[count_++] = 0;
        numbers_[count_ - 1] = numbers_[count_ - 1] * 10 + (byte - '0');
        ++digits_;
        return true;
    }

    // Whether the last number has its digits: a final byte may follow.
    bool Ended() const { return digits_ != 0; }

    size_t Count() const { return count_; }
    int operator[](size_t index) const { return numbers_[index]; }

private:
    std::array<int, 3> numbers_{};
    size_t count_ = 0;
    size_t digits_ = 0; // of the number being read
};

// ESC [ row ; column R, or DECXCPR's ESC [? row ; column R, which some
// terminals (xterm) send with the page after the column.
Recognised RecogniseCursorReport(std::span<const uint8_t> bytes)
{
    constexpr std::string_view Introducer = "\033[";
    bool extended = false;
    Parameters parameters;
    for (size_t at = 0; at < bytes.size(); ++at) {
        const uint8_t byte = bytes[at];
        if (at < Introducer.size()) {
            if (byte != static_cast<uint8_t>(Introducer[at]))
                return {};
        } else if (at == Introducer.size() && byte == '?') {
            extended = true;
        } else if (byte == 'R') {
            const size_t numbers = parameters.Count();
            if (!parameters.Ended() || !(numbers == 2 || (extended && numbers == 3)) || at + 1 != bytes.size())
                return {};
            return {.match = Match::Complete,
                    .reply = CursorReport{.row = parameters[0], .column = parameters[1], .extended = extended}};
        } else if (!parameters.Take(byte, extended ? 3 : 2)) {
            return {};
        }
    }
    return {.match = Match::Partial};
}

// ESC [? then digits and ';' then c.
Recognised RecogniseDeviceAttributes(std::span<const uint8_t> bytes)
{
    constexpr std::string_view Introducer = "\033[?";
    for (size_t at = 0; at < bytes.size(); ++at) {
        const uint8_t byte = bytes[at];
        if (at < Introducer.size()) {
            if (byte != static_cast<uint8_t>(Introducer[at]))
                return {};
        } else if (byte == 'c' && at > Introducer.size() && at + 1 == bytes.size()) {
            return {.match = Match::Complete,
                    .reply = DeviceAttributes{.parameters{bytes.begin() + 2, bytes.end() - 1}}};
        } else if (!IsDigit(byte) && byte != ';') {
            return {};
        }
    }
    if (bytes.size() == TerminalReplies::MostHeld)
        return {};
    return {.match = Match::Partial};
}

// Each kind of reply the host's questions may bring.
constexpr std::array<Recogniser, 2> Recognisers = {RecogniseCursorReport, RecogniseDeviceAttributes};

} // namespace

size_t TerminalReplies::Filter(std::span<const uint8_t> bytes, Clock::time_point now, uint8_t* keys)
{
    size_t kept = 0;
    for (const uint8_t byte : bytes) {
        if (heldCount_ == 0) {
            if (byte != Escape) {
                keys[kept++] = byte;
                continue;
            }
            firstHeldAt_ = now;
        }
        held_[heldCount_++] = byte;
        lastHeldAt_ = now;
        kept += Resolve(keys + kept, now);
    }
    return kept;
}

size_t TerminalReplies::Resolve(uint8_t* keys, Clock::time_point now)
{
    size_t kept = 0;
    while (heldCount_ != 0) {
        bool partial = false;
        for (const Recogniser recognise : Recognisers) {
            const Recognised recognised = recognise({held_.data(), heldCount_});
            if (recognised.match == Match::Complete) {
                TraceLine(trace_, "reply", TracedBytes{{reinterpret_cast<const char*>(held_.data()), heldCount_}});
                heldCount_ = 0;
                listener_.Take(recognised.reply);
                return kept;
            }
            partial = partial || recognised.match == Match::Partial;
        }
        // A beginning as long as any reply can be is none.
        if (partial && heldCount_ < held_.size())
            return kept;
        // No reply begins so: the first byte is a key, and so is every byte
        // up to the next ESC, which may begin a reply of its own. No
        // recogniser takes an ESC after the first byte, so that ESC is the one
        // that just came.
        size_t keysHeld = 1;
        while (keysHeld < heldCount_ && held_[keysHeld] != Escape)
            ++keysHeld;
        std::memcpy(keys + kept, held_.data(), keysHeld);
        kept += keysHeld;
        std::memmove(held_.data(), held_.data() + keysHeld, heldCount_ - keysHeld);
        heldCount_ -= keysHeld;
        firstHeldAt_ = now;
    }
    return kept;
}

// While replies are awaited a reply's beginning waits for its next byte,
// however long it has waited since its first; else it waits as a lone ESC
// does, from its first byte. Never less than that.
[[gnu::hot]] std::optional<Clock::time_point> TerminalReplies::HeldUntil() const
{
    if (heldCount_ == 0)
        return std::nullopt;
    const Clock::time_point escapeEnds = firstHeldAt_ + EscapeTime;
    const std::optional<Clock::time_point> awaitedUntil = listener_.AwaitedUntil();
    if (!awaitedUntil)
        return escapeEnds;
    return std::max(escapeEnds, std::min(lastHeldAt_ + ReplyGap, *awaitedUntil));
}

size_t TerminalReplies::Release(uint8_t* keys)
{
    const size_t count = heldCount_;
    if (count != 0) {
        std::memcpy(keys, held_.data(), count);
        // Bytes the caller may have typed: counted, not shown.
        TraceLine(trace_, "reply", count, " bytes held as a reply's beginning go on as keys");
    }
    heldCount_ = 0;
    return count;
}

} // namespace colourpager
