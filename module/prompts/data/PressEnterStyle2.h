// Press-Enter style 2: the figure of bullets and "PRESS ENTER" runs to the right across the screen's edge and back.
// Each frame is sent whole after the cursor is placed at the style's column
// on the caller's bottom row (ScreenLength, row 23 when that is below 1);
// the comment above a frame shows the cells it draws (~ left alone).
#pragma once

// Each frame is one line, beside the grid above it: not reflowed.
// clang-format off

#include <cstdint>
#include <iterator>

namespace PressEnterStyle2 {

inline constexpr int16_t CursorColumn = 1;

// f1                                                               ·∙■ PRESS ENTER ■∙·
inline constexpr char F1[] = "\033[1;37;40m                                                            \xfa\xf9\xfe PRESS ENTER \033[0;37m\xfe\033[1;30m\xf9\xfa";
// f2                                                               ·∙■ PRESS ENTER ■∙·
inline constexpr char F2[] = "                                                            \033[1;37m\xfa\xf9\xfe PRESS ENTER \033[0;37m\xfe\033[1;30m\xf9\xfa";
// f3   ·                                                            ·∙■ PRESS ENTER ■∙
inline constexpr char F3[] = "\033[1;30m\xfa                                                            \033[37m\xfa\xf9\xfe PRESS ENTE\033[0;37mR \033[1;30m\xfe\xf9";
// f4   ∙·                                                            ·∙■ PRESS ENTER ■
inline constexpr char F4[] = "\033[1;30m\xf9\xfa                                                            \033[37m\xfa\xf9\xfe PRESS ENT\033[0;37mER \033[1;30m\xfe";
// f5   ■∙·                                                            ·∙■ PRESS ENTER
inline constexpr char F5[] = "\033[1;30m\xfe\xf9\033[0;37m\xfa                                                            \033[1m\xfa\xf9\xfe PRESS EN\033[0;37mTE\033[1;30mR ";
// f6    ■∙·                                                            ·∙■ PRESS ENTER
inline constexpr char F6[] = " \033[1;30m\xfe\033[0;37m\xf9\xfa                                                            \033[1m\xfa\xf9\xfe PRESS E\033[0;37mNT\033[1;30mER";
// f7   R ■∙·                                                            ·∙■ PRESS ENTE
inline constexpr char F7[] = "\033[1;30mR \033[0;37m\xfe\xf9\033[1m\xfa                                                            \xfa\xf9\xfe PRESS \033[0;37mEN\033[1;30mTE";
// f8   ER ■∙·                                                            ·∙■ PRESS ENT
inline constexpr char F8[] = "\033[1;30mER \033[0;37m\xfe\033[1m\xf9\xfa                                                            \xfa\xf9\xfe PRESS \033[0;37mE\033[1;30mNT";
// f9   TER ■∙·                                                            ·∙■ PRESS EN
inline constexpr char F9[] = "\033[1;30mTE\033[0;37mR \033[1m\xfe\xf9\xfa                                                            \xfa\xf9\xfe PRES\033[0;37mS \033[1;30mEN";
// f10  NTER ■∙·                                                            ·∙■ PRESS E
inline constexpr char F10[] = "\033[1;30mNT\033[0;37mER \033[1m\xfe\xf9\xfa                                                            \xfa\xf9\xfe PRE\033[0;37mSS \033[1;30mE";
// f11  ENTER ■∙·                                                            ·∙■ PRESS
inline constexpr char F11[] = "\033[1;30mEN\033[0;37mTE\033[1mR \xfe\xf9\xfa                                                            \xfa\xf9\xfe PR\033[0;37mES\033[1;30mS ";
// f12   ENTER ■∙·                                                            ·∙■ PRESS
inline constexpr char F12[] = " \033[1;30mE\033[0;37mNT\033[1mER \xfe\xf9\xfa                                                            \xfa\xf9\xfe P\033[0;37mRE\033[1;30mSS";
// f13  S ENTER ■∙·                                                            ·∙■ PRES
inline constexpr char F13[] = "\033[1;30mS \033[0;37mEN\033[1mTER \xfe\xf9\xfa                                                            \xfa\xf9\xfe \033[0;37mPR\033[1;30mES";
// f14  SS ENTER ■∙·                                                            ·∙■ PRE
inline constexpr char F14[] = "\033[1;30mSS \033[0;37mE\033[1mNTER \xfe\xf9\xfa                                                            \xfa\xf9\xfe \033[0;37mP\033[1;30mRE";
// f15  ESS ENTER ■∙·                                                            ·∙■ PR
inline constexpr char F15[] = "\033[1;30mES\033[0;37mS \033[1mENTER \xfe\xf9\xfa                                                            \xfa\xf9\033[0;37m\xfe \033[1;30mPR";
// f16  RESS ENTER ■∙·                                                            ·∙■ P
inline constexpr char F16[] = "\033[1;30mRE\033[0;37mSS \033[1mENTER \xfe\xf9\xfa                                                            \xfa\033[0;37m\xf9\xfe \033[1;30mP";
// f17  PRESS ENTER ■∙·                                                            ·∙■
inline constexpr char F17[] = "\033[1;30mPR\033[0;37mES\033[1mS ENTER \xfe\xf9\xfa                                                            \033[0;37m\xfa\xf9\033[1;30m\xfe ";
// f18   PRESS ENTER ■∙·                                                            ·∙■
inline constexpr char F18[] = " \033[1;30mP\033[0;37mRE\033[1mSS ENTER \xfe\xf9\xfa                                                            \033[0;37m\xfa\033[1;30m\xf9\xfe";
// f19  ■ PRESS ENTER ■∙·                                                            ·∙
inline constexpr char F19[] = "\033[1;30m\xfe \033[0;37mPR\033[1mESS ENTER \xfe\xf9\xfa                                                            \033[30m\xfa\xf9";
// f20  ∙■ PRESS ENTER ■∙·                                                            ·
inline constexpr char F20[] = "\033[1;30m\xf9\xfe \033[0;37mP\033[1mRESS ENTER \xfe\xf9\xfa                                                            \033[30m\xfa";
// f21  ·∙■ PRESS ENTER ■∙·
inline constexpr char F21[] = "\033[1;30m\xfa\xf9\033[0;37m\xfe \033[1mPRESS ENTER \xfe\xf9\xfa                                                            ";

// In drawing order f1 to f42; repeated names are frames the cycle shows twice.
inline constexpr const char* Frames[] = {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20, F21,
    F21, F20, F19, F18, F17, F16, F15, F14, F13, F12, F11, F10, F9, F8, F7, F6, F5, F4, F3, F2, F1,
};
static_assert(std::size(Frames) == 42);

} // namespace PressEnterStyle2
// clang-format on
