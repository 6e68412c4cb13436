/*
 * Converts text in a named charset to UTF-8 through one iconv descriptor, opened by the
 * constructor and closed by the destructor. Convert takes the chunks in order and leaves a
 * character cut off at a chunk's end in pending_, where the next call completes it or Finish,
 * called last, replaces it with one U+FFFD.
 */
#include "runner/text/CharsetText.h"

#include <cerrno>

namespace colourpager {

namespace {

constexpr std::string_view Replacement = "\xef\xbf\xbd"; // U+FFFD
const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

} // namespace

bool CharsetToUtf8::Knows(const std::string& name)
{
    const iconv_t converter = ::iconv_open("UTF-8", name.c_str());
    if (converter == NoConverter)
        return false;
    ::iconv_close(converter);
    return true;
}

CharsetToUtf8::CharsetToUtf8(const std::string& name) : converter_(::iconv_open("UTF-8", name.c_str()))
{
}

CharsetToUtf8::~CharsetToUtf8()
{
    if (converter_ != NoConverter)
        ::iconv_close(converter_);
}

void CharsetToUtf8::Convert(std::string_view chunk, std::string& out)
{
    pending_.append(chunk);
    // With no converter for the name, the bytes pass through as they came.
    if (converter_ == NoConverter) {
        out += pending_;
        pending_.clear();
        return;
    }
    char* in = pending_.data();
    size_t inLeft = pending_.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* next = buffer;
        size_t room = sizeof buffer;
        const size_t result = ::iconv(converter_, &in, &inLeft, &next, &room);
        out.append(buffer, static_cast<size_t>(next - buffer));
        if (result != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // A character cut off by the chunk's end waits for the rest of it.
        if (errno == EINVAL)
            break;
        // A byte that is no character of the charset.
        out += Replacement;
        // Skipping a single byte keeps the loop moving and lets the very next byte start a
        // character.
        ++in;
        --inLeft;
    }
    // Whatever iconv consumed goes; inLeft is 0 or the length of the cut-off tail.
    pending_.erase(0, pending_.size() - inLeft);
}

void CharsetToUtf8::Finish(std::string& out)
{
    if (!pending_.empty())
        out += Replacement;
    pending_.clear();
}

} // namespace colourpager
