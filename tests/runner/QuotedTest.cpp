// Names and values as messages quote them: every C0 and C1 control byte
// escaped, raw or in UTF-8, and every other well-formed UTF-8 character as
// it is, so a message stays one line and a terminal reads nothing in it as
// a command.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "runner/text/Quoted.h"

namespace {

using colourpager::Quoted;

// One input and the exact text expected for it, the surrounding quotes included.
struct QuotedCase {
    const char* name;
    std::string text;
    // Written as a C++ literal, so each expected backslash is doubled: "\\x1b" here stands for
    // four characters in the message, a backslash, x, 1 and b.
    std::string quoted;
};

// googletest finds this by argument-dependent lookup and names the case in a failure, instead of
// dumping the struct's bytes.
void PrintTo(const QuotedCase& value, std::ostream* out)
{
    *out << value.name;
}

class QuotedText : public testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedText, EscapesEveryControlByte)
{
    EXPECT_EQ(Quoted(GetParam().text), GetParam().quoted);
}

// Whatever the bytes, no control byte is left raw in what is quoted.
TEST(QuotedText, LeavesNoRawControlByte)
{
    // Ends up 512 bytes long: the 256 single bytes, then 128 two-byte characters. The pairs are
    // needed because in the ascending run 0xC2 is followed by 0xC3, so no well-formed character
    // occurs there.
    std::string everyByte;
    // An int, since an unsigned char would wrap from 255 to 0 and never end the loop.
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    for (int lead = 0xC2; lead <= 0xC3; ++lead)
        for (int next = 0x80; next <= 0xBF; ++next)
            everyByte += std::string{static_cast<char>(lead), static_cast<char>(next)};
    const std::string quoted = Quoted(everyByte);
    for (size_t at = 0; at < quoted.size(); ++at) {
        // Where char is signed, 0x80 would be negative and wrongly count as below 0x20.
        const auto byte = static_cast<unsigned char>(quoted[at]);
        SCOPED_TRACE("at " + std::to_string(at));
        EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "a raw C0 control";
        // The second byte has no lower bound here, so input added above must not leave 0xC2 raw
        // before plain ASCII.
        EXPECT_FALSE(byte == 0xC2 && at + 1 < quoted.size() && static_cast<unsigned char>(quoted[at + 1]) <= 0x9F)
            << "a C1 control in UTF-8";
        // A byte from 0x80 to 0x9F may stand raw as the second half of a character: 0xC3 0x89 is a
        // letter. After 0xC2 the check above has already refused it. Longer characters would need
        // more lead bytes here.
        const bool continuation = at > 0 && static_cast<unsigned char>(quoted[at - 1]) >= 0xC2 &&
                                  static_cast<unsigned char>(quoted[at - 1]) <= 0xC3;
        EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F && !continuation) << "a raw C1 control";
    }
}

// Some literals are split because a hex escape takes every hex digit after it: "\x80a" would be
// one escape. The text with a NUL gives its length, 6, or it would end at the NUL. In malformed
// sequences each byte is judged alone: of 0xED 0xA0 0x80 only the last is escaped.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedText,
    testing::Values(QuotedCase{"Empty", "", "\"\""}, QuotedCase{"Plain", "news.txt", "\"news.txt\""},
                    QuotedCase{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                    QuotedCase{"NamedControls", "a\nb\rc\td", "\"a\\nb\\rc\\td\""},
                    QuotedCase{"OtherC0ControlsAndDelete", std::string("\x1b[2J\0\x7f", 6), "\"\\x1b[2J\\x00\\x7f\""},
                    QuotedCase{"RawC1Controls",
                               "\x80"
                               "a\x9b"
                               "2J\x9f",
                               "\"\\x80a\\x9b2J\\x9f\""},
                    QuotedCase{"C1ControlsInUtf8",
                               "\xc2\x80"
                               "a\xc2\x9b"
                               "2J\xc2\x9f",
                               "\"\\xc2\\x80a\\xc2\\x9b2J\\xc2\\x9f\""},
                    QuotedCase{"Utf8PastTheC1Controls", "\xc2\xa0\xc2\xa9\xc3\xa9", "\"\xc2\xa0\xc2\xa9\xc3\xa9\""},
                    // Continuation bytes of 0x80 to 0x9F inside well-formed characters.
                    QuotedCase{"Utf8WithLowContinuationBytes", "\xe2\x82\xac \xe2\x94\x80 \xc5\x91 \xf0\x9f\x98\x80",
                               "\"\xe2\x82\xac \xe2\x94\x80 \xc5\x91 \xf0\x9f\x98\x80\""},
                    QuotedCase{"StrayHighBytesThatAreNoControls", "caf\xe9 \xff", "\"caf\xe9 \xff\""},
                    QuotedCase{"CharacterCutOffAtTheEnd", "a\xe2\x82", "\"a\xe2\\x82\""},
                    QuotedCase{"OverlongC1ControlIsNoCharacter", "\xc1\x9b", "\"\xc1\\x9b\""},
                    QuotedCase{"SurrogateIsNoCharacter", "\xed\xa0\x80", "\"\xed\xa0\\x80\""},
                    QuotedCase{"CharacterCutByAControl", "\xe2\x82\x1b", "\"\xe2\\x82\\x1b\""}),
    [](const testing::TestParamInfo<QuotedCase>& param) { return std::string{param.param.name}; });

} // namespace
