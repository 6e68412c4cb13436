// What takes the terminal's replies out of the caller's input before the
// keys are queued. The replies are the host's business, whenever they come,
// and never reach a prompt; a reply's beginning may wait a moment for the
// rest of it, so the queue asks until when.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "runner/wait/WaitPoint.h"

namespace colourpager {

class ReplyFilter {
public:
    // Takes the replies out of bytes that came now and writes the keys among
    // them, in the order they came, to keys, which has room for bytes.size()
    // + Held(); how many. A reply's beginning at the end is held back for the
    // bytes that follow.
    virtual size_t Filter(std::span<const uint8_t> bytes, Clock::time_point now, uint8_t* keys) = 0;

    // How many bytes are held back.
    virtual size_t Held() const = 0;

    // When the held bytes go on as keys if nothing completes them, when any are held.
    virtual std::optional<Clock::time_point> HeldUntil() const = 0;

    // Writes the held bytes to keys (room for Held()) as keys at last, and
    // forgets them; how many.
    virtual size_t Release(uint8_t* keys) = 0;

protected:
    ~ReplyFilter() = default;
};

} // namespace colourpager
