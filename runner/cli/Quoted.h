// Names and values as messages show them: a message stays one line and an
// empty or odd name stays visible, whatever bytes the name holds.
#pragma once

#include <string>
#include <string_view>

namespace colourpager {

// The text with a backslash, a double quote and every control byte written
// C-style (\\, \", \n, \r, \t, \x1b); bytes from 0x80 up pass as they are,
// so a UTF-8 name reads as it is.
inline std::string Escaped(std::string_view text)
{
    constexpr char Hex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            escaped += "\\x";
            escaped += Hex[byte >> 4];
            escaped += Hex[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The text escaped and in double quotes: "" for an empty name.
inline std::string Quoted(std::string_view text)
{
    return '"' + Escaped(text) + '"';
}

} // namespace colourpager
