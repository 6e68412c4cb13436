// A small file read whole before the session starts: the configuration, the
// door's drop file. The configuration may be a named pipe whose writer takes
// its time, so its writer and its bytes are waited for the way the session
// waits: a stop signal ends the wait, any other signal does not. The drop
// file is opened by its own rules and read from a regular file only.
#pragma once

#include <cstddef>
#include <string>

#include "runner/text/Result.h"

namespace colourpager {

// The file at path, at most limit bytes of it: one byte past the limit is
// read to tell a file that is too long from one that just fits, so a wrong
// path such as /dev/zero costs neither time nor memory. A directory is a
// failure, as reading it is. A named pipe is opened without waiting for its
// writer: the reads of a pipe, a socket or a terminal, the first of them
// too, go through the wait point; a window change, a suspension or a
// continuation noted meanwhile is dealt with there (nothing is on the
// caller's terminal yet, and the session reads the window size when it
// starts), and the wait goes on.
//
// The problem is worded here, the same for every file read whole, after
// the file's quoted name: `"/etc/cp.ini": Permission denied`, `"/dev/zero":
// longer than 64 KB`, `"door.sys": reading stopped by a signal` (StopSignal
// tells which signal).
Result<std::string> ReadWholeFile(const std::string& path, size_t limit);

// The same of a regular file opened already (whose reads never wait), which
// the problem names as path.
Result<std::string> ReadWholeRegularFile(int descriptor, const std::string& path, size_t limit);

} // namespace colourpager
