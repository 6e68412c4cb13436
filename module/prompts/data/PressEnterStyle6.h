// Press-Enter style 6: the line "< PReSS EnTEr To CoNTiNuE >" stands still while a seven-cell glint sweeps right, then
// back left. Each frame is sent whole after the cursor is placed at the style's column on the caller's bottom row
// (ScreenLength, row 23 when that is below 1); the comment above a frame shows the cells it draws (~ left alone).
#pragma once

// Each frame is one line, beside the grid above it: not reflowed.
// clang-format off

#include <cstdint>
#include <iterator>

namespace PressEnterStyle6 {

inline constexpr int16_t CursorColumn = 28;

// f1   < PReSS EnTEr To CoNTiNuE >
inline constexpr char F1[] = "\033[0;1;30m< \033[0mP\033[1mR\033[36me\033[34mS\033[36mS \033[0mE\033[1;30mnTEr To CoNTiNuE >";
// f2   < PReSS EnTEr To CoNTiNuE >
inline constexpr char F2[] = "\033[1;30m< P\033[0;37mR\033[1me\033[36mS\033[34mS \033[37mE\033[0;37mn\033[1;30mTEr To CoNTiNuE >";
// f3   < PReSS EnTEr To CoNTiNuE >
inline constexpr char F3[] = "\033[1;30m< PR\033[0;37me\033[1mS\033[36mS E\033[37mn\033[0;37mT\033[1;30mEr To CoNTiNuE >";
// f4   < PReSS EnTEr To CoNTiNuE >
inline constexpr char F4[] = "\033[1;30m< PRe\033[0;37mS\033[1mS \033[34mE\033[36mn\033[37mT\033[0;37mE\033[1;30mr To CoNTiNuE >";
// f5   < PReSS EnTEr To CoNTiNuE >
inline constexpr char F5[] = "\033[1;30m< PReS\033[0;37mS \033[1;36mE\033[34mn\033[36mT\033[37mE\033[0;37mr \033[1;30mTo CoNTiNuE >";
// f6   < PReSS EnTEr To CoNTiNuE >
inline constexpr char F6[] = "\033[1;30m< PReSS \033[37mE\033[36mn\033[34mT\033[36mE\033[37mr \033[30mTo CoNTiNuE >";
// f7   < PReSS EnTEr To CoNTiNuE >
inline constexpr char F7[] = "\033[1;30m< PReSS \033[0;37mE\033[1mn\033[36mT\033[34mE\033[36mr \033[0;37mT\033[1;30mo CoNTiNuE >";
// f8   < PReSS EnTEr To CoNTiNuE >
inline constexpr char F8[] = "\033[1;30m< PReSS E\033[0;37mn\033[1mT\033[36mE\033[34mr \033[37mT\033[0;37mo \033[1;30mCoNTiNuE >";
// f9   < PReSS EnTEr To CoNTiNuE >
inline constexpr char F9[] = "\033[1;30m< PReSS En\033[0;37mT\033[1mE\033[36mr T\033[37mo \033[30mCoNTiNuE >";
// f10  < PReSS EnTEr To CoNTiNuE >
inline constexpr char F10[] = "\033[1;30m< PReSS EnT\033[0;37mE\033[1mr \033[34mT\033[36mo \033[0;37mC\033[1;30moNTiNuE >";
// f11  < PReSS EnTEr To CoNTiNuE >
inline constexpr char F11[] = "\033[1;30m< PReSS EnTE\033[0;37mr \033[1;36mT\033[34mo \033[37mC\033[0;37mo\033[1;30mNTiNuE >";
// f12  < PReSS EnTEr To CoNTiNuE >
inline constexpr char F12[] = "\033[1;30m< PReSS EnTEr \033[37mT\033[36mo C\033[37mo\033[0;37mN\033[1;30mTiNuE >";
// f13  < PReSS EnTEr To CoNTiNuE >
inline constexpr char F13[] = "\033[1;30m< PReSS EnTEr \033[0;37mT\033[1mo \033[34mC\033[36mo\033[37mN\033[0;37mT\033[1;30miNuE >";
// f14  < PReSS EnTEr To CoNTiNuE >
inline constexpr char F14[] = "\033[1;30m< PReSS EnTEr T\033[0;37mo \033[1;36mC\033[34mo\033[36mN\033[37mT\033[0;37mi\033[1;30mNuE >";
// f15  < PReSS EnTEr To CoNTiNuE >
inline constexpr char F15[] = "\033[1;30m< PReSS EnTEr To \033[37mC\033[36mo\033[34mN\033[36mT\033[37mi\033[0;37mN\033[1;30muE >";
// f16  < PReSS EnTEr To CoNTiNuE >
inline constexpr char F16[] = "\033[1;30m< PReSS EnTEr To \033[0;37mC\033[1mo\033[36mN\033[34mT\033[36mi\033[37mN\033[0;37mu\033[1;30mE >";
// f17  < PReSS EnTEr To CoNTiNuE >
inline constexpr char F17[] = "\033[1;30m< PReSS EnTEr To C\033[0mo\033[1mN\033[36mT\033[34mi\033[36mN\033[37mu\033[0mE \033[1;30m>";

// In drawing order f1 to f32; repeated names are frames the cycle shows twice.
inline constexpr const char* Frames[] = {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F16, F15, F14, F13,
    F12, F11, F10, F9, F8, F7, F6, F5, F4, F3, F2,
};
static_assert(std::size(Frames) == 32);

} // namespace PressEnterStyle6
// clang-format on
