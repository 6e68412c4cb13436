// A file read the way the module's platform reads a file opened in text
// mode: a CR LF pair reads as one LF, and a Ctrl-Z ends the text, so whatever
// is stored after it (editor or upload metadata) is never shown.
//
// The text is made a block at a time into a buffer, so that the module's
// character-by-character reading costs a few instructions per character.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runner/text/Result.h"
#include "runner/text/Utf8Text.h"

namespace colourpager {

// Whether a read of the descriptor may wait for as long as the other side
// likes (a pipe, a socket, a terminal or another device), so that it must go
// through the wait point.
bool ReadsMayWait(int descriptor);

class TextFile {
public:
    // Asked before every read that may wait (a pipe, a terminal: a FIFO's
    // writer may pause for as long as it likes), with the descriptor. It
    // waits until the descriptor is readable and says whether to read on;
    // false ends the text there (the session is ending). Until a gate is
    // set, such a read waits outside a session: a stop signal ends the text.
    using ReadGate = std::function<bool(int descriptor)>;

    // Takes ownership of an open descriptor, read from its current position.
    explicit TextFile(int descriptor);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens the named file read-only, without waiting: a named pipe opens
    // before its writer comes, and its first read waits for it. The problem
    // names the file and the reason (`"news.txt": No such file or
    // directory`; a directory counts as a failure, as reading it would).
    static Result<std::unique_ptr<TextFile>> Open(const std::string& name);

    // An empty gate keeps the wait outside a session.
    void SetReadGate(ReadGate gate)
    {
        if (gate)
            gate_ = std::move(gate);
    }

    // A named pipe's writer, waited for through the gate: until it has
    // written or come and gone (a writer that has only opened the pipe
    // shows no sign); false when the gate says to stop. Any other file has
    // nothing to wait for.
    bool AwaitWriter();

    // The file's text is UTF-8: it is served as code page 437, one byte per
    // character (see Utf8ToCp437Decoder). Set before the first character is read.
    void ReadAsUtf8() { decoder_.emplace(); }

    // The file's text is in another charset the C library's iconv knows:
    // it is served as code page 437 the same way.
    void ReadInCharset(const std::string& charset) { decoder_.emplace(charset); }

    // The file's first bytes as they are stored, up to limit (fewer when the
    // file is shorter, and for a pipe what its first read gives), for telling
    // what kind of text it is; reading the text starts from the beginning
    // all the same.
    std::string_view Head(size_t limit);

    // Whether no character of the text is left.
    bool AtEnd() { return next_ == end_ && EndsAtRefill(); }

    // The next character of the text; 0 once none is left.
    unsigned char ReadChar()
    {
        if (next_ == end_) [[unlikely]]
            return ReadCharAfterRefill();
        return static_cast<unsigned char>(*next_++);
    }

    // How many characters of a UTF-8 file code page 437 had no form for,
    // read so far: each was transliterated.
    size_t Transliterated() const { return decoder_ ? decoder_->Transliterated() : 0; }

    // The reason a read failed, if one did; the text ends at the failure.
    const std::optional<std::string>& ReadError() const { return readError_; }

private:
    static constexpr size_t BlockSize = 64 * 1024;
    static constexpr char EndOfFileMark = 0x1a; // Ctrl-Z

    // Makes the next block of text; false once the text has ended.
    bool Refill();

    // What AtEnd and ReadChar do once the block is used up, apart so that
    // the per-character path holds no call.
    bool EndsAtRefill();
    unsigned char ReadCharAfterRefill();

    // Makes the next block of text under the text-mode rules into text_;
    // false once the text has ended.
    bool Fold();

    // Appends to the stored bytes what one read gives; false at the end of
    // the file, an error, or when the gate says to stop.
    bool ReadStored();

    int descriptor_;
    bool mayWait_; // a pipe or terminal: reads go through the gate
    ReadGate gate_;
    // Left uninitialised: only what a read wrote is ever looked at, and
    // zeroing them would touch every page of both at the start.
    std::array<char, BlockSize> stored_; // bytes as read, not yet made text
    size_t storedStart_ = 0;
    size_t storedEnd_ = 0;
    std::array<char, BlockSize> text_; // the text the module reads
    const char* next_ = text_.data();
    const char* end_ = text_.data();
    bool pendingCr_ = false;   // a CR whose next byte decides whether it is half of CR LF
    bool storedEnded_ = false; // the file has no more bytes
    bool textEnded_ = false;   // a Ctrl-Z, the file's end or a failure ended the text
    std::optional<std::string> readError_;
    std::optional<Utf8ToCp437Decoder> decoder_; // for a UTF-8 file
    std::string decoded_;                       // its text, a block at a time
};

} // namespace colourpager
