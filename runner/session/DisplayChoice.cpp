/*
 * Picks the display by tests in order, the first match deciding, so an ANSI screen on a narrow
 * terminal gives the ANSI reason, not its columns.
 */
#include "runner/session/DisplayChoice.h"

#include "runner/plain/PlainPager.h"

namespace colourpager {

DisplayChoice ChooseDisplay(const DisplayFacts& facts)
{
    if (!facts.callerAnsi)
        return {};
    if (facts.ansiScreen)
        return {.colour = false, .detail = "an ANSI screen: shown as it stands"};
    // Unknown columns count as wide enough, and so does a width of exactly WidestColumns.
    if (facts.columns && *facts.columns < PlainPager::WidestColumns)
        return {.colour = false, .detail = std::to_string(*facts.columns) + " columns: shown plainly"};
    return {.colour = true, .detail = {}};
}

} // namespace colourpager
