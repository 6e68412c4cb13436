// The texts the end-to-end tests show, and the colours their characters
// take by the default colour table.
#pragma once

#include <cstdint>
#include <string>

namespace e2e {

// One line of every character class: capitals, small letters, a comma, a
// digit, a full stop, brackets, two code page 437 bytes (e acute and a box
// line) and other punctuation.
inline std::string NumberedLine(int number)
{
    const std::string digits = std::to_string(100 + number).substr(1);
    return "L" + digits + " Hello, World 42. (x) [y] {z} <w> \x82\xc4 ok!";
}

// count numbered lines, each ended by CR LF as a DOS editor would write them.
inline std::string NumberedLines(int count)
{
    std::string text;
    for (int number = 1; number <= count; ++number)
        text += NumberedLine(number) + "\r\n";
    return text;
}

// The colour a character shows in with the default colours 7, 15, 11, 9, 8, 3, 7.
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
    if (std::string{"()<>[]{}"}.find(static_cast<char>(character)) != std::string::npos)
        return 8;
    if (character >= 0x80)
        return 7;
    return 3;
}

} // namespace e2e
