#include "runner/config/ConfigFile.h"

#include <algorithm>
#include <array>
#include <ini.h>
#include <utility>
#include <vector>

#include "module/binding/ModuleBinding.h"
#include "runner/operations/HostStrings.h"
#include "runner/text/Quoted.h"
#include "runner/text/TextLines.h"
#include "runner/text/WholeFile.h"
#include "runner/text/WholeNumber.h"

namespace colourpager {

namespace {

using Settings = std::map<std::string, ConfigFile::Setting>;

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
    int lineNumber;
    Settings* values;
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
        (*parse->values)[std::move(name)] = {value, parse->lineNumber};
    else
        parse->unknownKey = key;
    return 1;
}

// One line taken (a key's value stored in values), or its problem.
Result<void> ParseLine(std::string_view line, int lineNumber, Settings& values)
{
    if (line.size() > LongestLine)
        return Problem{"longer than " + std::to_string(LongestLine) + " characters, skipped"};
    if (line.find('\0') != std::string_view::npos)
        return Problem{"holds a zero byte, skipped"};
    const std::string terminated(line);
    LineParse parse{line, lineNumber, &values, std::nullopt};
    if (ini_parse_string(terminated.c_str(), &TakeKeyValue, &parse) != 0)
        return Problem{"not a \"Key = Value\" line, a comment or a [section], skipped"};
    if (parse.unknownKey)
        return Problem{"unknown key " + Quoted(*parse.unknownKey) + ", skipped: the keys are Color1 to Color7"};
    return {};
}

// The characters of a value the module reads.
constexpr size_t ValueCharactersRead = ConfigValueLimit;

// The number the module makes of a value: its first characters only, read
// as the host reads a number.
int16_t ModuleNumber(const std::string& value)
{
    return TextToInt16(value.substr(0, ValueCharactersRead).c_str());
}

// A missing key reads as an empty text, 0 to the module, so a file that
// gives some colours and not others paints those classes black; unless
// Color1 and Color2 both read 0, when the module takes the defaults for all
// seven and nothing is lost.
// The names, as a list reads them: "A", "A and B", "A, B and C".
std::string Listed(const std::vector<const char*>& names)
{
    std::string listed;
    for (size_t index = 0; index < names.size(); ++index) {
        if (index > 0)
            listed += index + 1 == names.size() ? " and " : ", ";
        listed += names[index];
    }
    return listed;
}

Result<void> CheckMissingKeys(const Settings& values, const std::array<int16_t, ColourKeyCount>& numbers)
{
    if (TakesDefaultColours(numbers[0], numbers[1]))
        return {};
    std::vector<const char*> missing;
    for (const char* key : ColourKeys)
        if (!values.contains(KeyName(key)))
            missing.push_back(key);
    if (missing.empty())
        return {};
    return Problem{Listed(missing) + (missing.size() == 1 ? " missing: it reads" : " missing: they read") +
                   " as 0, black"};
}

// The number the module makes of each colour key, a missing one 0.
std::array<int16_t, ColourKeyCount> ModuleNumbers(const Settings& values)
{
    std::array<int16_t, ColourKeyCount> numbers{};
    for (size_t entry = 0; entry < ColourKeys.size(); ++entry) {
        const auto found = values.find(KeyName(ColourKeys[entry]));
        numbers[entry] = found == values.end() ? 0 : ModuleNumber(found->second.value);
    }
    return numbers;
}

// The PC text colours, by number.
constexpr std::array<const char*, 16> ColourNames = {
    "black",     "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white",
};

// The characters each colour key colours, in the order of ColourKeys.
constexpr std::array<const char*, ColourKeyCount> ClassNames = {
    "capitals", "small letters", "digits", "full stops and commas", "brackets", "other characters", "bytes above 127",
};

bool IsPcColour(int16_t number)
{
    return number >= 0 && static_cast<size_t>(number) < ColourNames.size();
}

// Whether the value is a number of 0 to 15 as written ("015" and "+7" too)
// and the module reads it as that number: all of it within the characters it
// reads, and not wrapped round 16 bits ("65537" reads as 1).
bool IsColourNumber(const std::string& value)
{
    if (value.size() > ValueCharactersRead)
        return false;
    constexpr NumberRange PcColours{0, ColourNames.size() - 1};
    const NumberReading written = ReadWholeNumber(value, PcColours, NumberSyntax::SignedInBlanks);
    return written.form == NumberReading::Form::Number && written.value == ModuleNumber(value);
}

// Color1 and Color2 both missing stand for a configuration without colours:
// the others it sets then count for nothing, which the sysop should hear.
Result<void> CheckFirstTwoKeys(const Settings& values)
{
    if (values.contains(KeyName(ColourKeys[0])) || values.contains(KeyName(ColourKeys[1])))
        return {};
    std::vector<const char*> given;
    // A value that is no colour number is named on its own line already.
    for (const char* key : ColourKeys)
        if (const auto found = values.find(KeyName(key)); found != values.end() && IsColourNumber(found->second.value))
            given.push_back(key);
    if (given.empty())
        return {};
    return Problem{std::string{ColourKeys[0]} + " and " + ColourKeys[1] +
                   " missing: all seven colours take their defaults, so " + Listed(given) +
                   (given.size() == 1 ? " does" : " do") + " not count"};
}

// What the module makes of a colour key's value that is no colour number:
// the number it reads, and what that number does to the key's characters.
std::string NotAColourNumberProblem(size_t entry, const std::string& value,
                                    const std::array<int16_t, ColourKeyCount>& numbers)
{
    const int16_t number = numbers[entry];
    const std::string problem = std::string(ColourKeys[entry]) + " " + Quoted(value) +
                                " is not a colour number 0 to 15: ";
    // Said when the characters the module does not read would have made
    // another number ("000015" reads as 1).
    const bool cut = value.size() > ValueCharactersRead && TextToInt16(value.c_str()) != number;
    const std::string reading = (cut ? "its first " + std::to_string(ValueCharactersRead) + " characters read as "
                                     : std::string{"it reads as "}) +
                                std::to_string(number);
    if (TakesDefaultColours(numbers[0], numbers[1])) {
        if (entry < 2)
            return problem + reading + ", and with " + ColourKeys[1 - entry] +
                   " also 0 all seven colours take their defaults";
        return problem + "it does not count: " + ColourKeys[0] + " and " + ColourKeys[1] +
               " both read 0, so all seven colours take their defaults";
    }
    if (IsPcColour(number))
        return problem + reading + ", so " + ClassNames[entry] + " show " + ColourNames[static_cast<size_t>(number)];
    // The module asks for no colour outside 0 to 15, so the terminal keeps
    // the colour it was in.
    return problem + reading + ", no colour, so " + ClassNames[entry] + " show in whatever colour the terminal is in";
}

// The colour keys given values that are no colour numbers, by the line of
// the value that counts, in the order of the lines.
std::vector<std::pair<int, std::string>> NotAColourNumberProblems(const Settings& values,
                                                                  const std::array<int16_t, ColourKeyCount>& numbers)
{
    std::vector<std::pair<int, std::string>> problems;
    for (size_t entry = 0; entry < ColourKeys.size(); ++entry) {
        const auto found = values.find(KeyName(ColourKeys[entry]));
        if (found != values.end() && !IsColourNumber(found->second.value))
            problems.emplace_back(found->second.lineNumber,
                                  NotAColourNumberProblem(entry, found->second.value, numbers));
    }
    std::sort(problems.begin(), problems.end());
    return problems;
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
        if (const auto parsed = ParseLine(line, lineNumber, config.values_); !parsed) {
            ++badLines;
            if (badLines <= ReportedBadLines)
                report(lineNumber, parsed.Failure().line);
        }
    }
    if (badLines > ReportedBadLines)
        report(0, "... and " + std::to_string(badLines - ReportedBadLines) + " more bad lines");
    const std::array<int16_t, ColourKeyCount> numbers = ModuleNumbers(config.values_);
    for (const auto& [valueLine, problem] : NotAColourNumberProblems(config.values_, numbers))
        report(valueLine, problem);
    if (const auto checked = CheckMissingKeys(config.values_, numbers); !checked)
        report(0, checked.Failure().line);
    if (const auto checked = CheckFirstTwoKeys(config.values_); !checked)
        report(0, checked.Failure().line);
    return config;
}

Result<ConfigFile> ConfigFile::Load(const std::string& path, const Report& report)
{
    const Result<std::string> text = ReadWholeFile(path, LongestFile);
    if (!text)
        return text.Failure();
    return Parse(*text, report);
}

std::optional<std::string> ConfigFile::Value(std::string_view key) const
{
    const auto found = values_.find(KeyName(key));
    if (found == values_.end())
        return std::nullopt;
    return found->second.value;
}

std::array<ConfigFile::ClassColour, ColourKeyCount> ConfigFile::Colours() const
{
    const std::array<int16_t, ColourKeyCount> numbers = ModuleNumbers(values_);
    if (TakesDefaultColours(numbers[0], numbers[1]))
        return DefaultClassColours();
    std::array<ClassColour, ColourKeyCount> colours{};
    for (size_t entry = 0; entry < ColourKeys.size(); ++entry) {
        const auto found = values_.find(KeyName(ColourKeys[entry]));
        colours[entry] = {.number = numbers[entry],
                          .lineNumber = found == values_.end() ? 0 : found->second.lineNumber};
    }
    return colours;
}

std::array<ConfigFile::ClassColour, ColourKeyCount> ConfigFile::DefaultClassColours()
{
    std::array<ClassColour, ColourKeyCount> colours{};
    for (size_t entry = 0; entry < DefaultColours.size(); ++entry)
        colours[entry] = {.number = DefaultColours[entry], .fromDefault = true};
    return colours;
}

std::string_view ConfigFile::ClassName(size_t entry)
{
    return ClassNames.at(entry);
}

std::string_view ConfigFile::ColourName(int16_t number)
{
    return IsPcColour(number) ? ColourNames[static_cast<size_t>(number)] : "";
}

std::string ConfigFile::ProblemLine(const std::string& path, int lineNumber, std::string_view problem)
{
    std::string line = Quoted(path);
    if (lineNumber > 0)
        line += ':' + std::to_string(lineNumber);
    return line + ": " + std::string{problem};
}

} // namespace colourpager
