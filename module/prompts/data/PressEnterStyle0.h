// Press-Enter style 0: a highlight runs over "PReSS eNTeR" and back, while waves of bullets run outward on both sides.
// Each frame is sent whole after the cursor is placed at the style's column
// on the caller's bottom row (ScreenLength, row 23 when that is below 1);
// the comment above a frame shows the cells it draws (~ left alone).
#pragma once

// Each frame is one line, beside the grid above it: not reflowed.
// clang-format off

#include <cstdint>
#include <iterator>

namespace PressEnterStyle0 {

inline constexpr int16_t CursorColumn = 31;

// f1      · PRe~~~~~~~~~·
inline constexpr char F1[] = "   \033[0;34m\xfa \033[1;37mP\033[0;37mR\033[1;30me\033[9C\033[0;34m\xfa";
// f2     ·∙ PReS~~~~~~~~∙·
inline constexpr char F2[] = "  \033[0;34m\xfa\033[1m\xf9 \033[0;37mP\033[1mR\033[0;37me\033[1;30mS\033[8C\033[34m\xf9\033[0;34m\xfa";
// f3    ·∙∙ PReSS~~~~~~~∙∙·
inline constexpr char F3[] = " \033[0;34m\xfa\033[1m\xf9\033[0;37m\xf9 \033[1;30mP\033[0;37mR\033[1me\033[0;37mS\033[1;30mS\033[7C\033[0;37m\xf9\033[1;34m\xf9\033[0;34m\xfa";
// f4   ·∙∙∙  ReSS~~~~~~~∙∙∙·
inline constexpr char F4[] = "\033[0;34m\xfa\033[1m\xf9\033[0;37m\xf9\033[1m\xf9  \033[30mR\033[0;37me\033[1mS\033[0;37mS\033[7C\033[1m\xf9\033[0;37m\xf9\033[1;34m\xf9\033[0;34m\xfa";
// f5   ∙∙∙∙   eSS e~~~~~∙∙∙∙
inline constexpr char F5[] = "\033[1;34m\xf9\033[0;37m\xf9\033[1m\xf9\033[0;37m\xf9   \033[1;30me\033[0;37mS\033[1mS \033[30me\033[5C\033[0;37m\xf9\033[1m\xf9\033[0;37m\xf9\033[1;34m\xf9";
// f6   ∙∙∙∙~~~~SS eN~~~~∙∙∙∙
inline constexpr char F6[] = "\033[0;37m\xf9\033[1m\xf9\033[0;37m\xf9\033[1;34m\xf9\033[4C\033[30mS\033[0;37mS e\033[1;30mN\033[4C\033[34m\xf9\033[0;37m\xf9\033[1m\xf9\033[0;37m\xf9";
// f7   ∙∙∙·~~~~~S eNT   ·∙∙∙
inline constexpr char F7[] = "\033[1;37m\xf9\033[0;37m\xf9\033[1;34m\xf9\033[0;34m\xfa\033[5C\033[1;30mS \033[37me\033[0;37mN\033[1;30mT   \033[0;34m\xfa\033[1m\xf9\033[0;37m\xf9\033[1m\xf9";
// f8   ∙∙·~~~~~~~~eNTe   ·∙∙
inline constexpr char F8[] = "\033[0;37m\xf9\033[1;34m\xf9\033[0;34m\xfa\033[8C\033[37me\033[1mN\033[0;37mT\033[1;30me   \033[0;34m\xfa\033[1m\xf9\033[0;37m\xf9";
// f9   ∙·~~~~~~~~~eNTeR   ·∙
inline constexpr char F9[] = "\033[1;34m\xf9\033[0;34m\xfa\033[9C\033[1;30me\033[0;37mN\033[1mT\033[0;37me\033[1;30mR   \033[0;34m\xfa\033[1m\xf9";
// f10  ·~~~~~~~~~~~NTeR~~~~·
inline constexpr char F10[] = "\033[0;34m\xfa\033[11C\033[1;30mN\033[0;37mT\033[1me\033[0;37mR\033[4C\033[34m\xfa";
// f11     ·~~~~~~~~~TeR ·
inline constexpr char F11[] = "   \033[0;34m\xfa\033[9C\033[1;30mT\033[0;37me\033[1mR \033[0;34m\xfa";
// f12    ·∙~~~~~~~~NTeR ∙·
inline constexpr char F12[] = "  \033[0;34m\xfa\033[1m\xf9\033[8C\033[30mN\033[0;37mT\033[1me\033[0;37mR \033[1;34m\xf9\033[0;34m\xfa";
// f13   ·∙∙~~~~~~~eNTeR ∙∙·
inline constexpr char F13[] = " \033[0;34m\xfa\033[1m\xf9\033[0;37m\xf9\033[7C\033[1;30me\033[0;37mN\033[1mT\033[0;37me\033[1;30mR \033[0;37m\xf9\033[1;34m\xf9\033[0;34m\xfa";
// f14  ·∙∙∙~~~~~~~eNTe  ∙∙∙·
inline constexpr char F14[] = "\033[0;34m\xfa\033[1m\xf9\033[0;37m\xf9\033[1m\xf9\033[7C\033[0;37me\033[1mN\033[0;37mT\033[1;30me  \033[37m\xf9\033[0;37m\xf9\033[1;34m\xf9\033[0;34m\xfa";
// f15  ∙∙∙∙~~~~~S eNT   ∙∙∙∙
inline constexpr char F15[] = "\033[1;34m\xf9\033[0;37m\xf9\033[1m\xf9\033[0;37m\xf9\033[5C\033[1;30mS \033[37me\033[0;37mN\033[1;30mT   \033[0;37m\xf9\033[1m\xf9\033[0;37m\xf9\033[1;34m\xf9";
// f17  ∙∙∙·   eSS e~~~~~·∙∙∙
inline constexpr char F17[] = "\033[1;37m\xf9\033[0;37m\xf9\033[1;34m\xf9\033[0;34m\xfa   \033[1;30me\033[0;37mS\033[1mS \033[30me\033[5C\033[0;34m\xfa\033[1m\xf9\033[0;37m\xf9\033[1m\xf9";
// f18  ∙∙·   ReSS~~~~~~~~·∙∙
inline constexpr char F18[] = "\033[0;37m\xf9\033[1;34m\xf9\033[0;34m\xfa   \033[1;30mR\033[0;37me\033[1mS\033[0;37mS\033[8C\033[34m\xfa\033[1m\xf9\033[0;37m\xf9";
// f19  ∙·   PReSS~~~~~~~~~·∙
inline constexpr char F19[] = "\033[1;34m\xf9\033[0;34m\xfa   \033[1;30mP\033[0;37mR\033[1me\033[0;37mS\033[1;30mS\033[9C\033[0;34m\xfa\033[1m\xf9";
// f20  ·~~~~PReS~~~~~~~~~~~·
inline constexpr char F20[] = "\033[0;34m\xfa\033[4C\033[37mP\033[1mR\033[0;37me\033[1;30mS\033[11C\033[0;34m\xfa";

// In drawing order f1 to f20; repeated names are frames the cycle shows twice.
inline constexpr const char* Frames[] = {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F6, F17, F18, F19, F20,
};
static_assert(std::size(Frames) == 20);

} // namespace PressEnterStyle0
// clang-format on
