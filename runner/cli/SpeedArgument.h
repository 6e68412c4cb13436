// SPEED, the command line's second argument, as the module reads it. The
// module is handed the text as it stands; this only tells the sysop when its
// reading is not the number written.
#pragma once

#include <optional>
#include <string>

namespace colourpager {

// One line, without the program's name, when the module does not read SPEED
// as the whole number written: the text is no number ("more.txt", "5x", an
// empty text), or one beyond 16 bits, which the module reads wrapped round.
// It names the speed the prompts take instead (HostToInt's number, 5 for 0):
// `SPEED "more.txt" is not a number: the prompts take 5`. Nothing for any
// number from -32768 to 32767: 0 (which means 5), a negative one and one past
// the useful range are read as written.
std::optional<std::string> SpeedProblem(const std::string& speed);

} // namespace colourpager
