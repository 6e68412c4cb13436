// The code page 437 table both ways, and the tests' screen helper reading it:
// glyph bytes show as glyphs, the bytes a terminal acts on still act.
#include <gtest/gtest.h>

#include "runner/text/Cp437.h"
#include "tests/support/Screen.h"

namespace {

using colourpager::Cp437ToUnicode;
using colourpager::UnicodeToCp437;

TEST(Cp437Table, EveryByteComesBackFromItsGlyph)
{
    for (unsigned value = 0; value < 256; ++value) {
        const auto byte = static_cast<uint8_t>(value);
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << value);
        EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(byte)), byte);
    }
}

TEST(Cp437Table, CharactersWithoutAFormHaveNoByte)
{
    // The bullet and the left arrow are the glyphs of BEL and ESC, which a
    // screen acts on: turning them into those bytes would beep or start a
    // sequence.
    for (const char32_t codePoint : {U'€', U'•', U'←', U'♪', char32_t{0x80}, char32_t{0xfeff}, char32_t{0x1f600}}) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(codePoint));
        EXPECT_FALSE(UnicodeToCp437(codePoint).has_value());
    }
}

TEST(Cp437Screen, GlyphBytesShowAndControlsStillAct)
{
    screen::Screen screen;
    // BS steps back over the B, TAB moves to column 9, CR LF starts row 2,
    // BEL shows nothing and ESC starts a colour sequence.
    screen.FeedCp437("\x01\x7f"
                     "B\b\x02\t\x10\r\n\a\033[1;33m\x1a\x82");
    EXPECT_EQ(screen.RowText(1), std::string("\x01\x7f\x02     \x10"));
    EXPECT_EQ(screen.RowText(2), "\x1a\x82");
    EXPECT_EQ(screen.At(2, 1).colour, 14);
    EXPECT_EQ(screen.CursorRow(), 2);
    EXPECT_EQ(screen.CursorColumn(), 3);
}

} // namespace
