#include "runner/text/Transliteration.h"

#include <iconv.h>

namespace colourpager {

namespace {

constexpr std::string_view NothingFits = "?";

// One converter for the run; none where the C library lacks code page 437.
iconv_t Converter()
{
    static const iconv_t converter = ::iconv_open("IBM437//TRANSLIT", "UTF-8");
    return converter;
}

} // namespace

std::string TransliteratedToCp437(std::string_view character)
{
    const iconv_t converter = Converter();
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::string{NothingFits};
    std::string in{character};
    char* inNext = in.data();
    size_t inLeft = in.size();
    char out[32];
    char* outNext = out;
    size_t outLeft = sizeof out;
    // Back to the initial state, so that nothing of a failed character stays.
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(converter, &inNext, &inLeft, &outNext, &outLeft) == static_cast<size_t>(-1) || outNext == out)
        return std::string{NothingFits};
    return std::string(out, static_cast<size_t>(outNext - out));
}

} // namespace colourpager
