// Which display a caller gets: the module's own, in colour, or the host's
// plain one; and, where the plain one is chosen for a caller with ANSI,
// why, for the sysop's log.
#pragma once

#include <optional>
#include <string>

namespace colourpager {

// What the choice is made from.
struct DisplayFacts {
    bool callerAnsi = false;      // the caller takes ANSI
    std::optional<int> columns{}; // the caller's screen columns, when known
    bool ansiScreen = false;      // the file is a screen drawn in ANSI already, and not to be coloured again
};

struct DisplayChoice {
    bool colour = false; // the module's colour display; else the host's plain one
    std::string detail;  // why a caller with ANSI is shown the file plainly; empty otherwise
};

// The colour display needs ANSI, and its 80 columns: on a narrower screen
// every prompt frame would wrap and scroll the page away. A screen drawn in
// ANSI already would have its sequences cut apart by the module's colours,
// so it is shown as it stands.
DisplayChoice ChooseDisplay(const DisplayFacts& facts);

} // namespace colourpager
