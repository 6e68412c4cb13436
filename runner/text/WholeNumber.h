// A whole number written in decimal, as every reader of the host takes one:
// the command line's numbers, the port of --connect, the drop file's fields,
// and the configuration's colours and SPEED set beside what the module makes
// of them. Only the range and what may stand around the digits differ.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runner/text/Result.h"

namespace colourpager {

// The numbers a reader takes, both ends included.
struct NumberRange {
    int64_t lowest = 0;
    int64_t highest = 0;

    constexpr bool Holds(int64_t number) const { return number >= lowest && number <= highest; }

    // As a problem names it: "from 0 to 32767".
    std::string InWords() const;
};

// What may stand around the decimal digits. Nothing else ever may: no hex,
// no octal, no fraction, no text after the number.
enum class NumberSyntax {
    Digits,         // the digits alone: "-1" for a count is refused, not read round
    Signed,         // a + or - before them
    SignedInBlanks, // that, within spaces and tabs, as a reader of the text sees it
};

struct NumberReading {
    enum class Form {
        Number,     // value holds it
        Empty,      // no text, or only blanks where blanks may be
        NotANumber, // anything else but a number out of range
        OutOfRange, // a number outside the range, however long
    };

    Form form = Form::Empty;
    int64_t value = 0;
};

NumberReading ReadWholeNumber(std::string_view text, NumberRange range, NumberSyntax syntax);

// The number, or the problem as a reader that takes nothing but such a
// number words it: `"40000" is not a whole number from 0 to 32767`.
Result<int64_t> WholeNumber(std::string_view text, NumberRange range, NumberSyntax syntax = NumberSyntax::Digits);

} // namespace colourpager
