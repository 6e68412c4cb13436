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

} // namespace colourpager
