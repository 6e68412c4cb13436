// The texts the end-to-end tests show, and the colours their characters
// take by the default colour table.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/DefaultColours.h"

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

using testcolours::DefaultClassColour;

} // namespace e2e
