// A whole number as a reader of the text sees it, to set beside what the
// module's number reading (HostToInt, 16 bits) makes of the same text.
#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace colourpager {

// The number the text spells within blanks: an optional sign and decimal
// digits, nothing else; none for any other text. A number too long for 64
// bits reads as the largest one, beyond any 16-bit number all the same.
inline std::optional<int64_t> WrittenNumber(std::string_view text)
{
    constexpr std::string_view Blanks = " \t";
    const size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(Blanks) - first + 1);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int64_t value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range)
        value = std::numeric_limits<int64_t>::max();
    return negative ? -value : value;
}

} // namespace colourpager
