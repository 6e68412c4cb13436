// The colour each character shows in when the configuration gives none (7,
// 15, 11, 9, 8, 3, 7 by class), written out independently of the module so
// that the tests and the fuzz targets can check what it sends.
#pragma once

#include <cstdint>
#include <string_view>

namespace testcolours {

inline int DefaultClassColour(uint8_t character)
{
    if (character >= 'A' && character <= 'Z')
        return 7;
    if (character >= 'a' && character <= 'z')
        return 15;
    if (character >= '0' && character <= '9')
        return 11;
    if (character == '.' || character == ',')
        return 9;
    if (std::string_view{"()<>[]{}"}.find(static_cast<char>(character)) != std::string_view::npos)
        return 8;
    if (character >= 0x80)
        return 7;
    return 3;
}

} // namespace testcolours
