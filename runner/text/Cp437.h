// Code page 437, the IBM PC character set the module speaks, and its Unicode
// look-alikes for terminals that expect UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace colourpager {

// The Unicode code point that shows a code page 437 byte. Bytes below 0x80
// are ASCII and stand for themselves (control bytes included).
char32_t Cp437ToUnicode(uint8_t byte);

// The code page 437 byte whose look-alike the code point is, if any.
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

// Appends the UTF-8 encoding of the code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// The text with every byte from 0x80 up replaced by its UTF-8 look-alike.
std::string Cp437ToUtf8(std::string_view bytes);

} // namespace colourpager
