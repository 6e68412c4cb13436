// What the fuzz targets hold a message or a log line to: no byte a terminal
// could act on.
#pragma once

#include <cstddef>
#include <string_view>

namespace fuzzing {

// A control byte a terminal could act on: C0, DEL, a C1 byte outside a
// well-formed UTF-8 character, or U+0080 to U+009F in UTF-8.
inline bool HoldsControl(std::string_view text)
{
    const auto at = [text](size_t index) { return static_cast<unsigned char>(text[index]); };
    for (size_t index = 0; index < text.size();) {
        const unsigned char lead = at(index);
        if (lead < 0x20 || lead == 0x7f)
            return true;
        const size_t length = lead >= 0xf0 && lead <= 0xf4   ? 4
                              : lead >= 0xe0 && lead <= 0xef ? 3
                              : lead >= 0xc2 && lead <= 0xdf ? 2
                                                             : 1;
        bool wellFormed = length > 1 && index + length <= text.size();
        for (size_t next = 1; wellFormed && next < length; ++next)
            wellFormed = at(index + next) >= 0x80 && at(index + next) <= 0xbf;
        if ((wellFormed && lead == 0xc2 && at(index + 1) <= 0x9f) || (!wellFormed && lead >= 0x80 && lead <= 0x9f))
            return true;
        index += wellFormed ? length : 1;
    }
    return false;
}

} // namespace fuzzing
