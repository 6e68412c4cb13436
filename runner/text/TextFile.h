// A file read the way the module's platform reads a file opened in text
// mode: a CR LF pair reads as one LF, and a Ctrl-Z ends the text, so whatever
// is stored after it (editor or upload metadata) is never shown.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace colourpager {

class TextFile {
public:
    // Takes ownership of an open stream, read from its current position.
    explicit TextFile(std::FILE* stream);

    // Opens the named file read-only. On failure, returns nothing and sets
    // error to the reason (a directory counts as a failure, as reading it would).
    static std::unique_ptr<TextFile> Open(const std::string& name, std::string& error);

    // Whether no character of the text is left.
    bool AtEnd();

    // The next character of the text; 0 once none is left.
    unsigned char ReadChar();

    // The reason a read failed, if one did; the text ends at the failure.
    const std::optional<std::string>& ReadError() const { return readError_; }

private:
    static constexpr int EndOfFileMark = 0x1a; // Ctrl-Z
    static constexpr int NoCharacter = -1;

    // Reads ahead one character of the text into next_, unless it is there
    // already or the text has ended: the look-ahead lets AtEnd answer before
    // a CR LF pair is folded or a Ctrl-Z is met.
    void LookAhead();

    struct Closer {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };
    std::unique_ptr<std::FILE, Closer> stream_;
    int next_ = NoCharacter;
    bool ended_ = false;
    std::optional<std::string> readError_;
};

} // namespace colourpager
