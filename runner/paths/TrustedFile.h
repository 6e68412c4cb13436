// A small file that steers what a root door does, read whole by a path it
// was given: its folders walked and checked (TrustedPath.h), the file looked
// at before it is opened (a device is never opened, a FIFO never waited
// for) and taken only as a regular file of its own name.
#pragma once

#include <cstddef>
#include <string>

#include "runner/paths/TrustedPath.h"
#include "runner/text/Result.h"

namespace colourpager {

struct TrustedText {
    std::string text;
    // The run's own user wrote it: its bytes may be shown in a problem. A
    // file of another user's may be any file at all (a path wrong by
    // mistake or by design), so its bytes stay out of the messages.
    bool ownedByRunUser = false;
};

// The file at path, at most limit bytes (WholeFile.h's limit); the problem
// names the file in front: `"door.opts": is a FIFO, not a file: refused`.
Result<TrustedText> ReadTrustedFile(const std::string& path, size_t limit);

// The same for a name in a folder already walked and checked (one found by
// a look through the folder, say); path names it in the problem.
Result<TrustedText> ReadTrustedFileIn(const TrustedFolder& place, const std::string& path, size_t limit);

} // namespace colourpager
