/*
 * Reads decimal text in a fixed order: blanks go first, then one sign, then the digits are checked
 * and read as unsigned, and the range is checked last. ReadWholeNumber tells the kinds of refusal
 * apart. WholeNumber turns every refusal into one problem, quoting the text as given, blanks
 * included.
 */
#include "runner/text/WholeNumber.h"

#include <charconv>
#include <limits>

#include "runner/text/Quoted.h"

namespace colourpager {

namespace {

std::string_view WithoutBlanks(std::string_view text)
{
    constexpr std::string_view Blanks = " \t";
    const size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

} // namespace

std::string NumberRange::InWords() const
{
    return "from " + std::to_string(lowest) + " to " + std::to_string(highest);
}

NumberReading ReadWholeNumber(std::string_view text, NumberRange range, NumberSyntax syntax)
{
    using Form = NumberReading::Form;
    if (syntax == NumberSyntax::SignedInBlanks)
        text = WithoutBlanks(text);
    if (text.empty())
        return {Form::Empty, 0};
    const bool signAllowed = syntax != NumberSyntax::Digits;
    const bool negative = signAllowed && text.front() == '-';
    // Where no sign may stand it stays on the text, so "-1" fails the digit check as NotANumber.
    if (signAllowed && (negative || text.front() == '+'))
        text.remove_prefix(1);
    // At most one sign has gone: "+-5" and a lone "-" stop here.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return {Form::NotANumber, 0};
    uint64_t magnitude = 0;
    // Only digits are left, so the one possible failure is a number beyond 64 bits.
    if (std::from_chars(text.data(), text.data() + text.size(), magnitude).ec != std::errc{})
        return {Form::OutOfRange, 0};
    constexpr auto Largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // The negative side reaches one further: 9223372036854775808 passes only behind a minus.
    if (magnitude > Largest + (negative ? 1 : 0))
        return {Form::OutOfRange, 0};
    // The smallest int64_t has no positive counterpart: negated as unsigned.
    const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    if (!range.Holds(value))
        return {Form::OutOfRange, 0};
    return {Form::Number, value};
}

Result<int64_t> WholeNumber(std::string_view text, NumberRange range, NumberSyntax syntax)
{
    const NumberReading reading = ReadWholeNumber(text, range, syntax);
    if (reading.form == NumberReading::Form::Number)
        return reading.value;
    return Problem{Quoted(text) + " is not a whole number " + range.InWords()};
}

} // namespace colourpager
