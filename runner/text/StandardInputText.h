// A file to show that comes on standard input (FILE -, or a FILE that names
// standard input itself, such as /dev/stdin): read to its end before the
// first page, as a pager reads a pipe, so that the terminal can then take
// standard input's place for the keys.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runner/text/Result.h"
#include "runner/text/TextFile.h"

namespace colourpager {

// Whether FILE is standard input: "-", or a path to the pipe that standard
// input is (/dev/stdin, /proc/self/fd/0).
bool NamesStandardInput(const std::string& file);

// The whole of standard input, kept in memory and read from its start; or
// why not. A stop signal ends the reading ("stopped").
Result<std::unique_ptr<TextFile>> ReadStandardInputText();

// Puts the controlling terminal where standard input was, for the keys, as
// a pager whose text came on standard input takes them; why not, when not.
std::optional<std::string> TakeKeysFromTheTerminal();

} // namespace colourpager
