// The connection a door opens itself to the port of a BBS that bridges the
// caller: the BBS listens on a port of its own and passes it in the door's
// arguments.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "runner/text/Result.h"

namespace colourpager {

// A connected, non-blocking, close-on-exec TCP socket to host:port (the
// first of the host's addresses that takes the connection), or why there is
// none: the system's words for a refused or failed connection or a name
// that cannot be found, or that no answer came within the limit, which the
// name's lookup and the connection share. A stop signal ends the attempt at
// once, in the lookup too (StopSignal then says which).
Result<int> ConnectTcp(const std::string& host, uint16_t port, std::chrono::seconds limit);

} // namespace colourpager
