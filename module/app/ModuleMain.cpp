// The module's entries and the settling of its two settings.
#include "module/binding/HostServices.h"
#include "module/binding/HostVariables.h"
#include "module/binding/ModuleBinding.h"
#include "module/pager/ColourPager.h"
#include "module/settings/Settings.h"

namespace {

constexpr int16_t SlowPaceMultiplier = 6;

// The product keeps its low 16 bits, as 16-bit arithmetic does.
int16_t MultiplySixteenBit(int16_t value, int16_t factor)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(value) * factor));
}

void SettleSpeedFactor(int16_t count, char** argumentVector)
{
    SpeedFactor = count == 1 ? DefaultSpeedFactor : HostToInt(argumentVector[2]);
    if (SpeedFactor == 0)
        SpeedFactor = DefaultSpeedFactor;
    if (PaceValue() == 0)
        SpeedFactor = MultiplySixteenBit(SpeedFactor, SlowPaceMultiplier);
}

void SettleColourClassTable(const char* configName)
{
    for (int entry = 0; entry < ColourClassCount; ++entry) {
        HostReadConfig(configName, ColourKeys[entry], ConfigValueBuffer, ConfigValueLimit);
        ColourClassTable[entry] = HostToInt(ConfigValueBuffer);
    }
    // The first two colours both 0, whether given as 0 or missing, stand for
    // a configuration without colours: all seven take the defaults.
    if (TakesDefaultColours(ColourClassTable[ColourClassUpperCase], ColourClassTable[ColourClassLowerCase]))
        for (int entry = 0; entry < ColourClassCount; ++entry)
            ColourClassTable[entry] = DefaultColours[entry];
}

} // namespace

extern "C" int16_t ModuleStartUp()
{
    return 0;
}

extern "C" void ModuleMain(int16_t count, char** argumentVector)
{
    if (count < 1)
        return;
    SettleSpeedFactor(count, argumentVector);
    SettleColourClassTable(argumentVector[0]);
    if (UserFlags() & UserFlagAnsiDisplay)
        ColourPager(argumentVector[1]);
    else
        HostMenuFunction(PlainDisplayMenuFunction, argumentVector[1]);
}

extern "C" int16_t ModuleExit()
{
    return 0;
}
