// A file to show that comes on standard input (FILE -, or a FILE that names
// standard input itself, such as /dev/stdin): read to its end before the
// first page, as a pager reads a pipe, so that the terminal can then take
// standard input's place for the keys. The terminal is opened first, so a
// run without one reads nothing; and the text is read up to a limit, since
// it is kept in memory that no process's size shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runner/text/Result.h"
#include "runner/text/TextFile.h"

namespace colourpager {

// Whether FILE is standard input: "-", or a path to the pipe that standard
// input is (/dev/stdin, /proc/self/fd/0).
bool NamesStandardInput(const std::string& file);

// The controlling terminal, open for the keys; closed with the object
// unless it has taken standard input's place.
class KeysTerminal {
public:
    // The terminal, or why there is none ("no terminal to take the keys
    // from: /dev/tty: ...").
    static Result<KeysTerminal> Open();

    KeysTerminal(KeysTerminal&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
    KeysTerminal& operator=(KeysTerminal&&) = delete;
    KeysTerminal(const KeysTerminal&) = delete;
    KeysTerminal& operator=(const KeysTerminal&) = delete;
    ~KeysTerminal();

    // Puts the terminal where standard input was, as a pager whose text came
    // on standard input takes its keys; the problem, when it cannot.
    Result<void> TakeStandardInput();

private:
    explicit KeysTerminal(int descriptor) : descriptor_(descriptor) {}

    int descriptor_;
};

// The whole of standard input, kept in memory and read from its start; or
// why not. Input longer than the limit, in megabytes, is refused as soon as
// a byte past it comes, naming the limit and --stdin-limit; nothing beyond
// that byte is read. A stop signal ends the reading ("stopped").
Result<std::unique_ptr<TextFile>> ReadStandardInputText(uint32_t limitMegabytes);

} // namespace colourpager
