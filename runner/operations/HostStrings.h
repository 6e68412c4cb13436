// The host's string and number operations, as any host of the module serves
// them: shared by colourpager and by the tests' recording host.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace colourpager {

// Optional blanks, an optional sign, decimal digits: the value taken modulo
// 65536 as a signed 16-bit number; 0 when there are no digits.
int16_t TextToInt16(const char* text);

void CopyText(char* destination, const char* source);

// Appends the source up to its zero byte, at most count characters, and
// terminates the destination.
void AppendText(char* destination, const char* source, int16_t count);

// The length, wrapped to 16 bits as the module's hosts report it.
uint16_t TextLength16(const char* text);

// printf-like formatting that understands "%d" (an int), "%s" and "%%";
// anything else after a "%" goes out as it stands.
std::string FormatText(const char* format, va_list arguments);

// FormatText into the module's buffer: at most limit characters and a
// terminating zero.
void FormatIntoBuffer(char* buffer, int limit, const char* format, va_list arguments);

} // namespace colourpager
