#include "runner/cli/SpeedArgument.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "module/binding/ModuleBinding.h"
#include "runner/operations/HostStrings.h"
#include "runner/text/Quoted.h"

namespace colourpager {

namespace {

constexpr std::string_view Blanks = " \t";

// The number within blanks as written, or nothing when the text is not an
// optional sign and decimal digits; a number too long for 64 bits is beyond
// any 16-bit one all the same.
std::optional<int64_t> WrittenNumber(std::string_view text)
{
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

} // namespace

std::optional<std::string> SpeedProblem(const std::string& speed)
{
    const int16_t read = TextToInt16(speed.c_str());
    const std::string taken = ": the prompts take " + std::to_string(read == 0 ? DefaultSpeedFactor : read);
    const std::optional<int64_t> written = WrittenNumber(speed);
    if (!written)
        return "SPEED " + Quoted(speed) + " is not a number" + taken;
    if (*written < std::numeric_limits<int16_t>::min() || *written > std::numeric_limits<int16_t>::max())
        return "SPEED " + Quoted(speed) + " is not a number from -32768 to 32767" + taken;
    return std::nullopt;
}

} // namespace colourpager
