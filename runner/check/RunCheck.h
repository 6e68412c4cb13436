// --check: what a run with the given options would decide, printed for the
// sysop before any caller is shown anything.
#pragma once

#include "runner/cli/Options.h"

namespace colourpager {

// Reads the configuration, the drop file and FILE as the run would, and
// decides the caller's connection without making it; prints on standard
// output one "key: value" line for each decision, then one "warning: ..."
// line for each warning the run would give. Nothing is written to or read
// from the caller, no terminal is asked or switched, nothing is connected
// and nothing logged. The exit status the run would have before its
// session: 0, or a problem's, named in one line on standard error.
int RunCheck(const Options& options);

} // namespace colourpager
