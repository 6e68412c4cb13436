// The host's string and number operations, as any host of the module serves
// them: shared by colourpager and by the tests' recording host.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace colourpager {

// Optional blanks, an optional sign, decimal digits: the value taken modulo
// 65536 as a signed 16-bit number; 0 when there are no digits.
int16_t TextToInt16(const char* text);

// The string operations (copy; append at most count characters and
// terminate; the length, wrapped to 16 bits) for a host that sees every write
// to the texts it serves them for (the module builds its display line only
// through them): the end of the text written last is kept, while its
// terminator stands where it was written, so appending a character or asking
// the length does not count the text again.
class TrackedText {
public:
    void Copy(char* destination, const char* source);

    void Append(char* destination, const char* source, int16_t count)
    {
        // The module builds its display line a character at a time, onto the
        // text written last: the character and the terminator after it.
        const size_t length = length_;
        if (count == 1 && destination == text_ && destination[length] == '\0') {
            if (source[0] != '\0') {
                destination[length] = source[0];
                destination[length + 1] = '\0';
                length_ = length + 1;
            }
            return;
        }
        AppendAnyCount(destination, source, count);
    }

    uint16_t Length(const char* text) const { return static_cast<uint16_t>(KnownLength(text)); }

private:
    void AppendAnyCount(char* destination, const char* source, int16_t count);

    size_t KnownLength(const char* text) const
    {
        return text == text_ && text[length_] == '\0' ? length_ : std::strlen(text);
    }

    const char* text_ = nullptr; // the text written last
    size_t length_ = 0;          // and its length
};

// printf-like formatting that understands "%d" (an int), "%s" and "%%";
// anything else after a "%" goes out as it stands.
std::string FormatText(const char* format, va_list arguments);

// FormatText into the module's buffer: at most limit characters and a
// terminating zero.
void FormatIntoBuffer(char* buffer, int limit, const char* format, va_list arguments);

} // namespace colourpager
