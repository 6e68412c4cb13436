// Fuzzes HostToInt: the input up to its first zero byte is the text.
//
// What must hold: the value is the one computed here from the rule itself
// (optional blanks, an optional sign, decimal digits, the value modulo
// 65536 read as a signed 16-bit number, 0 without digits), and for a
// number that fits it agrees with strtol.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runner/operations/HostStrings.h"

namespace {

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "host_to_int_fuzz: %s\n", property);
    std::abort();
}

int16_t Reference(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        value = (value * 10 + (text[i++] - '0')) % 65536;
    if (negative)
        value = (65536 - value) % 65536;
    return static_cast<int16_t>(value >= 32768 ? value - 65536 : value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string untilZero = text.substr(0, text.find('\0'));
    const int16_t value = colourpager::TextToInt16(untilZero.c_str());
    if (value != Reference(untilZero))
        Fail("the value differs from the rule's");

    // strtol takes more kinds of blank; where only spaces and tabs lead and
    // the number fits in 16 bits, both read the same.
    const size_t start = untilZero.find_first_not_of(" \t");
    if (start != std::string::npos &&
        std::string_view(" \t\n\v\f\r").find(untilZero[start]) == std::string_view::npos) {
        errno = 0;
        const long expected = std::strtol(untilZero.c_str(), nullptr, 10);
        if (errno == 0 && expected >= INT16_MIN && expected <= INT16_MAX && value != expected)
            Fail("the value differs from strtol's for a number that fits");
    }
    return 0;
}
