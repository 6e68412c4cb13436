#include "module/term/Terminal.h"

#include "module/binding/HostServices.h"

// The PC colour order mapped onto the ANSI foreground order.
const char* const AnsiColourTable[ColourCount] = {
    "\033[0;30m", "\033[0;34m", "\033[0;32m", "\033[0;36m", "\033[0;31m", "\033[0;35m", "\033[0;33m", "\033[0;37m",
    "\033[1;30m", "\033[1;34m", "\033[1;32m", "\033[1;36m", "\033[1;31m", "\033[1;35m", "\033[1;33m", "\033[1;37m",
};

// Starts at 0 like all module-wide data without an initialiser, so a first
// request for black sends nothing.
ColourIndex CurrentColour;

void GotoXY(int16_t column, int16_t row)
{
    char sequence[HostFormatLimit + 1];
    HostFormat(sequence, "\033[%d;%dH", static_cast<int>(row), static_cast<int>(column));
    HostPrint("%s", sequence);
}

void ClearScreen()
{
    HostPrint("\033[2J");
}

void SetColour(ColourIndex index)
{
    if (index >= 0 && index < ColourCount && index != CurrentColour)
        HostPrint(AnsiColourTable[index]);
    CurrentColour = index;
}
