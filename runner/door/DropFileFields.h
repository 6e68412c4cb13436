// The lines of one drop file, read field by field, as every format's reader
// reads them: a field is one line, without its line end (LF, CR LF, CR CR
// LF) and the blanks around it, numbered from 1. A problem names the file
// and the line, and the value too where values may be shown.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/door/DropFile.h"
#include "runner/text/Result.h"

namespace colourpager {

// What an empty field means: a problem, or a value not given.
enum class IfEmpty { Problem, NotGiven };

// The unit a time left is written in.
enum class TimeUnit { Seconds, Minutes };

// The lines a format has: so many, or at least so many where it has a
// longer form too, as its problem says. Lines past them are never read.
struct FormatLines {
    int count;
    bool atLeast = false;
};

// Whether a number may have a fraction (digits after a point), which is
// dropped: WWIV writes CHAIN.TXT's seconds left as "2985.00".
enum class Fraction { None, Dropped };

class FieldReader {
public:
    FieldReader(std::string_view fileName, std::string_view text, ValuesInProblems values);

    int LineCount() const { return static_cast<int>(lines_.size()); }

    // The last component of the file's name, in lower case.
    const std::string& LowerCaseName() const { return lowerCaseName_; }

    // The line's text; the line must be there.
    std::string_view Line(int number) const { return lines_[static_cast<size_t>(number - 1)]; }

    // The line's text for the sysop's log; none when it is empty or missing.
    std::optional<std::string> TextField(int number) const;

    // The value as a problem names it: quoted, with a blank in front, or
    // nothing where values are withheld.
    std::string ShownValue(std::string_view value) const;
    std::string ShownNumber(int value) const;

    Problem FileProblem(const std::string& what) const;
    Problem LineProblem(int lineNumber, const std::string& what) const;

    // Where every format's reader starts: a drop file of its kind with
    // nothing read into it yet, once the file has the lines the format
    // has; else the problem, `"chain.txt": 12 lines, but CHAIN.TXT has at
    // least 30`. Every field the format reads may then be read.
    Result<DropFile> Begin(DropFile::Kind kind, FormatLines lines) const;

    // The number on the line, which an int holds and a sign may lead; none
    // for an empty line that may be empty.
    Result<std::optional<int>> NumberField(int lineNumber, const char* field, IfEmpty ifEmpty,
                                           Fraction fraction = Fraction::None) const;

    // A time left: an empty field gives none (no limit), a number below 0
    // gives 0.
    Result<std::optional<std::chrono::seconds>> TimeLeftField(int lineNumber, const char* field, TimeUnit unit,
                                                              Fraction fraction = Fraction::None) const;

    // The caller's screen length, 0 to 32767: 0 and an empty field give none.
    Result<std::optional<int>> ScreenLengthField(int lineNumber, const char* field) const;

private:
    std::string_view fileName_;
    std::string lowerCaseName_;
    std::vector<std::string_view> lines_;
    ValuesInProblems values_;
};

// A problem of the file as a whole: `"door32.sys": the file is empty`.
Problem WholeFileProblem(std::string_view fileName, const std::string& what);

} // namespace colourpager
