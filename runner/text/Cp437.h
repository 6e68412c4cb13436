// Code page 437, the IBM PC character set the module speaks, and its Unicode
// look-alikes for terminals and files that speak UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace colourpager {

// The code point that shows the byte as a DOS screen does: the high half by
// the standard table, and the control bytes that screen draws as glyphs
// (0x01 ☺, 0x1A →, 0x7F ⌂, …) as those glyphs. NUL, BEL, BS, TAB, LF, CR and
// ESC stay themselves: a terminal must still act on them, not draw them.
char32_t Cp437ToUnicode(uint8_t byte);

// The code page 437 byte that shows the code point, if any: the reverse of
// Cp437ToUnicode, and every code point below 0x80 as itself (so both U+0001
// and U+263A give 0x01).
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

// Appends the UTF-8 encoding of the code point.
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace colourpager
