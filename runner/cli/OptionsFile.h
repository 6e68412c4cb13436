// A door's options from a file (--options FILE), so that a door line a BBS
// cuts short (Mystic keeps 160 characters) needs only a few: one long option
// a line, as "--name value", "--name=value" or "name = value", the "--" in
// front optional, a flag by its name alone; blank lines and lines starting
// with "#" or ";" are skipped, and a UTF-8 byte order mark at the start. A
// value is the rest of the line, spaces inside it kept, without quoting.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/text/Result.h"

namespace colourpager {

// The most an options file may hold: every option fits in far less.
inline constexpr size_t OptionsFileSizeLimit = 64 * 1024;

// One line that names an option, as written.
struct OptionsFileLine {
    int number = 0;
    std::string name;                   // with "--" in front: "--charset"
    std::optional<std::string> value{}; // none: the name stood alone
};

struct OptionsFileLines {
    std::vector<OptionsFileLine> lines{};
    // The run's own user wrote the file: its text may be shown in a problem.
    bool showText = false;
};

// The file's option lines, in order.
OptionsFileLines SplitOptionsFile(std::string_view text, bool showText);

// The file at path read safely (TrustedFile.h) and split; the problem names
// the file.
Result<OptionsFileLines> ReadOptionsFile(const std::string& path);

// A problem of the file's, as its line names it: `"door.opts":3: WHAT`.
std::string OptionsFileProblem(std::string_view path, int line, std::string_view what);

} // namespace colourpager
