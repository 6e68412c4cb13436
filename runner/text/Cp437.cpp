/*
 * Maps code page 437 bytes to the characters a DOS screen shows and back, and writes code points
 * as UTF-8. Both directions come from ScreenGlyph: the reverse table is computed from it at
 * compile time, so a change to a glyph reaches the two lookups together. No state is kept between
 * calls.
 */
#include "runner/text/Cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace colourpager {

namespace {

// Bytes 0x00 to 0x1F as a DOS screen shows them. The ones it acts on instead
// of drawing (NUL, BEL, BS, TAB, LF, CR, ESC) hold their own value.
constexpr std::array<char16_t, 32> ControlGlyphs = {
    0x0000, 0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x0007, 0x0008, 0x0009, 0x000a,
    0x2642, 0x2640, 0x000d, 0x266b, 0x263c, 0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7,
    0x25ac, 0x21a8, 0x2191, 0x2193, 0x2192, 0x001b, 0x221f, 0x2194, 0x25b2, 0x25bc,
};

constexpr uint8_t Delete = 0x7f;
constexpr char16_t DeleteGlyph = 0x2302; // ⌂

// Bytes 0x80 to 0xFF, as the standard code page 437 table shows them.
constexpr std::array<char16_t, 128> HighHalf = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee,
    0x00ec, 0x00c4, 0x00c5, 0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9, 0x00ff, 0x00d6,
    0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192, 0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa,
    0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510, 0x2514,
    0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c,
    0x2588, 0x2584, 0x258c, 0x2590, 0x2580, 0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4,
    0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229, 0x2261, 0x00b1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00f7, 0x2248, 0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0,
};

// Defined for all 256 bytes: 0x01 gives U+263A, 0x41 stays U+0041, 0x7F gives U+2302 and 0x80
// gives the first high-half entry, U+00C7. Delete must be tested before the ASCII range, which
// would otherwise return it unchanged.
constexpr char16_t ScreenGlyph(uint8_t byte)
{
    if (byte < ControlGlyphs.size())
        return ControlGlyphs[byte];
    if (byte == Delete)
        return DeleteGlyph;
    if (byte < 0x80)
        return byte;
    return HighHalf[byte - 0x80];
}

struct GlyphByte {
    char16_t glyph;
    uint8_t byte;
};

// How many bytes show as something other than ASCII: the size of the reverse table.
constexpr size_t NonAsciiGlyphCount = [] {
    // Counted in a pass of its own, because the array's size must be a constant before the array
    // can be filled.
    size_t count = 0;
    for (unsigned byte = 0; byte < 256; ++byte)
        count += ScreenGlyph(static_cast<uint8_t>(byte)) >= 0x80 ? 1 : 0;
    return count;
}();

// Every non-ASCII glyph with its byte, sorted by glyph, so that the reverse
// lookup (once per character of a UTF-8 file) is a binary search.
constexpr std::array<GlyphByte, NonAsciiGlyphCount> ByteOfGlyph = [] {
    std::array<GlyphByte, NonAsciiGlyphCount> table{};
    size_t next = 0;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char16_t glyph = ScreenGlyph(static_cast<uint8_t>(byte));
        if (glyph >= 0x80)
            table[next++] = {glyph, static_cast<uint8_t>(byte)};
    }
    std::sort(table.begin(), table.end(), [](GlyphByte a, GlyphByte b) { return a.glyph < b.glyph; });
    return table;
}();

// Of the 32 control bytes, 7 hold their own value, below 0x80, and so stay out of the table: 32 -
// 7 = 25, which makes 154 entries in all.
static_assert(NonAsciiGlyphCount == 128 + 25 + 1, "the high half, 25 control glyphs and the delete glyph");
// Comparing neighbours is enough because the table is sorted. A glyph listed twice would leave one
// of its bytes unreachable by the reverse lookup.
static_assert(std::adjacent_find(ByteOfGlyph.begin(), ByteOfGlyph.end(),
                                 [](GlyphByte a, GlyphByte b) { return a.glyph == b.glyph; }) == ByteOfGlyph.end(),
              "no glyph shows two bytes");

} // namespace

char32_t Cp437ToUnicode(uint8_t byte)
{
    return ScreenGlyph(byte);
}

// Undoes Cp437ToUnicode for every byte. Code points below 0x80 are their own byte, so U+007F and
// U+2302 both give 0x7F; a character without a glyph gives nullopt.
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint)
{
    if (codePoint < 0x80)
        return static_cast<uint8_t>(codePoint);
    // The search compares at full 32-bit width; narrowed to 16 bits, U+1263A would pass for
    // U+263A. It stops at the first glyph not below the wanted one, hence the check for equality
    // afterwards.
    const auto found = std::lower_bound(ByteOfGlyph.begin(), ByteOfGlyph.end(), codePoint,
                                        [](GlyphByte entry, char32_t wanted) { return entry.glyph < wanted; });
    if (found == ByteOfGlyph.end() || found->glyph != codePoint)
        return std::nullopt;
    return found->byte;
}

// The ranges are tried from the smallest up, so each code point gets its shortest form, as UTF-8
// requires. U+2592 takes the three-byte branch: 0xE0 | 0x2, 0x80 | 0x16, 0x80 | 0x12, that is E2
// 96 92.
void AppendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace colourpager
