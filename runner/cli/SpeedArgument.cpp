/*
 * Reads SPEED twice, leniently as the module does and strictly as a whole number, and returns a
 * problem naming the lenient result when the strict reading fails.
 */
#include "runner/cli/SpeedArgument.h"

#include <cstdint>
#include <limits>

#include "module/binding/ModuleBinding.h"
#include "runner/operations/HostStrings.h"
#include "runner/text/Quoted.h"
#include "runner/text/WholeNumber.h"

namespace colourpager {

Result<void> SpeedReadAsWritten(const std::string& speed)
{
    const int16_t read = TextToInt16(speed.c_str());
    // Worded before the check because both problems end with it: "65536" wraps to 0, so the
    // default is named.
    const std::string taken = ": the prompts take " + std::to_string(read == 0 ? DefaultSpeedFactor : read);
    constexpr NumberRange Int16s{std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()};
    switch (ReadWholeNumber(speed, Int16s, NumberSyntax::SignedInBlanks).form) {
    case NumberReading::Form::Number:
        return {};
    case NumberReading::Form::OutOfRange:
        return Problem{"SPEED " + Quoted(speed) + " is not a number " + Int16s.InWords() + taken};
    // An empty text shares the wording, shown as a pair of quotes.
    case NumberReading::Form::Empty:
    case NumberReading::Form::NotANumber:
        break;
    }
    return Problem{"SPEED " + Quoted(speed) + " is not a number" + taken};
}

} // namespace colourpager
