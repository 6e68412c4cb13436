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

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "module/binding/ModuleBinding.h"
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

    // The colour a class of characters takes as the module reads the file:
    // its number (outside 0 to 15, no colour at all), and the line that
    // gives it (0: the key is missing) or that it is the module's default.
    struct ClassColour {
        int16_t number = 0;
        int lineNumber = 0;
        bool fromDefault = false;
    };

    // Each class's colour, in the order of the module's colour keys; a
    // missing key reads as 0, unless Color1 and Color2 both read 0 and
    // every class takes its default.
    std::array<ClassColour, ColourKeyCount> Colours() const;

    // The same without a configuration: every class's default.
    static std::array<ClassColour, ColourKeyCount> DefaultClassColours();

    // The characters a class holds ("capitals") and a colour's name ("light
    // grey"; an empty text for a number that is no colour), as the
    // problems name them.
    static std::string_view ClassName(size_t entry);
    static std::string_view ColourName(int16_t number);

    // A problem as the sysop reads it: "NAME":LINE: for a line's problem,
    // "NAME": for the whole file's.
    static std::string ProblemLine(const std::string& path, int lineNumber, std::string_view problem);

private:
    std::map<std::string, Setting> values_; // by key as KeyName gives it
};

} // namespace colourpager
