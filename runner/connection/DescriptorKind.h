// What an inherited descriptor is, asked once at start-up: whether it can be
// the caller's connection and, when it cannot, what to call it in the one
// line that tells the sysop so.
#pragma once

#include <string_view>

namespace colourpager {

enum class DescriptorKind {
    Closed,
    StreamConnection,  // a connected stream socket: a caller's connection
    ListeningSocket,   // waits for connections; no caller is on it
    UnconnectedStream, // a stream socket that was never connected
    DatagramSocket,    // UDP and its kind: no connection to a caller
    OtherSocket,       // packets or raw: no byte stream
    Terminal,
    Pipe,
    RegularFile,
    DevNull,
    CharacterDevice, // not a terminal (and not /dev/null)
    Directory,
    Other, // a block device, or anything stranger
};

DescriptorKind KindOf(int descriptor);

bool IsSocket(DescriptorKind kind);

// The kind in a message: "a listening socket", "/dev/null", "not open".
std::string_view Describe(DescriptorKind kind);

} // namespace colourpager
