// The configuration file HostReadConfig serves: INI-style "Key = Value"
// lines, keys matched without regard to case. Blank lines, comments (lines
// starting with ";" or "#") and "[section]" lines are skipped; any other line
// is reported with its number and otherwise skipped. The keys are the
// module's Color1 to Color7 (ColourN is the same key); others are reported.
// A colour whose value the module does not read as a colour number 0 to 15
// (a word, "0x0F", an empty value, 16) is reported with the line of the
// value that counts and what the module makes of it, and kept as it stands:
// the module reads it as it always does.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "runner/text/Result.h"

namespace colourpager {

class ConfigFile {
public:
    // The most of a file that is read; a longer one is refused rather than
    // read on, so a wrong path such as /dev/zero costs neither time nor memory.
    static constexpr size_t LongestFile = 1024 * 1024;

    // Bad lines reported one by one; the rest are counted in one report.
    static constexpr int ReportedBadLines = 20;

    // Told each problem found: lineNumber is the line's, or 0 when the
    // problem is the file's as a whole. The bad lines come first, in order,
    // then the colours that are no colour numbers, in order, then the
    // missing colours.
    using Report = std::function<void(int lineNumber, std::string_view problem)>;

    // The configuration held in the text.
    static ConfigFile Parse(std::string_view text, const Report& report);

    // The configuration in the named file; the problem, as ReadWholeFile
    // words it, when the file cannot be read or is longer than LongestFile.
    // A named pipe is waited for as ReadWholeFile waits; a stop signal ends
    // that wait with a problem too (StopSignal tells).
    static Result<ConfigFile> Load(const std::string& path, const Report& report);

    // The key's value; when a key is given more than once, the last one counts.
    std::optional<std::string> Value(std::string_view key) const;

    // A key's value and where the file gives it.
    struct Setting {
        std::string value;
        int lineNumber = 0; // the last line that gives the key
    };

private:
    std::map<std::string, Setting> values_; // by key as KeyName gives it
};

} // namespace colourpager
