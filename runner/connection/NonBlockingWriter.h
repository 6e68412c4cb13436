// Writes to the caller's output without ever blocking, so that a caller who
// stops reading can never hold up a session that must end.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace colourpager {

struct WriteOutcome {
    size_t written = 0; // bytes taken
    bool full = false;  // none taken because the output has no room for now
    int error = 0;      // errno of a failed write, else 0
};

class NonBlockingWriter {
public:
    // The descriptor stays the caller's; it is not closed here.
    explicit NonBlockingWriter(int descriptor);
    ~NonBlockingWriter();
    NonBlockingWriter(const NonBlockingWriter&) = delete;
    NonBlockingWriter& operator=(const NonBlockingWriter&) = delete;

    WriteOutcome Write(std::string_view bytes);

    // The descriptor to watch for room.
    int Descriptor() const { return descriptor_; }

    // When the output last took bytes; nothing before it has taken any.
    std::optional<std::chrono::steady_clock::time_point> LastWrite() const { return lastWrite_; }

private:
    enum class Way {
        Send,             // a socket: send with MSG_DONTWAIT, and no SIGPIPE
        Direct,           // non-blocking already (our own description, or the caller's),
                          // or a file or device that never blocks for long
        LookForRoomFirst, // a blocking pipe or terminal we could not reopen: written
                          // only once a look finds room, and no more than it takes at once
    };

    int descriptor_;
    int reopened_ = -1; // our own non-blocking description of the same pipe or terminal
    Way way_ = Way::Direct;
    std::optional<std::chrono::steady_clock::time_point> lastWrite_;
};

} // namespace colourpager
