#include "runner/door/DropFile.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "runner/paths/TrustedFile.h"
#include "runner/text/Quoted.h"
#include "runner/text/TextLines.h"
#include "runner/text/WholeNumber.h"

namespace colourpager {

namespace {

constexpr int Door32LineCount = 11;
constexpr int DoorSysShortFormLineCount = 31; // the 52-line form adds to it

// The lines of DOOR32.SYS that are read.
constexpr int Door32CommTypeLine = 1;
constexpr int Door32HandleLine = 2;
constexpr int Door32MinutesLeftLine = 9;
constexpr int Door32EmulationLine = 10;
constexpr int Door32AliasLine = 7;
constexpr int Door32NodeLine = 11;

constexpr int Door32Local = 0;
constexpr int Door32Serial = 1;
constexpr int Door32Telnet = 2;
constexpr int Door32FirstAnsiEmulation = 1; // ANSI; then Avatar, RIP and "max graphics", all of which speak ANSI
constexpr int Door32LastAnsiEmulation = 4;

// The lines of DOOR.SYS that are read; its port, on line 1, only tells the format.
constexpr int DoorSysSecondsLeftLine = 18;
constexpr int DoorSysMinutesLeftLine = 19;
constexpr int DoorSysGraphicsModeLine = 20;
constexpr int DoorSysPageLengthLine = 21;
constexpr int DoorSysNodeLine = 4;
constexpr int DoorSysNameLine = 10;
constexpr int DoorSysAliasLine = 36; // in the 52-line form only

// The graphics modes of a DOOR.SYS caller with ANSI, in lower case: GR, and
// RIP, whose terminals speak ANSI too. NG, 7E and the rest are plain.
constexpr std::array<std::string_view, 2> DoorSysAnsiGraphicsModes = {"gr", "rip"};

constexpr NumberRange PageLengths{0, 32767};

// A value quoted in a problem is cut to this many characters, so a binary
// file given by mistake still makes one short line.
constexpr size_t LongestQuotedValue = 40;

// Blanks, and the carriage returns of a line that ends CR CR LF (as a BBS
// that writes CR LF through a text-mode file ends its lines), are no part of
// a value.
constexpr std::string_view BlanksAndCarriageReturns = " \t\r";

std::string_view WithoutBlanks(std::string_view value)
{
    const size_t first = value.find_first_not_of(BlanksAndCarriageReturns);
    if (first == std::string_view::npos)
        return {};
    const size_t last = value.find_last_not_of(BlanksAndCarriageReturns);
    return value.substr(first, last - first + 1);
}

// The value as a problem shows it: escaped as every message escapes it, in
// quotes, cut at the limit (before a UTF-8 character cut in two, if any).
std::string QuotedValue(std::string_view value)
{
    if (value.size() <= LongestQuotedValue)
        return Quoted(value);
    size_t cut = LongestQuotedValue;
    for (int backed = 0; backed < 3 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80; ++backed)
        --cut;
    return '"' + Escaped(value.substr(0, cut)) + "...\"";
}

// The file's lines without their line ends (LF, CR LF, CR CR LF) and
// surrounding blanks.
std::vector<std::string_view> FieldLinesOf(std::string_view text)
{
    std::vector<std::string_view> lines = LinesOf(text);
    for (std::string_view& line : lines)
        line = WithoutBlanks(line);
    return lines;
}

// The drop file's numbers: a sign may come before the digits, and an int
// takes them all.
NumberReading ReadNumber(std::string_view value)
{
    constexpr NumberRange Ints{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    return ReadWholeNumber(value, Ints, NumberSyntax::Signed);
}

// "COM0:" for a local caller, "COM1:" and up otherwise, in any case.
bool IsDoorSysPort(std::string_view line)
{
    if (line.size() < 5 || LowerCase(line.substr(0, 3)) != "com" || line.back() != ':')
        return false;
    const std::string_view digits = line.substr(3, line.size() - 4);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string LineCountText(int count)
{
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

Problem WholeFileProblem(std::string_view fileName, const std::string& what)
{
    return {Quoted(fileName) + ": " + what};
}

// What an empty field means: a problem, or a value not given.
enum class IfEmpty { Problem, NotGiven };

// The lines of one drop file, read field by field; a problem names the file
// and the line, and the value too where values may be shown.
class FieldReader {
public:
    FieldReader(std::string_view fileName, std::vector<std::string_view> lines, ValuesInProblems values)
        : fileName_(fileName),
          lines_(std::move(lines)),
          values_(values)
    {
    }

    // The value as a problem names it: quoted, with a blank in front, or
    // nothing where values are withheld.
    std::string ShownValue(std::string_view value) const
    {
        return values_ == ValuesInProblems::Quoted ? " " + QuotedValue(value) : std::string{};
    }

    std::string ShownNumber(int value) const
    {
        return values_ == ValuesInProblems::Quoted ? " " + std::to_string(value) : std::string{};
    }

    int LineCount() const { return static_cast<int>(lines_.size()); }

    // The line's text for the sysop's log; none when it is empty or missing.
    std::optional<std::string> TextField(int number) const
    {
        if (number > LineCount() || Line(number).empty())
            return std::nullopt;
        return std::string{Line(number)};
    }

    std::string_view Line(int number) const { return lines_[static_cast<size_t>(number - 1)]; }

    Problem FileProblem(const std::string& what) const { return WholeFileProblem(fileName_, what); }

    Problem LineProblem(int lineNumber, const std::string& what) const
    {
        return {Quoted(fileName_) + ":" + std::to_string(lineNumber) + ": " + what};
    }

    // The number on the line; none for an empty line that may be empty.
    Result<std::optional<int>> NumberField(int lineNumber, const char* field, IfEmpty ifEmpty) const
    {
        const std::string_view value = Line(lineNumber);
        const NumberReading reading = ReadNumber(value);
        switch (reading.form) {
        case NumberReading::Form::Number:
            return static_cast<int>(reading.value);
        case NumberReading::Form::Empty:
            if (ifEmpty == IfEmpty::Problem)
                return LineProblem(lineNumber, std::string(field) + " is empty");
            return std::optional<int>{};
        case NumberReading::Form::NotANumber:
            return LineProblem(lineNumber, std::string(field) + ShownValue(value) + " is not a number");
        case NumberReading::Form::OutOfRange:
            return LineProblem(lineNumber, std::string(field) + ShownValue(value) + " is out of range");
        }
        return std::optional<int>{};
    }

private:
    std::string_view fileName_;
    std::vector<std::string_view> lines_;
    ValuesInProblems values_;
};

Result<DropFile> ParseDoor32(const FieldReader& file)
{
    if (file.LineCount() < Door32LineCount)
        return file.FileProblem(LineCountText(file.LineCount()) + ", but DOOR32.SYS has " +
                                std::to_string(Door32LineCount));
    DropFile dropFile;
    dropFile.kind = DropFile::Kind::Door32;

    const auto commType = file.NumberField(Door32CommTypeLine, "comm type", IfEmpty::Problem);
    if (!commType)
        return commType.Failure();
    if (**commType == Door32Serial)
        return file.LineProblem(Door32CommTypeLine, "comm type 1 is a serial line, which colourpager cannot use");
    if (**commType != Door32Local && **commType != Door32Telnet)
        return file.LineProblem(Door32CommTypeLine, "comm type" + file.ShownNumber(**commType) +
                                                        " is not 0 (local), 1 (serial) or 2 (telnet)");
    if (**commType == Door32Telnet) {
        const auto handle = file.NumberField(Door32HandleLine, "socket handle", IfEmpty::Problem);
        if (!handle)
            return handle.Failure();
        dropFile.socketHandle = *handle;
    } else if (const NumberReading handle = ReadNumber(file.Line(Door32HandleLine));
               handle.form == NumberReading::Form::Number) {
        dropFile.localHandle = static_cast<int>(handle.value);
    }

    const auto minutesLeft = file.NumberField(Door32MinutesLeftLine, "minutes left", IfEmpty::NotGiven);
    if (!minutesLeft)
        return minutesLeft.Failure();
    if (*minutesLeft)
        dropFile.timeLeft = std::chrono::minutes(std::max(**minutesLeft, 0));

    const auto emulation = file.NumberField(Door32EmulationLine, "emulation", IfEmpty::NotGiven);
    if (!emulation)
        return emulation.Failure();
    dropFile.ansi = *emulation && **emulation >= Door32FirstAnsiEmulation && **emulation <= Door32LastAnsiEmulation;
    dropFile.node = file.TextField(Door32NodeLine);
    dropFile.callerName = file.TextField(Door32AliasLine);
    return dropFile;
}

Result<DropFile> ParseDoorSys(const FieldReader& file)
{
    if (file.LineCount() < DoorSysShortFormLineCount)
        return file.FileProblem(LineCountText(file.LineCount()) + ", but DOOR.SYS has at least " +
                                std::to_string(DoorSysShortFormLineCount));
    DropFile dropFile;
    dropFile.kind = DropFile::Kind::DoorSys;

    const auto secondsLeft = file.NumberField(DoorSysSecondsLeftLine, "seconds left", IfEmpty::NotGiven);
    if (!secondsLeft)
        return secondsLeft.Failure();
    if (*secondsLeft) {
        dropFile.timeLeft = std::chrono::seconds(std::max(**secondsLeft, 0));
    } else {
        const auto minutesLeft = file.NumberField(DoorSysMinutesLeftLine, "minutes left", IfEmpty::NotGiven);
        if (!minutesLeft)
            return minutesLeft.Failure();
        if (*minutesLeft)
            dropFile.timeLeft = std::chrono::minutes(std::max(**minutesLeft, 0));
    }

    const std::string graphicsMode = LowerCase(file.Line(DoorSysGraphicsModeLine));
    dropFile.ansi = std::find(DoorSysAnsiGraphicsModes.begin(), DoorSysAnsiGraphicsModes.end(), graphicsMode) !=
                    DoorSysAnsiGraphicsModes.end();

    const auto pageLength = file.NumberField(DoorSysPageLengthLine, "page length", IfEmpty::NotGiven);
    if (!pageLength)
        return pageLength.Failure();
    if (*pageLength && !PageLengths.Holds(**pageLength))
        return file.LineProblem(DoorSysPageLengthLine, "page length" + file.ShownNumber(**pageLength) +
                                                           " is out of range (" + std::to_string(PageLengths.lowest) +
                                                           " to " + std::to_string(PageLengths.highest) + ")");
    if (*pageLength && **pageLength > 0)
        dropFile.pageLength = *pageLength;
    // The caller's name for the log: the alias where the long form gives
    // one, else the name. The password, a few lines on, is never read.
    dropFile.node = file.TextField(DoorSysNodeLine);
    dropFile.callerName = file.TextField(DoorSysAliasLine);
    if (!dropFile.callerName)
        dropFile.callerName = file.TextField(DoorSysNameLine);
    return dropFile;
}

} // namespace

Result<DropFile> ParseDropFile(std::string_view fileName, std::string_view text, ValuesInProblems values)
{
    if (text.empty())
        return WholeFileProblem(fileName, "the file is empty");
    const FieldReader file(fileName, FieldLinesOf(text), values);

    const size_t slash = fileName.rfind('/');
    const std::string_view lastComponent = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::string baseName = LowerCase(lastComponent);
    if (baseName == "door32.sys")
        return ParseDoor32(file);
    if (baseName == "door.sys")
        return ParseDoorSys(file);

    const std::string_view firstLine = file.Line(1);
    if (IsDoorSysPort(firstLine))
        return ParseDoorSys(file);
    if (ReadNumber(firstLine).form == NumberReading::Form::Number)
        return ParseDoor32(file);
    return file.FileProblem("neither DOOR32.SYS nor DOOR.SYS: line 1" + file.ShownValue(firstLine) +
                            " is neither a comm type nor a \"COMn:\" port");
}

Result<DropFile> LoadDropFile(const std::string& path)
{
    const Result<TrustedText> read = ReadTrustedFile(path, DropFileSizeLimit);
    if (!read)
        return read.Failure();
    // A file the run's own user did not write may be any file at all: its
    // bytes stay out of the problem, which still names the field and line.
    const ValuesInProblems values = read->ownedByRunUser ? ValuesInProblems::Quoted : ValuesInProblems::Withheld;
    return ParseDropFile(path, read->text, values);
}

} // namespace colourpager
