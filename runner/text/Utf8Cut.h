// Text cut to a number of bytes without cutting a UTF-8 character in two.
// The log cuts its lines and its values by it, and a drop file's problem
// the value it quotes.
#pragma once

#include <cstddef>
#include <string_view>

namespace colourpager {

// Whether the byte carries on a UTF-8 character begun before it (10xxxxxx).
constexpr bool ContinuesUtf8Character(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The most of the text within limit bytes that ends where a character
// ends: the cut backs up over the bytes that carry on the character it
// would split, so the first byte cut off never continues one. Text that is
// not UTF-8 is cut by the same rule: a run of continuation bytes is cut off
// with the byte before it, as a character's last bytes go with its first.
constexpr std::string_view Utf8Prefix(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t cut = limit;
    while (cut > 0 && ContinuesUtf8Character(text[cut]))
        --cut;
    return text.substr(0, cut);
}

} // namespace colourpager
