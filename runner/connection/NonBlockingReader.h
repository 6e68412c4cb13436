// Reads the caller's input without ever waiting, whatever kind of descriptor
// it is: the wait point has said that something came, and a read that waited
// all the same (another process sharing the input took the bytes first) would
// wait where no signal can end it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace colourpager {

struct ReadBytes {
    size_t count = 0;   // bytes read; 0 with ended false: nothing there for now
    bool ended = false; // the input ended: end of file, a hang-up, a closed connection, an error
};

class NonBlockingReader {
public:
    // The descriptor stays the caller's; it is not closed here, and its
    // flags are not changed (a shell may share it).
    explicit NonBlockingReader(int descriptor);

    ReadBytes Read(uint8_t* into, size_t room);

    // The descriptor to watch for input.
    int Descriptor() const { return descriptor_; }

private:
    enum class Way {
        Receive,           // a socket: recv with MSG_DONTWAIT, so one inherited blocking never waits
        Direct,            // non-blocking already, or a file or device that never waits for long
        LookForInputFirst, // a blocking pipe or terminal: read only once a look finds input
    };

    int descriptor_;
    Way way_ = Way::Direct;
};

} // namespace colourpager
