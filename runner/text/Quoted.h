// Names and values as messages show them: a message stays one line and an
// empty or odd name stays visible, whatever bytes the name holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace colourpager {

namespace quoting {

// The length of the well-formed UTF-8 character that text starts with (2 to
// 4 bytes), or 0 when it starts with none: overlong forms, surrogates and
// code points above U+10FFFF are not well-formed.
inline size_t Utf8CharacterLength(std::string_view text)
{
    const auto at = [text](size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = at(0);
    size_t length = 0;
    unsigned char secondLowest = 0x80;
    unsigned char secondHighest = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondLowest = 0xA0;
        else if (lead == 0xED)
            secondHighest = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondLowest = 0x90;
        else if (lead == 0xF4)
            secondHighest = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || at(1) < secondLowest || at(1) > secondHighest)
        return 0;
    for (size_t index = 2; index < length; ++index)
        if (at(index) < 0x80 || at(index) > 0xBF)
            return 0;
    return length;
}

inline void AppendHex(std::string& out, unsigned char byte)
{
    constexpr char Hex[] = "0123456789abcdef";
    out += "\\x";
    out += Hex[byte >> 4];
    out += Hex[byte & 0xF];
}

} // namespace quoting

// The text with a backslash, a double quote and every control byte written
// C-style (\\, \", \n, \r, \t, \x1b). The C1 controls count too, raw (0x80
// to 0x9F: a raw 0x9B is a CSI to many terminals) or in UTF-8 (U+0080 to
// U+009F, both of their bytes as \xc2\x9b); every other well-formed UTF-8
// character passes as it is, so a UTF-8 name reads as it is, and so do the
// other bytes from 0xA0 up.
inline std::string Escaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t index = 0; index < text.size();) {
        const char c = text[index];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const size_t length = quoting::Utf8CharacterLength(text.substr(index));
            const bool c1InUtf8 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[index + 1]) <= 0x9F;
            if (c1InUtf8) {
                quoting::AppendHex(escaped, byte);
                quoting::AppendHex(escaped, static_cast<unsigned char>(text[index + 1]));
            } else if (length == 0 && byte <= 0x9F) {
                quoting::AppendHex(escaped, byte);
            } else {
                // A well-formed character, or a stray byte that is no control.
                escaped.append(text.substr(index, std::max<size_t>(length, 1)));
            }
            index += std::max<size_t>(length, 1);
            continue;
        }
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
            quoting::AppendHex(escaped, byte);
        } else {
            escaped += c;
        }
        ++index;
    }
    return escaped;
}

// The text escaped and in double quotes: "" for an empty name.
inline std::string Quoted(std::string_view text)
{
    return '"' + Escaped(text) + '"';
}

} // namespace colourpager
