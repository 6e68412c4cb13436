// Fuzzes the configuration reader. The first input byte chooses a colour key
// and its spelling, the next up to 16 bytes (to the first line feed) give a
// value; the rest is a configuration text, after which the line
// "Key = Value" is appended.
//
// What must hold: parsing never crashes; the problems are one line each; at
// most 20 lines are reported one by one, in order, each with its number
// within the text, and only after those 20 one summary counts the rest;
// then the colours that are no colour numbers, at most one per key, in
// order, each with the number of its line; last, at most the one line on
// missing keys. The appended key reads back as the value written, whatever
// came before it, and its value is warned of when it holds no digit, and
// not when it is a colour number written in digits.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "module/binding/ModuleBinding.h"
#include "runner/config/ConfigFile.h"

namespace {

using colourpager::ConfigFile;

constexpr size_t LongestValue = 16;

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "config_fuzz: %s\n", property);
    std::abort();
}

// A value as a sysop writes one: printable, no blank at either end, and no
// ";", which would start a comment after a blank.
std::string ValueOf(std::string_view bytes)
{
    std::string value;
    for (const char c : bytes) {
        if (c == '\n')
            break;
        if (c >= ' ' && c <= '~' && c != ';')
            value += c;
    }
    const size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos)
        return "7";
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static constexpr const char* Spellings[] = {"Color", "COLOR", "colour", "Colour", "cOlOuR"};
    const std::string key = std::string(Spellings[data[0] % 5]) + static_cast<char>('1' + data[0] / 5 % 7);
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view valueBytes = rest.substr(0, LongestValue);
    const std::string value = ValueOf(valueBytes);
    std::string text(rest.substr(valueBytes.size()));
    const int textLines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    text += "\n" + key + " = " + value + "\n";

    const int valueLine = textLines + 1;
    int lineReports = 0;
    int lastLine = 0;
    int summaries = 0;
    int valueReports = 0;
    int lastValueLine = 0;
    bool valueWarned = false;
    int otherReports = 0;
    const ConfigFile config = ConfigFile::Parse(text, [&](int lineNumber, std::string_view problem) {
        if (problem.empty() || problem.find('\n') != std::string_view::npos)
            Fail("a problem is not one line");
        if (lineNumber > 0 && problem.starts_with("Color")) {
            if (otherReports > 0)
                Fail("a colour's value is reported after the missing keys");
            if (lineNumber <= lastValueLine || lineNumber > valueLine || ++valueReports > ColourKeyCount)
                Fail("colours' values reported out of order, beyond the text, or more than one a key");
            lastValueLine = lineNumber;
            if (lineNumber == valueLine) {
                if (!problem.starts_with("Color" + key.substr(key.size() - 1) + " \""))
                    Fail("the appended value's warning does not name its key");
                valueWarned = true;
            }
        } else if (lineNumber > 0) {
            if (summaries > 0 || valueReports > 0 || otherReports > 0)
                Fail("a line is reported after the summary");
            if (lineNumber <= lastLine || lineNumber > textLines)
                Fail("a line is reported out of order or beyond the text");
            lastLine = lineNumber;
            ++lineReports;
        } else if (lineNumber == 0 && problem.starts_with("... and ")) {
            if (lineReports != ConfigFile::ReportedBadLines || ++summaries > 1)
                Fail("a summary before 20 reported lines, or more than one");
        } else if (lineNumber == 0) {
            if (++otherReports > 1)
                Fail("more than one problem of the file as a whole");
        } else {
            Fail("a negative line number");
        }
    });
    if (lineReports > ConfigFile::ReportedBadLines)
        Fail("more than 20 lines reported one by one");
    if (config.Value(key) != value)
        Fail("the key written last does not read back as its value");
    const bool digitsOnly = value.find_first_not_of("0123456789") == std::string::npos;
    if (digitsOnly && value.size() <= 5 && std::stoi(value) <= 15 && valueWarned)
        Fail("a colour number is warned of");
    if (value.find_first_of("0123456789") == std::string::npos && !valueWarned)
        Fail("a value without a digit is not warned of");
    return 0;
}
