// SPEED as the module reads it: a warning, naming the speed the prompts take,
// for every SPEED the module does not read as the number written, and none
// for a number it does.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "runner/cli/SpeedArgument.h"

namespace {

using colourpager::SpeedReadAsWritten;

// The name serves as the test's suffix, so within a suite it must be unique and hold just letters,
// digits and underscores.
struct WarnedCase {
    const char* name;
    std::string speed;
    // The whole expected line, compared for equality: SPEED in quotes, one of the two endings
    // below, then the speed the prompts take.
    std::string problem;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WarnedCase; without it a failing case would be printed as raw bytes.
void PrintTo(const WarnedCase& value, std::ostream* out)
{
    *out << value.name;
}

class WarnedSpeed : public testing::TestWithParam<WarnedCase> {};

TEST_P(WarnedSpeed, NamesWhatThePromptsTake)
{
    const auto read = SpeedReadAsWritten(GetParam().speed);
    // ASSERT rather than EXPECT, since the next line reads a Failure() that is there only when the
    // speed was refused.
    ASSERT_FALSE(read);
    EXPECT_EQ(read.Failure().line, GetParam().problem);
}

// Begins with the quote that closes SPEED, and ends where each case appends its number. Being a
// std::string, it lets the literals in the cases be joined with +.
const std::string NotANumber = "\" is not a number: the prompts take ";
// For these the number taken is what the low 16 bits hold as a signed value: 70000 - 65536 = 4464,
// and -40000 + 65536 = 25536. 65536 leaves 0, which the prompts take as 5.
const std::string Beyond16Bits = "\" is not a number from -32768 to 32767: the prompts take ";

// Text with no leading number counts as 0 and so expects 5; "0x10" is such a text, its reading
// ending at the x. The escape case expects a backslash and x1b spelled out, not the raw byte.
INSTANTIATE_TEST_SUITE_P(Cases, WarnedSpeed,
                         testing::Values(
                             // A second file named where SPEED goes.
                             WarnedCase{"FileName", "more.txt", "SPEED \"more.txt" + NotANumber + "5"},
                             WarnedCase{"Empty", "", "SPEED \"" + NotANumber + "5"},
                             WarnedCase{"Blanks", "  ", "SPEED \"  " + NotANumber + "5"},
                             WarnedCase{"SignAlone", "+", "SPEED \"+" + NotANumber + "5"},
                             WarnedCase{"Hexadecimal", "0x10", "SPEED \"0x10" + NotANumber + "5"},
                             // The module reads the number a text starts with.
                             WarnedCase{"NumberAndAWord", "7x", "SPEED \"7x" + NotANumber + "7"},
                             WarnedCase{"Fraction", "2.5", "SPEED \"2.5" + NotANumber + "2"},
                             WarnedCase{"NegativeAndAWord", "-3fast", "SPEED \"-3fast" + NotANumber + "-3"},
                             WarnedCase{"BlankInside", "1 0", "SPEED \"1 0" + NotANumber + "1"},
                             WarnedCase{"ControlBytesEscaped", "\x1b[2J", "SPEED \"\\x1b[2J" + NotANumber + "5"},
                             // Beyond 16 bits the module's reading wraps round.
                             WarnedCase{"Beyond16Bits", "70000", "SPEED \"70000" + Beyond16Bits + "4464"},
                             WarnedCase{"WrapsToZero", "65536", "SPEED \"65536" + Beyond16Bits + "5"},
                             WarnedCase{"NegativeBeyond16Bits", "-40000", "SPEED \"-40000" + Beyond16Bits + "25536"},
                             WarnedCase{"JustPastTheLargest", "32768", "SPEED \"32768" + Beyond16Bits + "-32768"},
                             WarnedCase{"Beyond64Bits", "99999999999999999999999",
                                        "SPEED \"99999999999999999999999" + Beyond16Bits + "-1"}),
                         [](const testing::TestParamInfo<WarnedCase>& param) { return std::string{param.param.name}; });

struct AcceptedCase {
    const char* name;
    std::string speed;
};

void PrintTo(const AcceptedCase& value, std::ostream* out)
{
    *out << value.name;
}

// A fixture of its own, because TestWithParam ties a suite to one parameter type.
class AcceptedSpeed : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedSpeed, IsReadAsWritten)
{
    const auto read = SpeedReadAsWritten(GetParam().speed);
    // The message after << is evaluated only when the check fails, so Failure() is not touched for
    // an accepted speed.
    EXPECT_TRUE(read) << read.Failure().line;
}

// 0 stands for 5; negative numbers and those past the useful range 1 to 327
// are read as written, however fast they draw.
INSTANTIATE_TEST_SUITE_P(Cases, AcceptedSpeed,
                         testing::Values(AcceptedCase{"Usual", "5"}, AcceptedCase{"Zero", "0"},
                                         AcceptedCase{"NegativeZero", "-0"}, AcceptedCase{"Negative", "-2"},
                                         AcceptedCase{"PlusSign", "+3"}, AcceptedCase{"LeadingZeros", "007"},
                                         AcceptedCase{"LargestUseful", "327"}, AcceptedCase{"PastTheUseful", "328"},
                                         AcceptedCase{"Largest", "32767"}, AcceptedCase{"Smallest", "-32768"},
                                         AcceptedCase{"BlanksAround", " 5\t"}),
                         [](const testing::TestParamInfo<AcceptedCase>& param) {
                             return std::string{param.param.name};
                         });

} // namespace
