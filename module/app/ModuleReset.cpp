// The module's one reset: every module-wide variable, in every folder that
// owns one, back to the zeros of a newly loaded module.
#include <cstring>

#include "module/binding/ModuleBinding.h"
#include "module/pager/ColourPager.h"
#include "module/settings/Settings.h"
#include "module/term/Terminal.h"

void ResetModule()
{
    SpeedFactor = 0;
    std::memset(ColourClassTable, 0, sizeof ColourClassTable);
    std::memset(ConfigValueBuffer, 0, sizeof ConfigValueBuffer);
    std::memset(LineBuffer, 0, sizeof LineBuffer);
    CurrentColour = 0;
    ResetReadLine();
}
