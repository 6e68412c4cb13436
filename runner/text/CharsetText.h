// A file written in a charset the C library's iconv knows (latin1, cp850,
// koi8-r, ...), turned into UTF-8 a chunk at a time, for the UTF-8 decoder
// to make code page 437 of, transliterating what that has no form for.
#pragma once

#include <iconv.h>
#include <string>
#include <string_view>

namespace colourpager {

class CharsetToUtf8 {
public:
    // Whether iconv knows the charset by that name.
    static bool Knows(const std::string& name);

    explicit CharsetToUtf8(const std::string& name);
    ~CharsetToUtf8();
    CharsetToUtf8(const CharsetToUtf8&) = delete;
    CharsetToUtf8& operator=(const CharsetToUtf8&) = delete;

    // Appends the chunk in UTF-8 to out; a character split at the chunk's
    // end waits for the next chunk, and a byte the charset has no character
    // for becomes U+FFFD.
    void Convert(std::string_view chunk, std::string& out);

    // The file has ended: a character left incomplete becomes U+FFFD.
    void Finish(std::string& out);

private:
    iconv_t converter_;
    std::string pending_; // bytes of a character the chunk ended in
};

} // namespace colourpager
