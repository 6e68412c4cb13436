#include "runner/cli/SpeedArgument.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "module/binding/ModuleBinding.h"
#include "runner/operations/HostStrings.h"
#include "runner/text/Quoted.h"
#include "runner/text/WrittenNumber.h"

namespace colourpager {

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
