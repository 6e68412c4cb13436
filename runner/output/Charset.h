// What the module's bytes become on the way out to the caller.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace colourpager {

enum class Charset {
    Cp437, // the bytes exactly as the module sends them
    Utf8,  // each byte as the UTF-8 form of the glyph code page 437 shows for it
};

// Each charset's name, in the order of Charset: what the command line takes
// and what the log and --verbose show.
inline constexpr std::array<std::string_view, 2> CharsetNames = {"cp437", "utf8"};

constexpr std::string_view CharsetName(Charset charset)
{
    return CharsetNames[static_cast<size_t>(charset)];
}

// What a byte 0xFF becomes on a connection that would send it as itself.
// Code page 437 draws 0xFF as a blank (the no-break space), and a BBS that
// bridges a stdio door to a telnet client without doubling 0xFF hands the
// client a telnet command instead, which swallows the two bytes after it.
enum class FFByte {
    AsIs,    // as itself: a local terminal, a socket (doubled there if it speaks telnet)
    AsSpace, // a space, which looks the same
};

} // namespace colourpager
