// The command line of colourpager: colourpager [OPTIONS] FILE [SPEED].
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runner/output/OutputBuffer.h"

namespace colourpager {

struct Options {
    std::string file;                       // the text file to show
    std::optional<std::string> speed;       // handed to the module as it stands
    std::optional<std::string> configPath;  // what HostReadConfig reads; none: every key is empty
    std::optional<int16_t> screenLength;    // fixed ScreenLength; none: the terminal's rows
    bool noAnsi = false;                    // the caller's record does not select the module's display
    uint32_t pace = 1;                      // PaceValue; 0 slows every animation sixfold
    std::optional<uint32_t> seed;           // of HostRandom; none: from the system's random source
    uint32_t pollMicroseconds = 200;        // the average length of one key poll
    uint32_t keyDelayPolls = 0;             // quiet polls before each key is let through
    std::optional<Charset> charset;         // none: chosen from the terminal and the locale
};

// Options, or the exit status when the run ends here: 0 after --help or
// --version (printed on standard output), 2 after a usage error (a one-line
// message on standard error).
struct CommandLine {
    std::optional<Options> options;
    int exitStatus = 0;
};

CommandLine ParseCommandLine(int argc, char** argv);

} // namespace colourpager
