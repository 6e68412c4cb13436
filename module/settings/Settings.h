// The module's two settings, written once by ModuleMain before any output and
// only read afterwards.
#pragma once

#include <cstdint>

#include "module/binding/ModuleBinding.h"

// The character classes, in the order of their configuration keys Color1 to Color7.
enum ColourClass : int16_t {
    ColourClassUpperCase,
    ColourClassLowerCase,
    ColourClassDigit,
    ColourClassStopOrComma,
    ColourClassBracket,
    ColourClassOther,
    ColourClassHighByte,
    ColourClassCount
};
static_assert(ColourClassCount == ColourKeyCount);

extern int16_t SpeedFactor;                        // scales the delay of every animation
extern int16_t ColourClassTable[ColourClassCount]; // a colour per character class, stored as read

// Shared by all seven configuration reads and never cleared: a read that
// leaves the buffer alone lets the entry take the number the previous read left.
extern char ConfigValueBuffer[ConfigValueLimit + 1];
