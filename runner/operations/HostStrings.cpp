#include "runner/operations/HostStrings.h"

#include <charconv>
#include <cstring>

namespace colourpager {

int16_t TextToInt16(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint16_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = static_cast<uint16_t>(value * 10u + static_cast<uint16_t>(*p - '0'));
    if (negative)
        value = static_cast<uint16_t>(0u - value);
    return static_cast<int16_t>(value);
}

void TrackedText::Copy(char* destination, const char* source)
{
    const size_t length = std::strlen(source);
    std::memmove(destination, source, length + 1);
    text_ = destination;
    length_ = length;
}

void TrackedText::AppendAnyCount(char* destination, const char* source, int16_t count)
{
    size_t length = KnownLength(destination);
    for (int16_t taken = 0; taken < count && source[taken] != '\0'; ++taken)
        destination[length++] = source[taken];
    destination[length] = '\0';
    text_ = destination;
    length_ = length;
}

namespace {

// The one reading of a format: each piece of the result goes to
// put(bytes, size), which returns whether it takes more. "%d" is an int,
// "%s" a text (none for a null), "%%" a percent sign; anything else after a
// "%" goes out as it stands.
template <typename Put>
[[gnu::hot]] void InterpretFormat(const char* format, va_list arguments, Put put)
{
    va_list copy;
    va_copy(copy, arguments);
    for (const char* p = format; *p != '\0'; ++p) {
        bool takesMore = true;
        switch (*p != '%' ? '\0' : p[1]) {
        case '\0':
            // A byte of the format itself, or a "%" that ends it.
            takesMore = put(p, 1);
            break;
        case 'd': {
            // Not snprintf: a waiting prompt formats its cursor position at
            // every frame, and the C library's formatter is many pages of code
            // to wake to.
            char number[16];
            const auto converted = std::to_chars(number, number + sizeof number, va_arg(copy, int));
            takesMore = put(number, static_cast<size_t>(converted.ptr - number));
            ++p;
            break;
        }
        case 's': {
            const char* text = va_arg(copy, const char*);
            if (text != nullptr)
                takesMore = put(text, std::strlen(text));
            ++p;
            break;
        }
        case '%':
            takesMore = put("%", 1);
            ++p;
            break;
        default:
            takesMore = put("%", 1);
            break;
        }
        if (!takesMore)
            break;
    }
    va_end(copy);
}

} // namespace

std::string FormatText(const char* format, va_list arguments)
{
    std::string out;
    InterpretFormat(format, arguments, [&out](const char* bytes, size_t size) {
        out.append(bytes, size);
        return true;
    });
    return out;
}

// Writes straight into the module's buffer: no text is built on the way.
[[gnu::hot]] void FormatIntoBuffer(char* buffer, int limit, const char* format, va_list arguments)
{
    const size_t room = limit > 0 ? static_cast<size_t>(limit) : 0;
    size_t length = 0;
    if (room > 0)
        InterpretFormat(format, arguments, [&](const char* bytes, size_t size) {
            const size_t taken = size < room - length ? size : room - length;
            std::memcpy(buffer + length, bytes, taken);
            length += taken;
            return length < room;
        });
    buffer[length] = '\0';
}

} // namespace colourpager
