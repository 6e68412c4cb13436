// SPEED, the command line's second argument, as the module reads it. The
// module is handed the text as it stands; this only tells the sysop when its
// reading is not the number written.
#pragma once

#include <string>

#include "runner/text/Result.h"

namespace colourpager {

// Whether the module reads SPEED as the whole number written; the problem,
// one line without the program's name, when it does not: the text is no number ("more.txt", "5x", an
// empty text), or one beyond 16 bits, which the module reads wrapped round.
// It names the speed the prompts take instead (HostToInt's number, 5 for 0):
// `SPEED "more.txt" is not a number: the prompts take 5`. Any number from
// -32768 to 32767 is read as written: 0 (which means 5), a negative one and
// one past the useful range.
Result<void> SpeedReadAsWritten(const std::string& speed);

} // namespace colourpager
