// What the module's bytes become on the way out to the caller.
#pragma once

namespace colourpager {

enum class Charset {
    Cp437, // the bytes exactly as the module sends them
    Utf8,  // each byte as the UTF-8 form of the glyph code page 437 shows for it
};

} // namespace colourpager
