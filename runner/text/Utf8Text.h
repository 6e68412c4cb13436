// Text files written in UTF-8: telling them from code page 437 files, and
// turning them into the code page 437 bytes the module speaks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runner/text/CharsetText.h"

namespace colourpager {

// How much of the start of a file the detection looks at.
constexpr size_t Utf8DetectionWindow = 64 * 1024;

// Whether the head of a file (at most its first Utf8DetectionWindow bytes)
// is UTF-8: it starts with a byte order mark, or it is well-formed UTF-8
// holding at least one complete multi-byte character. Plain ASCII is not
// UTF-8 here: it reads the same either way. A character cut off by the end
// of the head does not count against it, as the window may end mid-character.
// Overlong forms, surrogates and code points above U+10FFFF are not UTF-8.
bool IsUtf8Text(std::string_view head);

// Turns a UTF-8 file, given in chunks of any size, into code page 437, so
// the module colours, cuts and pages it as it does a DOS file. A character
// with a code page 437 form becomes that byte (ASCII as itself, the high
// half, and the control glyphs: U+263A gives 0x01); any other character is
// transliterated (Transliteration.h), into a few bytes or '?', and counted. A byte order mark at the start of the file
// is dropped. A byte that is not part of well-formed UTF-8 passes through as
// it is, read as code page 437, and so do the bytes of a character the file
// ends in the middle of.
class Utf8ToCp437Decoder {
public:
    Utf8ToCp437Decoder() = default;

    // For a file in another charset, which is made UTF-8 first.
    explicit Utf8ToCp437Decoder(const std::string& charset) : from_(std::make_unique<CharsetToUtf8>(charset)) {}

    // Appends the code page 437 form of the chunk to out. A character split
    // at the chunk's end is held until the next chunk completes it.
    void Decode(std::string_view chunk, std::string& out);

    // The input has ended: appends the bytes of a character left incomplete.
    void Finish(std::string& out);

    // How many characters code page 437 had no form for.
    size_t Transliterated() const { return transliterated_; }

private:
    void DecodeByte(uint8_t byte, std::string& out);
    void PassPendingThrough(std::string& out);

    static constexpr size_t MaxSequenceLength = 4;

    std::array<uint8_t, MaxSequenceLength> pending_{}; // the character begun so far
    size_t pendingLength_ = 0;
    size_t expectedLength_ = 0;           // of the character begun
    bool atStartOfFile_ = true;           // where a byte order mark is dropped
    std::unique_ptr<CharsetToUtf8> from_; // the file's own charset, when not UTF-8
    std::string converted_;               // a chunk of it in UTF-8
    size_t transliterated_ = 0;
};

} // namespace colourpager
