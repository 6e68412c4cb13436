// The way out to the caller's terminal: the module's bytes translated by the
// host's output rules, gathered in a buffer and written to standard output
// only before a wait, when much has gathered, and at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace colourpager {

// What the module's bytes become on the way out.
enum class Charset {
    Cp437, // the bytes exactly as the module sends them
    Utf8,  // bytes from 0x80 up as the UTF-8 form of their code page 437 glyph
};

// The host's output rules, applied to the module's byte stream as a whole (a
// sequence may come in pieces, as the pager sends a file's bytes one by one):
// a line feed goes out as CR LF, since a line feed starts the next line at
// the left; every erase-display "\e[2J" is followed by a cursor-home "\e[H",
// since the module expects the terminals of its day, which homed the cursor
// on erasing; and the charset's translation.
class OutputTranslator {
public:
    explicit OutputTranslator(Charset charset);

    // Appends the translation of the module's bytes to out.
    void Translate(std::string_view moduleBytes, std::string& out);

private:
    Charset charset_;
    size_t eraseMatched_ = 0; // how much of "\e[2J" the latest bytes were
};

class OutputBuffer {
public:
    // Asked, when a write is interrupted by a signal, whether to go on
    // writing (false abandons what is left, so a stop signal is never held
    // up by a terminal that does not read).
    using KeepWriting = std::function<bool()>;

    OutputBuffer(int descriptor, Charset charset, KeepWriting keepWriting);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // The module's bytes, under the output rules.
    void Send(std::string_view moduleBytes);

    // Bytes of the host's own, sent as they are.
    void SendRaw(std::string_view terminalBytes);

    // Writes everything gathered.
    void Flush();

    // How many of the module's bytes have been sent so far: tells whether
    // the module sent anything between two moments.
    uint64_t ModuleBytesSent() const { return moduleBytesSent_; }

    // Whether the terminal went away (a closed pipe, a hung-up line): what
    // is sent from then on is dropped.
    bool CallerGone() const { return callerGone_; }

    // The reason writing failed, for failures other than a caller who left.
    const std::optional<std::string>& WriteError() const { return writeError_; }

private:
    // Past this much, the buffer is written out without waiting for a wait.
    static constexpr size_t FlushThreshold = 64 * 1024;

    void FlushIfFull();

    int descriptor_;
    OutputTranslator translator_;
    KeepWriting keepWriting_;
    std::string pending_;
    uint64_t moduleBytesSent_ = 0;
    bool callerGone_ = false;
    std::optional<std::string> writeError_;
};

} // namespace colourpager
