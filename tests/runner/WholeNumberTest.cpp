// The host's one reader of whole numbers: what each syntax lets stand around
// the digits, the range, and the problem's wording.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "runner/text/WholeNumber.h"

namespace {

using colourpager::NumberRange;
using colourpager::NumberReading;
using colourpager::NumberSyntax;
using colourpager::ReadWholeNumber;
using colourpager::WholeNumber;
using Form = NumberReading::Form;

// The text "4294967295" must read as a number and "4294967296", one more, as out of range, so the
// cases lie on both sides of the upper end.
constexpr NumberRange Seconds{0, std::numeric_limits<uint32_t>::max()};
constexpr NumberRange Ints{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
// With the range as wide as the value type, no narrower bound can reject a text first.
// "9223372036854775808" is one past the end and must still come back as out of range, not wrapped
// to a negative value.
constexpr NumberRange Everything{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};

// One row of the table below. The name becomes the test's suffix, so it must be unique in the
// suite and hold nothing but letters, digits and underscores. Rows that expect no number carry 0
// as their value, which the test does not look at.
struct ReadingCase {
    const char* name;
    std::string text;
    NumberRange range;
    NumberSyntax syntax;
    Form form;
    int64_t value; // for a number
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadingCase. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const ReadingCase& value, std::ostream* out)
{
    *out << value.name;
}

class Reading : public testing::TestWithParam<ReadingCase> {};

TEST_P(Reading, GivesTheNumberOrWhatTheTextIs)
{
    const NumberReading reading = ReadWholeNumber(GetParam().text, GetParam().range, GetParam().syntax);
    EXPECT_EQ(reading.form, GetParam().form);
    // The value is compared for numbers alone. What the reader leaves there for an empty,
    // malformed or out-of-range text is not pinned down by these tests.
    if (GetParam().form == Form::Number) {
        EXPECT_EQ(reading.value, GetParam().value);
    }
}

// The rows come in groups by syntax, and the same blemish can give different results: "5 " is no
// number for Signed, while " \t-5\t " gives -5 for SignedInBlanks. Blanks alone count as Empty
// there, not as NotANumber. The smallest 64-bit value is taken from numeric_limits because
// 9223372036854775808 fits no signed 64-bit literal that could then be negated.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reading,
    testing::Values(ReadingCase{"Zero", "0", Seconds, NumberSyntax::Digits, Form::Number, 0},
                    ReadingCase{"LeadingZeros", "007", Seconds, NumberSyntax::Digits, Form::Number, 7},
                    ReadingCase{"Highest", "4294967295", Seconds, NumberSyntax::Digits, Form::Number, 4294967295},
                    ReadingCase{"PastTheHighest", "4294967296", Seconds, NumberSyntax::Digits, Form::OutOfRange, 0},
                    ReadingCase{"BelowTheLowest", "0", {1, 65535}, NumberSyntax::Digits, Form::OutOfRange, 0},
                    ReadingCase{"Empty", "", Seconds, NumberSyntax::Digits, Form::Empty, 0},
                    // A count never takes a sign: "-1" is no huge number.
                    ReadingCase{"MinusForDigits", "-1", Seconds, NumberSyntax::Digits, Form::NotANumber, 0},
                    ReadingCase{"PlusForDigits", "+5", Seconds, NumberSyntax::Digits, Form::NotANumber, 0},
                    ReadingCase{"BlankForDigits", " 5", Seconds, NumberSyntax::Digits, Form::NotANumber, 0},
                    ReadingCase{"Hexadecimal", "0x10", Seconds, NumberSyntax::Digits, Form::NotANumber, 0},
                    ReadingCase{"Fraction", "2.5", Seconds, NumberSyntax::Digits, Form::NotANumber, 0},
                    ReadingCase{"Exponent", "1e3", Seconds, NumberSyntax::Digits, Form::NotANumber, 0},
                    ReadingCase{"TextAfter", "5x", Seconds, NumberSyntax::Digits, Form::NotANumber, 0},
                    ReadingCase{"Negative", "-30", Ints, NumberSyntax::Signed, Form::Number, -30},
                    ReadingCase{"Plus", "+30", Ints, NumberSyntax::Signed, Form::Number, 30},
                    ReadingCase{"NegativeZero", "-0", Ints, NumberSyntax::Signed, Form::Number, 0},
                    ReadingCase{"SignAlone", "-", Ints, NumberSyntax::Signed, Form::NotANumber, 0},
                    ReadingCase{"TwoSigns", "+-5", Ints, NumberSyntax::Signed, Form::NotANumber, 0},
                    ReadingCase{"BlanksForSigned", "5 ", Ints, NumberSyntax::Signed, Form::NotANumber, 0},
                    ReadingCase{"SmallestInt", "-2147483648", Ints, NumberSyntax::Signed, Form::Number, -2147483648},
                    ReadingCase{"PastTheSmallestInt", "-2147483649", Ints, NumberSyntax::Signed, Form::OutOfRange, 0},
                    ReadingCase{"BlanksAround", " \t-5\t ", Ints, NumberSyntax::SignedInBlanks, Form::Number, -5},
                    ReadingCase{"BlanksAlone", " \t", Ints, NumberSyntax::SignedInBlanks, Form::Empty, 0},
                    ReadingCase{"BlankInside", "1 0", Ints, NumberSyntax::SignedInBlanks, Form::NotANumber, 0},
                    // Out of range however long, never read round.
                    ReadingCase{"PastSixtyFourBits", "99999999999999999999999", Everything, NumberSyntax::Signed,
                                Form::OutOfRange, 0},
                    ReadingCase{"SmallestOfSixtyFourBits", "-9223372036854775808", Everything, NumberSyntax::Signed,
                                Form::Number, std::numeric_limits<int64_t>::min()},
                    ReadingCase{"PastTheLargestOfSixtyFourBits", "9223372036854775808", Everything,
                                NumberSyntax::Signed, Form::OutOfRange, 0}),
    [](const testing::TestParamInfo<ReadingCase>& param) { return std::string{param.param.name}; });

// Every way a text is no number in the range is worded alike, the text
// escaped as every message escapes it.
TEST(WholeNumber, NamesTheTextAndTheRange)
{
    // Both ends of the range belong to it: 32767 is accepted with 32767 as the upper bound. The
    // calls without a third argument rely on the default syntax.
    EXPECT_EQ(*WholeNumber("32767", {0, 32767}), 32767);
    // The four texts fail in different ways: too large, no digits, empty, and a minus sign. All
    // must give the same sentence, so a caller cannot tell the reasons apart by the wording.
    for (const char* text : {"40000", "fast", "", "-1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(WholeNumber(text, {0, 32767}).Failure().line,
                  "\"" + std::string(text) + "\" is not a whole number from 0 to 32767");
    }
    // The text starts with a valid digit and goes on with an escape sequence, which must appear in
    // the message as the four visible characters \x1b and never as the raw byte. The negative
    // lower bound checks that the range is worded with its sign. Note that recording::Escape
    // writes the same byte as \e, so the two escapings are not interchangeable.
    EXPECT_EQ(WholeNumber("5\x1b[2J", {-3, 3}, NumberSyntax::Signed).Failure().line,
              "\"5\\x1b[2J\" is not a whole number from -3 to 3");
}

} // namespace
