// A character of a UTF-8 file that code page 437 has no form for, written
// as the C library's iconv writes it with //TRANSLIT: an em dash as "--",
// curly quotes as straight ones, the euro sign as "EUR"; "?" only where
// nothing fits.
#pragma once

#include <string>
#include <string_view>

namespace colourpager {

// The code page 437 bytes for one well-formed UTF-8 character.
std::string TransliteratedToCp437(std::string_view character);

} // namespace colourpager
