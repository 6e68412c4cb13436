/*
 * Turns the text of a drop file into checked fields for the format parsers. A FieldReader splits
 * the text into lines and trims them once; a parser then calls Begin, which refuses a file with
 * too few lines, and after that asks for fields by line number. TimeLeftField and
 * ScreenLengthField both read through NumberField and add their own limits. A failure comes back
 * as a Problem naming the file, and the line where one is to blame; the ValuesInProblems given at
 * construction decides whether it also shows the value.
 */
#include "runner/door/DropFileFields.h"

#include <algorithm>
#include <limits>

#include "runner/text/Quoted.h"
#include "runner/text/TextLines.h"
#include "runner/text/Utf8Cut.h"
#include "runner/text/WholeNumber.h"

namespace colourpager {

namespace {

constexpr NumberRange ScreenLengths{0, 32767};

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
    // A line of blanks alone becomes empty, so it counts as a field not given. Otherwise " 25\r"
    // has first 1 and last 2, which leaves "25".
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
    // The cut comes before the escaping, so no escape sequence is split; the text shown may
    // therefore be longer than the limit.
    return '"' + Escaped(Utf8Prefix(value, LongestQuotedValue)) + "...\"";
}

std::string LineCountText(int count)
{
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

std::string_view LastComponent(std::string_view fileName)
{
    const size_t slash = fileName.rfind('/');
    return slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
}

// The value without a fraction of decimal digits after a point ("2985.00"),
// where one may stand; as it is otherwise.
std::string_view WithoutFraction(std::string_view value, Fraction fraction)
{
    const size_t point = value.find('.');
    // A point at either end (".5", "12.") leaves the value whole, for the number reader to judge.
    // In "2985.00" the point is at 4, so "2985" is returned.
    if (fraction == Fraction::None || point == std::string_view::npos || point == 0 || point + 1 == value.size())
        return value;
    const std::string_view digits = value.substr(point + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return value;
    return value.substr(0, point);
}

} // namespace

Problem WholeFileProblem(std::string_view fileName, const std::string& what)
{
    return {Quoted(fileName) + ": " + what};
}

FieldReader::FieldReader(std::string_view fileName, std::string_view text, ValuesInProblems values)
    : fileName_(fileName),
      lowerCaseName_(LowerCase(LastComponent(fileName))),
      lines_(LinesOf(text)),
      values_(values)
{
    for (std::string_view& line : lines_)
        line = WithoutBlanks(line);
}

std::optional<std::string> FieldReader::TextField(int number) const
{
    if (number > LineCount() || Line(number).empty())
        return std::nullopt;
    return std::string{Line(number)};
}

std::string FieldReader::ShownValue(std::string_view value) const
{
    // The space belongs to the value, so a withheld one leaves no gap in the sentence built around
    // it.
    return values_ == ValuesInProblems::Quoted ? " " + QuotedValue(value) : std::string{};
}

std::string FieldReader::ShownNumber(int value) const
{
    return values_ == ValuesInProblems::Quoted ? " " + std::to_string(value) : std::string{};
}

Problem FieldReader::FileProblem(const std::string& what) const
{
    return WholeFileProblem(fileName_, what);
}

Problem FieldReader::LineProblem(int lineNumber, const std::string& what) const
{
    return {Quoted(fileName_) + ":" + std::to_string(lineNumber) + ": " + what};
}

Result<DropFile> FieldReader::Begin(DropFile::Kind kind, FormatLines lines) const
{
    // Extra lines pass whether or not atLeast is set; it changes only the wording. The number
    // fields are read without a count check of their own, so a format's count must reach the last
    // of them.
    if (LineCount() < lines.count)
        return FileProblem(LineCountText(LineCount()) + ", but " + std::string{FormatName(kind)} + " has " +
                           (lines.atLeast ? "at least " : "") + std::to_string(lines.count));
    DropFile dropFile;
    dropFile.kind = kind;
    return dropFile;
}

Result<std::optional<int>> FieldReader::NumberField(int lineNumber, const char* field, IfEmpty ifEmpty,
                                                    Fraction fraction) const
{
    constexpr NumberRange Ints{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    const std::string_view value = Line(lineNumber);
    // Only the parsed copy loses its fraction; the problems below show the value as written.
    const NumberReading reading = ReadWholeNumber(WithoutFraction(value, fraction), Ints, NumberSyntax::Signed);
    switch (reading.form) {
    case NumberReading::Form::Number:
        // The range given to the reader is that of int, so the cast loses nothing.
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

Result<std::optional<std::chrono::seconds>> FieldReader::TimeLeftField(int lineNumber, const char* field, TimeUnit unit,
                                                                       Fraction fraction) const
{
    const auto number = NumberField(lineNumber, field, IfEmpty::NotGiven, fraction);
    if (!number)
        return number.Failure();
    if (!*number)
        return std::optional<std::chrono::seconds>{};
    // A negative count becomes 0, a session that is over, unlike an empty field, which sets no
    // limit. The count is 64 bits wide before the multiplication, since 2147483647 minutes are
    // 128849018820 seconds, too many for an int.
    const int64_t count = std::max(**number, 0);
    return std::chrono::seconds{unit == TimeUnit::Minutes ? count * 60 : count};
}

Result<std::optional<int>> FieldReader::ScreenLengthField(int lineNumber, const char* field) const
{
    const auto length = NumberField(lineNumber, field, IfEmpty::NotGiven);
    if (!length)
        return length.Failure();
    if (*length && !ScreenLengths.Holds(**length))
        return LineProblem(lineNumber, field + ShownNumber(**length) + " is out of range (" +
                                           std::to_string(ScreenLengths.lowest) + " to " +
                                           std::to_string(ScreenLengths.highest) + ")");
    // 0 is within the range but means no length: 25 gives 25, 0 gives none, and -1 or 40000 has
    // already failed above.
    if (*length && **length > 0)
        return *length;
    return std::optional<int>{};
}

} // namespace colourpager
