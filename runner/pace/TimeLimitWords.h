// What a session says when one of the caller's time limits ends it: the
// line the caller is told last, and the note the sysop reads.
#pragma once

#include <chrono>
#include <string>

#include "runner/pace/Deadlines.h"

namespace colourpager {

struct TimeLimitWords {
    std::string toCaller; // the caller's last line, without its line end
    std::string toSysop;  // why the session ended, as the sysop's note words it
};

// The words for a limit that has passed (not Passed::None); the idle
// timeout is named in the idle limit's.
TimeLimitWords WordsFor(Deadlines::Passed passed, std::chrono::seconds idleTimeout);

} // namespace colourpager
