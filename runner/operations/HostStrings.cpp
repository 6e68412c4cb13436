#include "runner/operations/HostStrings.h"

#include <cstdio>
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

void TrackedText::Append(char* destination, const char* source, int16_t count)
{
    size_t length = KnownLength(destination);
    for (int16_t taken = 0; taken < count && source[taken] != '\0'; ++taken)
        destination[length++] = source[taken];
    destination[length] = '\0';
    text_ = destination;
    length_ = length;
}

std::string FormatText(const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    std::string out;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        switch (p[1]) {
        case 'd':
            out += std::to_string(va_arg(copy, int));
            ++p;
            break;
        case 's': {
            const char* text = va_arg(copy, const char*);
            out += text != nullptr ? text : "";
            ++p;
            break;
        }
        case '%':
            out += '%';
            ++p;
            break;
        default:
            out += '%';
            break;
        }
    }
    va_end(copy);
    return out;
}

// Writes straight into the module's buffer: no text is built on the way.
void FormatIntoBuffer(char* buffer, int limit, const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    const size_t room = limit > 0 ? static_cast<size_t>(limit) : 0;
    size_t length = 0;
    const auto put = [&](const char* text, size_t size) {
        const size_t taken = size < room - length ? size : room - length;
        std::memcpy(buffer + length, text, taken);
        length += taken;
    };
    for (const char* p = format; *p != '\0' && length < room; ++p) {
        if (*p != '%') {
            put(p, 1);
            continue;
        }
        switch (p[1]) {
        case 'd': {
            char number[16];
            const int size = std::snprintf(number, sizeof number, "%d", va_arg(copy, int));
            put(number, static_cast<size_t>(size));
            ++p;
            break;
        }
        case 's': {
            const char* text = va_arg(copy, const char*);
            if (text != nullptr)
                put(text, std::strlen(text));
            ++p;
            break;
        }
        case '%':
            put("%", 1);
            ++p;
            break;
        default:
            put("%", 1);
            break;
        }
    }
    buffer[length] = '\0';
    va_end(copy);
}

} // namespace colourpager
