#include "runner/config/ConfigFile.h"

#include <array>
#include <ini.h>

#include "module/binding/ModuleBinding.h"
#include "runner/operations/HostStrings.h"
#include "runner/text/Quoted.h"
#include "runner/text/TextLines.h"
#include "runner/text/WholeFile.h"

namespace colourpager {

namespace {

// inih reads a line in pieces of at most this many characters; a longer line
// would come apart, so it is reported instead.
constexpr size_t LongestLine = INI_MAX_LINE - 1;

// The key as it is stored and looked up: lower case, and the British
// "colour" spelled as the module's "color", so Colour1 is Color1.
std::string KeyName(std::string_view key)
{
    std::string name = LowerCase(key);
    if (name.starts_with("colour"))
        name.erase(4, 1);
    return name;
}

bool IsColourKey(const std::string& name)
{
    for (const char* key : ColourKeys)
        if (name == KeyName(key))
            return true;
    return false;
}

// What inih tells about one line, passed through its user pointer.
struct LineParse {
    std::string_view line;
    std::map<std::string, std::string>* values;
    std::optional<std::string> unknownKey; // as the line spells it
};

// inih also accepts "Key: Value" (after Python's configparser); ours is
// "Key = Value" only, so a line whose first separator is ":" is bad.
extern "C" int TakeKeyValue(void* user, const char* /*section*/, const char* key, const char* value)
{
    auto* parse = static_cast<LineParse*>(user);
    const size_t separator = parse->line.find_first_of("=:");
    if (separator == std::string_view::npos || parse->line[separator] != '=')
        return 0;
    std::string name = KeyName(key);
    if (IsColourKey(name))
        (*parse->values)[std::move(name)] = value;
    else
        parse->unknownKey = key;
    return 1;
}

// The problem of one line, or nothing for a good line (stored in values).
std::optional<std::string> ParseLine(std::string_view line, std::map<std::string, std::string>& values)
{
    if (line.size() > LongestLine)
        return "longer than " + std::to_string(LongestLine) + " characters, skipped";
    if (line.find('\0') != std::string_view::npos)
        return "holds a zero byte, skipped";
    const std::string terminated(line);
    LineParse parse{line, &values, std::nullopt};
    if (ini_parse_string(terminated.c_str(), &TakeKeyValue, &parse) != 0)
        return "not a \"Key = Value\" line, a comment or a [section], skipped";
    if (parse.unknownKey)
        return "unknown key " + Quoted(*parse.unknownKey) + ", skipped: the keys are Color1 to Color7";
    return std::nullopt;
}

// The number the module makes of a value: its first characters only, read
// as the host reads a number.
int16_t ModuleNumber(const std::string& value)
{
    return TextToInt16(value.substr(0, ConfigValueLimit).c_str());
}

// A missing key reads as an empty text, 0 to the module, so a file that
// gives some colours and not others paints those classes black; unless
// Color1 and Color2 both read 0, when the module takes the defaults for all
// seven and nothing is lost.
std::optional<std::string> MissingKeysProblem(const std::map<std::string, std::string>& values)
{
    const auto numberOf = [&values](const char* key) -> int16_t {
        const auto found = values.find(KeyName(key));
        return found == values.end() ? 0 : ModuleNumber(found->second);
    };
    if (TakesDefaultColours(numberOf(ColourKeys[0]), numberOf(ColourKeys[1])))
        return std::nullopt;
    std::vector<const char*> missing;
    for (const char* key : ColourKeys)
        if (!values.contains(KeyName(key)))
            missing.push_back(key);
    if (missing.empty())
        return std::nullopt;
    std::string names;
    for (size_t index = 0; index < missing.size(); ++index) {
        if (index > 0)
            names += index + 1 == missing.size() ? " and " : ", ";
        names += missing[index];
    }
    return names + (missing.size() == 1 ? " missing: it reads" : " missing: they read") + " as 0, black";
}

} // namespace

// Each line goes to inih on its own: ini_parse reports only the first bad
// line of a file, and every bad line is to be reported.
ConfigFile ConfigFile::Parse(std::string_view text, const Report& report)
{
    ConfigFile config;
    int lineNumber = 0;
    int badLines = 0;
    for (const std::string_view line : LinesOf(text)) {
        ++lineNumber;
        if (const auto problem = ParseLine(line, config.values_)) {
            ++badLines;
            if (badLines <= ReportedBadLines)
                report(lineNumber, *problem);
        }
    }
    if (badLines > ReportedBadLines)
        report(0, "... and " + std::to_string(badLines - ReportedBadLines) + " more bad lines");
    if (const auto problem = MissingKeysProblem(config.values_))
        report(0, *problem);
    return config;
}

std::optional<ConfigFile> ConfigFile::Load(const std::string& path, const Report& report, std::string& error)
{
    WholeFileReading file = ReadWholeFile(path, LongestFile);
    switch (file.end) {
    case WholeFileReading::End::Read:
        return Parse(file.text, report);
    case WholeFileReading::End::Failed:
        error = "cannot read configuration " + Quoted(path) + ": " + file.error;
        break;
    case WholeFileReading::End::TooLong:
        error = "configuration " + Quoted(path) + " is longer than " + LongestFileInWords;
        break;
    case WholeFileReading::End::Stopped:
        error = "reading configuration " + Quoted(path) + " stopped by a signal";
        break;
    }
    return std::nullopt;
}

std::optional<std::string> ConfigFile::Value(std::string_view key) const
{
    const auto found = values_.find(KeyName(key));
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

} // namespace colourpager
