// UTF-8 text files: telling them from code page 437 files by their head, and
// turning them into code page 437 in chunks as the file is read; and text
// cut to a length between two characters.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "runner/text/Utf8Cut.h"
#include "runner/text/Utf8Text.h"

namespace {

using colourpager::IsUtf8Text;
using colourpager::Utf8DetectionWindow;
using colourpager::Utf8Prefix;
using colourpager::Utf8ToCp437Decoder;

// A head that fills the whole window: an é first, ASCII after, and the
// given bytes last.
std::string FullWindowEndingIn(const std::string& last)
{
    // The é gives the head one complete character, so the cut one at the end is not the only sign
    // of UTF-8.
    std::string head = "\xc3\xa9";
    // Brings the head to exactly the window's size: with two bytes in last, the filling is
    // Utf8DetectionWindow - 4 long. The subtraction is unsigned, so last may be at most two bytes
    // shorter than the window.
    head.append(Utf8DetectionWindow - head.size() - last.size(), 'x');
    return head + last;
}

struct DetectionCase {
    const char* name;
    std::string head;
    bool utf8;
};

// GoogleTest finds this by the type's namespace and prints the name in place of the raw bytes of
// the struct.
void PrintTo(const DetectionCase& value, std::ostream* out)
{
    *out << value.name;
}

class Detection : public testing::TestWithParam<DetectionCase> {};

TEST_P(Detection, TellsUtf8FromCp437)
{
    EXPECT_EQ(IsUtf8Text(GetParam().head), GetParam().utf8);
}

// UTF-8 takes at least one complete character beyond ASCII, or a byte order mark, and nothing
// malformed: AsciiOnly is false as it has none, and ValidThenOneCp437Byte is false for its single
// \x82. A cut character is forgiven at the end of a full window if some ending could complete it.
// \xe2\x94 could be completed, while \xed\xa0 can only lead to a surrogate, whatever byte follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Detection,
    testing::Values(DetectionCase{"Empty", "", false},
                    DetectionCase{"AsciiOnly", "Welcome!\r\n\x1b[1;33mNews\r\n", false},
                    DetectionCase{"Cp437HighBytes", "caf\x82 \xc4\xc4\xc4 \xb3", false},
                    // Two code page 437 bytes that spell é in UTF-8: the file is taken as
                    // UTF-8, the guess any detection has to make.
                    DetectionCase{"Cp437BytesThatAreValidUtf8", "\xc3\xa9", true},
                    DetectionCase{"Utf8WithinCp437", "caf\xc3\xa9 \xe2\x94\x80\xe2\x94\x82", true},
                    DetectionCase{"Utf8OutsideCp437", "5 \xe2\x82\xac and \xf0\x9f\x98\x80", true},
                    DetectionCase{"ByteOrderMarkOnAscii", "\xef\xbb\xbfplain", true},
                    DetectionCase{"ValidThenOneCp437Byte", "caf\xc3\xa9 caf\x82", false},
                    DetectionCase{"StrayContinuationByte", "a\x80z", false},
                    DetectionCase{"CharacterCutAtTheWindowEnd", FullWindowEndingIn("\xe2\x94"), true},
                    DetectionCase{"FourByteCharacterCutAtTheWindowEnd", FullWindowEndingIn("\xf0\x9f\x98"), true},
                    // A cut character still has to be the start of a well-formed one.
                    DetectionCase{"SurrogateCutAtTheWindowEnd", FullWindowEndingIn("\xed\xa0"), false},
                    DetectionCase{"OnlyACutCharacter", "plain \xe2\x94", false},
                    DetectionCase{"OverlongTwoByteSlash", "caf\xc3\xa9 \xc0\xaf", false},
                    DetectionCase{"OverlongThreeByteSlash", "caf\xc3\xa9 \xe0\x80\xaf", false},
                    DetectionCase{"OverlongFourByte", "caf\xc3\xa9 \xf0\x8f\xbf\xbf", false},
                    DetectionCase{"Surrogate", "caf\xc3\xa9 \xed\xa0\x80", false},
                    DetectionCase{"AboveTheLastCodePoint", "caf\xc3\xa9 \xf4\x90\x80\x80", false},
                    DetectionCase{"LeadByteBeyondTheLastCodePoint", "caf\xc3\xa9 \xf5\x80\x80\x80", false}),
    [](const testing::TestParamInfo<DetectionCase>& param) { return std::string{param.param.name}; });

struct ConversionCase {
    const char* name;
    // Where the cuts fall matters only to InTheGivenChunks; the other two tests join the chunks
    // first.
    std::vector<std::string> chunks; // as the file's reader hands them over
    std::string cp437;
};

void PrintTo(const ConversionCase& value, std::ostream* out)
{
    *out << value.name;
}

std::string Decoded(const std::vector<std::string>& chunks)
{
    // One decoder serves all the chunks, since it carries the bytes of an unfinished character,
    // and whether the text has begun, from one call to the next.
    Utf8ToCp437Decoder decoder;
    std::string out;
    for (const std::string& chunk : chunks)
        decoder.Decode(chunk, out);
    // Lets out the bytes still held for a character that never got its end. TruncatedAtTheEnd
    // would give "ok" without this, not "ok\xe2\x94".
    decoder.Finish(out);
    return out;
}

std::string Joined(const std::vector<std::string>& chunks)
{
    std::string all;
    for (const std::string& chunk : chunks)
        all += chunk;
    return all;
}

// However the file is cut into chunks, the result is the same.
std::vector<std::string> OneBytePerChunk(const std::vector<std::string>& chunks)
{
    // The chunks "caf\xc3" and "\xa9!" become six of one byte each, so every character longer than
    // a byte is split at each place it can be.
    std::vector<std::string> bytes;
    for (const char byte : Joined(chunks))
        bytes.emplace_back(1, byte);
    return bytes;
}

// Three tests share this fixture, so each row of the table runs three times, with its chunks as
// given, joined, and byte by byte, and must give the same result.
class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, InTheGivenChunks)
{
    EXPECT_EQ(Decoded(GetParam().chunks), GetParam().cp437);
}

TEST_P(Conversion, InOneChunk)
{
    EXPECT_EQ(Decoded({Joined(GetParam().chunks)}), GetParam().cp437);
}

TEST_P(Conversion, ByteByByte)
{
    EXPECT_EQ(Decoded(OneBytePerChunk(GetParam().chunks)), GetParam().cp437);
}

// Malformed bytes come out as they are, and decoding starts afresh at the byte that broke the
// sequence: in \xe2\xc3\xa9 the \xc3 cannot continue \xe2, so \xe2 passes unchanged and \xc3\xa9
// becomes \x82. A byte order mark is dropped only as the very first thing; after "A" or \xff it is
// a character without a form and gives '?'. In BrokenCharacterThenAscii the expected literal is in
// two pieces because the hex escape would otherwise take the A as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conversion,
    testing::Values(ConversionCase{"AsciiAsItself", {"Hi!\r\n\t\x1b[0m\x01"}, "Hi!\r\n\t\x1b[0m\x01"},
                    ConversionCase{"EAcute", {"caf\xc3\xa9"}, "caf\x82"},
                    ConversionCase{"BoxDrawing", {"\xe2\x94\x80\xe2\x94\x82\xe2\x95\x94"}, "\xc4\xb3\xc9"},
                    ConversionCase{"NoBreakSpace", {"\xc2\xa0"}, "\xff"},
                    ConversionCase{"SmileyGlyph", {"\xe2\x98\xba"}, "\x01"},
                    ConversionCase{"HouseGlyph", {"\xe2\x8c\x82"}, "\x7f"},
                    // A character with no form is transliterated; '?' only where nothing fits.
                    ConversionCase{"EuroHasNoForm", {"5\xe2\x82\xac"}, "5EUR"},
                    ConversionCase{"FourByteCharacterHasNoForm", {"\xf0\x9f\x98\x80!"}, "?!"},
                    ConversionCase{"DashesAndQuotesHaveNoForm", {"\xe2\x80\x94\xe2\x80\x9cHi\xe2\x80\x9d"}, "--\"Hi\""},
                    ConversionCase{"SplitEuroHasNoForm", {"5\xe2", "\x82", "\xac"}, "5EUR"},
                    // Their glyphs belong to BEL and ESC, which would beep or start a sequence.
                    ConversionCase{"BulletHasNoForm", {"\xe2\x80\xa2 item"}, "o item"},
                    ConversionCase{"LeftArrowHasNoForm", {"\xe2\x86\x90"}, "<-"},
                    ConversionCase{"ByteOrderMarkDropped", {"\xef\xbb\xbfHi"}, "Hi"},
                    ConversionCase{"ByteOrderMarkSplitAndDropped", {"\xef", "\xbb", "\xbfHi"}, "Hi"},
                    ConversionCase{"LaterByteOrderMarkHasNoForm", {"A\xef\xbb\xbf"}, "A?"},
                    ConversionCase{"CharacterSplitAcrossChunks", {"caf\xc3", "\xa9!"}, "caf\x82!"},
                    ConversionCase{"FourByteCharacterSplitThreeWays", {"\xf0\x9f", "\x98", "\x80"}, "?"},
                    ConversionCase{"InvalidBytesUnchanged", {"caf\x82 \xff\xfe ok"}, "caf\x82 \xff\xfe ok"},
                    ConversionCase{"BrokenCharacterThenAscii",
                                   {"\xe2\x94", "A"},
                                   "\xe2\x94"
                                   "A"},
                    ConversionCase{"BrokenCharacterThenACharacter", {"\xe2\xc3\xa9"}, "\xe2\x82"},
                    ConversionCase{"OverlongUnchanged", {"\xc0\xaf\xe0\x80\xaf"}, "\xc0\xaf\xe0\x80\xaf"},
                    ConversionCase{"SurrogateUnchanged", {"\xed\xa0\x80"}, "\xed\xa0\x80"},
                    ConversionCase{"InvalidFirstByteKeepsALaterMark", {"\xff\xef\xbb\xbf"}, "\xff?"},
                    ConversionCase{"TruncatedAtTheEnd", {"ok\xe2", "\x94"}, "ok\xe2\x94"}),
    [](const testing::TestParamInfo<ConversionCase>& param) { return std::string{param.param.name}; });

// A plain TEST is registered as Conversion, the table's tests as Cases/Conversion, so the two can
// share the name.
TEST(Conversion, HoldsASplitCharacterUntilItsLastByte)
{
    Utf8ToCp437Decoder decoder;
    std::string out;
    decoder.Decode("caf\xc3", out);
    // The \xc3 is held back: it could still start a character or turn out to be a stray byte, and
    // the two give different output.
    EXPECT_EQ(out, "caf");
    decoder.Decode("\xa9", out);
    // Decode appends to what out already has, so the finished character lands after "caf".
    EXPECT_EQ(out, "caf\x82");
    decoder.Finish(out);
    // With nothing held, Finish adds nothing.
    EXPECT_EQ(out, "caf\x82");
}

// Where a text is cut to a limit: at the limit, or before the character
// the limit falls inside, whatever its length; never after a character's
// first bytes.
struct CutCase {
    const char* name;
    std::string text;
    size_t limit;
    std::string kept;
};

void PrintTo(const CutCase& value, std::ostream* out)
{
    *out << value.name;
}

class Cut : public testing::TestWithParam<CutCase> {};

TEST_P(Cut, EndsBetweenCharacters)
{
    EXPECT_EQ(Utf8Prefix(GetParam().text, GetParam().limit), GetParam().kept);
}

const std::string Two = "\xc3\xa9";          // é
const std::string Three = "\xe2\x94\x80";    // ─, U+2500
const std::string Four = "\xf0\x9f\x98\x80"; // U+1F600
const std::string Stray = "\x80\x80\x80\x80\x80";

INSTANTIATE_TEST_SUITE_P(Cases, Cut,
                         testing::Values(CutCase{"AsciiAtTheLimit", "abcdef", 3, "abc"},
                                         CutCase{"FitsWhole", "abc", 3, "abc"},
                                         CutCase{"ShorterThanTheLimit", "a" + Two, 10, "a" + Two},
                                         CutCase{"LimitZero", "abc", 0, ""},
                                         CutCase{"LimitZeroBeforeACharacter", Two, 0, ""},
                                         CutCase{"TwoBytesEndAtTheLimit", "a" + Two + "b", 3, "a" + Two},
                                         CutCase{"InsideTwoBytes", "a" + Two + "b", 2, "a"},
                                         CutCase{"LeadByteFirstCutOff", "a" + Two + "b", 1, "a"},
                                         CutCase{"ThreeBytesEndAtTheLimit", "a" + Three + "b", 4, "a" + Three},
                                         CutCase{"AfterTheFirstOfThree", "a" + Three + "b", 2, "a"},
                                         CutCase{"AfterTheSecondOfThree", "a" + Three + "b", 3, "a"},
                                         CutCase{"FourBytesEndAtTheLimit", "a" + Four + "b", 5, "a" + Four},
                                         CutCase{"AfterTheFirstOfFour", "a" + Four + "b", 2, "a"},
                                         CutCase{"AfterTheThirdOfFour", "a" + Four + "b", 4, "a"},
                                         CutCase{"InsideTheFirstCharacter", Three + "x", 2, ""},
                                         // Not UTF-8: a run of continuation bytes goes with the
                                         // byte before it, as a character's tail goes with its lead.
                                         CutCase{"StrayContinuationBytes", "ab" + Stray + "c", 5, "a"},
                                         CutCase{"StrayContinuationBytesFirst", Stray + "c", 3, ""}),
                         [](const testing::TestParamInfo<CutCase>& param) { return std::string{param.param.name}; });

} // namespace
