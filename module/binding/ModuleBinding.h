// What a host may know of the module: its three entries, the configuration
// keys it reads and how it reads them, its default speed, the menu function
// it hands a caller without ANSI to, its limits, and the one way to put it
// back to how a newly loaded module starts. A host includes this and
// HostCallTable.h and HostVariables.h, nothing else of the module.
#pragma once

#include <array>
#include <cstdint>

extern "C" {
// Nothing of the module's own runs at start-up; the host gets 0.
int16_t ModuleStartUp();

// Shows the text file: argumentVector[0] is the configuration name,
// [1] the file, [2] the optional speed; count is the number of elements
// after element 0.
void ModuleMain(int16_t count, char** argumentVector);

// Nothing of the module's own runs at exit; the host gets 0.
int16_t ModuleExit();
}

// The colour keys, one per character class, in the order of the classes:
// upper-case letter, lower-case letter, digit, full stop or comma, bracket,
// anything else, byte above 127.
inline constexpr int ColourKeyCount = 7;
inline constexpr std::array<const char*, ColourKeyCount> ColourKeys = {
    "Color1", "Color2", "Color3", "Color4", "Color5", "Color6", "Color7",
};

// The colours the module takes for every class when Color1 and Color2 both
// read 0, given as 0 or missing: a configuration without colours.
inline constexpr std::array<int16_t, ColourKeyCount> DefaultColours = {7, 15, 11, 9, 8, 3, 7};

// Whether the values read for Color1 and Color2 stand for a configuration
// without colours, so that all seven classes take DefaultColours.
inline constexpr bool TakesDefaultColours(int16_t colour1, int16_t colour2)
{
    return colour1 == 0 && colour2 == 0;
}

// The speed the prompts take when the speed argument is missing or reads as
// 0 (HostToInt's reading, as for every number the module is given).
inline constexpr int16_t DefaultSpeedFactor = 5;

// The longest configuration value the module asks the host for: a value's
// first five characters are all it reads, through HostToInt.
inline constexpr int16_t ConfigValueLimit = 5;

// The host's numbered menu function that shows a file with the host's own
// plain display; the module calls it, file name and all, for a caller whose
// user record does not select its ANSI display.
inline constexpr int16_t PlainDisplayMenuFunction = 39;

// Whether a key the caller answers a page's More prompt with stops the
// display there: the module closes its file straight after it.
inline constexpr bool StopsTheDisplay(uint8_t key)
{
    return key == 'n' || key == 'N';
}

// The key that answers every prompt of the module's and lets it go on (Enter):
// a host that must end a session in mid-display answers each poll with it,
// and each read of the file with its end, until the module returns.
inline constexpr uint8_t AnswersEveryPrompt = 13;

// The widest display line; longer lines of the file go on in the next one.
inline constexpr int16_t DisplayLineLimit = 80;

// Puts every module-wide variable back to how a newly loaded module has it,
// so one process can run the module many times (tests, benchmarks, fuzzing)
// and no state survives from one run into the next.
void ResetModule();
