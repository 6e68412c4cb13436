// The output rules: a line feed goes out as CR LF, every erase-display is
// followed by a cursor-home, and code page 437 bytes (the control glyphs
// included) become UTF-8 on request.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "runner/connection/TelnetConnection.h"
#include "runner/output/OutputBuffer.h"

namespace {

using colourpager::Charset;
using colourpager::OutputTranslator;
using namespace std::string_literals;

struct TranslateCase {
    const char* name;
    Charset charset;
    std::string moduleBytes;
    std::string terminalBytes;
};

// Failures name the case, not its bytes.
void PrintTo(const TranslateCase& value, std::ostream* out)
{
    *out << value.name;
}

std::string Translated(Charset charset, std::string_view bytes)
{
    OutputTranslator translator(charset);
    std::string out;
    translator.Translate(bytes, out);
    return out;
}

// The pager sends a file's bytes one call at a time: the rules must hold
// across calls just as within one.
std::string TranslatedByteByByte(Charset charset, std::string_view bytes)
{
    OutputTranslator translator(charset);
    std::string out;
    for (const char byte : bytes)
        translator.Translate(std::string_view{&byte, 1}, out);
    return out;
}

class OutputRules : public testing::TestWithParam<TranslateCase> {};

TEST_P(OutputRules, InOneCall)
{
    EXPECT_EQ(Translated(GetParam().charset, GetParam().moduleBytes), GetParam().terminalBytes);
}

TEST_P(OutputRules, ByteByByte)
{
    EXPECT_EQ(TranslatedByteByByte(GetParam().charset, GetParam().moduleBytes), GetParam().terminalBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputRules,
    testing::Values(
        TranslateCase{"LineFeedGoesOutAsCrLf", Charset::Cp437, "a\nb\n", "a\r\nb\r\n"},
        TranslateCase{"CarriageReturnAlone", Charset::Cp437, "a\rb", "a\rb"},
        TranslateCase{"EraseDisplayHomesTheCursor", Charset::Cp437, "\033[2Jtext", "\033[2J\033[Htext"},
        TranslateCase{"EveryEraseDisplay", Charset::Utf8, "\033[2J\033[2J", "\033[2J\033[H\033[2J\033[H"},
        TranslateCase{"EraseAfterAnEscape", Charset::Cp437, "\033\033[2J", "\033\033[2J\033[H"},
        TranslateCase{"OtherErasesUntouched", Charset::Cp437, "\033[2K\033[J\033[1J\033[22J",
                      "\033[2K\033[J\033[1J\033[22J"},
        TranslateCase{"ColourInsideTheSequenceBreaksIt", Charset::Cp437, "\033[\033[0;36m2J", "\033[\033[0;36m2J"},
        TranslateCase{"Cp437BytesAsTheyAre", Charset::Cp437, "\x82\xc4\xb3", "\x82\xc4\xb3"},
        TranslateCase{"Utf8LookAlikes", Charset::Utf8, "caf\x82 \xc4\xb3\xfa",
                      "caf\xc3\xa9 \xe2\x94\x80\xe2\x94\x82\xc2\xb7"},
        TranslateCase{"Utf8LeavesAsciiAndSequences", Charset::Utf8, "\033[1;37mA\n", "\033[1;37mA\r\n"},
        // Every control byte that a DOS screen draws, against the glyphs as a
        // caller sees them; the gaps are BEL, BS, TAB, LF, CR and ESC.
        TranslateCase{
            "Utf8ControlGlyphs", Charset::Utf8,
            "\x01\x02\x03\x04\x05\x06\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1c\x1d\x1e\x1f\x7f",
            "☺☻♥♦♣♠♂♀♫☼►◄↕‼¶§▬↨↑↓→∟↔▲▼⌂"},
        TranslateCase{"Utf8KeepsTheControlsATerminalActsOn", Charset::Utf8, "\0a\ab\bc\td\re\033[0m"s,
                      "\0a\ab\bc\td\re\033[0m"s},
        TranslateCase{"Utf8GlyphNextToAnEraseDisplay", Charset::Utf8, "\x10\033[2J\x11", "►\033[2J\033[H◄"},
        TranslateCase{"Cp437ControlBytesAsTheyAre", Charset::Cp437, "\x01\x1a\x7f", "\x01\x1a\x7f"}),
    [](const testing::TestParamInfo<TranslateCase>& param) { return std::string{param.param.name}; });

// A short piece sent again is translated as it was the first time only when
// the erase-display it may complete stands where it stood then.
TEST(OutputPieces, RepeatedPieceFollowsTheEraseUnderWay)
{
    OutputTranslator translator(Charset::Cp437);
    std::string out;
    for (const std::string_view piece :
         {"\033[0;37m", "\033[0;37m", "x\033[2", "J\033[0m", "J\033[0m", "x\033[2", "J\033[0m", "\033[2J", "\033[2J"})
        translator.Translate(piece, out);
    EXPECT_EQ(out, "\033[0;37m\033[0;37mx\033[2J\033[H\033[0mJ\033[0mx\033[2J\033[H\033[0m\033[2J\033[H\033[2J\033[H");
}

// On a telnet connection each byte goes out in the connection's wire form:
// a 0xFF of the data doubled wherever it stands, even one written before an
// erase-display; in UTF-8 no 0xFF is ever written, so none is doubled.
TEST(TelnetWireForm, DoublesEveryIacOfTheData)
{
    const auto translated = [](Charset charset, std::string_view bytes) {
        OutputTranslator translator(charset, &colourpager::TelnetDataWireForm);
        std::string out;
        for (const char byte : bytes)
            translator.Translate(std::string_view{&byte, 1}, out);
        return out;
    };
    EXPECT_EQ(translated(Charset::Cp437, "\xff\xff"
                                         "a\xff\n\033[2J\xff"),
              "\xff\xff\xff\xff"
              "a\xff\xff\r\n\033[2J\033[H\xff\xff");
    EXPECT_EQ(translated(Charset::Utf8, "\xff\xfe"), "\xc2\xa0\xe2\x96\xa0");
}

} // namespace
