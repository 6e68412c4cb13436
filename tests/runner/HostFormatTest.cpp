// HostFormat as every host serves it: "%d", "%s" and "%%" understood,
// anything else after a "%" kept, and the module's buffer never written past
// its 80 characters and terminating zero.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "module/binding/HostCallTable.h"
#include "runner/operations/HostStrings.h"

namespace {

// The limit counts characters without the terminating zero, so it may be at most HostFormatLimit
// for the zero and the guard bytes to fit.
std::string Formatted(int limit, const char* format, ...)
{
    char buffer[HostFormatLimit + 8];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    va_list arguments;
    va_start(arguments, format);
    colourpager::FormatIntoBuffer(buffer, limit, format, arguments);
    va_end(arguments);
    // Nothing past the terminator was touched.
    const std::string text(buffer);
    // The byte at text.size() is the zero itself, so the check starts one later: "abc" leaves 4 to
    // 87 to compare.
    for (size_t at = text.size() + 1; at < sizeof buffer; ++at)
        EXPECT_EQ(buffer[at], '#') << "written at " << at;
    return text;
}

TEST(HostFormat, UnderstandsNumbersTextsAndPercent)
{
    EXPECT_EQ(Formatted(80, "\033[%d;%dH", 24, 33), "\033[24;33H");
    EXPECT_EQ(Formatted(80, "%d", -32768), "-32768");
    EXPECT_EQ(Formatted(80, "[%s]", "text"), "[text]");
    EXPECT_EQ(Formatted(80, "[%s]", static_cast<const char*>(nullptr)), "[]");
    EXPECT_EQ(Formatted(80, "100%%"), "100%");
    // An unknown "%x" takes no argument, so none is passed.
    EXPECT_EQ(Formatted(80, "%x and a trailing %"), "%x and a trailing %");
}

TEST(HostFormat, CutsAtTheLimit)
{
    const std::string longText(100, 'a');
    EXPECT_EQ(Formatted(HostFormatLimit, "%s", longText.c_str()), std::string(80, 'a'));
    // The 78 letters leave room for two digits, so a number is cut midway too.
    EXPECT_EQ(Formatted(HostFormatLimit, "%s%d", std::string(78, 'b').c_str(), 12345), std::string(78, 'b') + "12");
    EXPECT_EQ(Formatted(3, "abcdef"), "abc");
    // Even at limit 0 the zero is written; without it the '#' fill would be read as text.
    EXPECT_EQ(Formatted(0, "abc"), "");
}

TEST(HostFormat, TheTextFormIsTheSameReading)
{
    const auto text = [](const char* format, ...) {
        va_list arguments;
        va_start(arguments, format);
        std::string out = colourpager::FormatText(format, arguments);
        va_end(arguments);
        return out;
    };
    // "%%%q" reads as "%%", giving one "%", then the unknown "%q", kept whole.
    EXPECT_EQ(text("\033[%d;%dH%s%%%q", 1, -2, "x"), "\033[1;-2Hx%%q");
}

} // namespace
