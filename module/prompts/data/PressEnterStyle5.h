// Press-Enter style 5: the words "PReSS eNTeR" scroll to the left; each letter keeps its colour.
// Each frame is sent whole after the cursor is placed at the style's column
// on the caller's bottom row (ScreenLength, row 23 when that is below 1);
// the comment above a frame shows the cells it draws (~ left alone).
#pragma once

// Each frame is one line, beside the grid above it: not reflowed.
// clang-format off

#include <cstdint>
#include <iterator>

namespace PressEnterStyle5 {

inline constexpr int16_t CursorColumn = 35;

// f1   [PReSS eNTeR]
inline constexpr char F1[] = "\033[1;30;40m[\033[0;34mP\033[1;34mRe\033[36mS\033[37mS e\033[36mN\033[34mTe\033[0;34mR\033[1;30m]";
// f2   [ReSS eNTeR.]
inline constexpr char F2[] = "\033[1;30m[\033[34mRe\033[36mS\033[37mS e\033[36mN\033[34mTe\033[0;34mR.\033[1;30m]";
// f3   [eSS eNTeR..]
inline constexpr char F3[] = "\033[1;30m[\033[34me\033[36mS\033[37mS e\033[36mN\033[34mTe\033[0;34mR..\033[1;30m]";
// f4   [SS eNTeR...]
inline constexpr char F4[] = "\033[1;30m[\033[36mS\033[37mS e\033[36mN\033[34mTe\033[0;34mR...\033[1;30m]";
// f5   [S eNTeR...P]
inline constexpr char F5[] = "\033[1;30m[\033[37mS e\033[36mN\033[34mTe\033[0;34mR...P\033[1;30m]";
// f6   [ eNTeR...PR]
inline constexpr char F6[] = "\033[1;30;40m[ \033[37me\033[36mN\033[34mTe\033[0;34mR...P\033[1;34mR\033[30m]";
// f7   [eNTeR...PRe]
inline constexpr char F7[] = "\033[1;30m[\033[37me\033[36mN\033[34mTe\033[0;34mR...P\033[1mRe\033[30m]";
// f8   [NTeR...PReS]
inline constexpr char F8[] = "\033[1;30m[\033[36mN\033[34mTe\033[0;34mR...P\033[1mRe\033[36mS\033[30m]";
// f9   [TeR...PReSS]
inline constexpr char F9[] = "\033[1;30m[\033[34mTe\033[0;34mR...P\033[1mRe\033[36mS\033[37mS\033[30m]";
// f10  [eR...PReSS ]
inline constexpr char F10[] = "\033[1;30m[\033[34me\033[0;34mR...P\033[1mRe\033[36mS\033[37mS \033[30m]";
// f11  [R...PReSS e]
inline constexpr char F11[] = "\033[1;30m[\033[0;34mR...P\033[1mRe\033[36mS\033[37mS e\033[30m]";
// f12  [...PReSS eN]
inline constexpr char F12[] = "\033[1;30m[\033[0;34m...P\033[1mRe\033[36mS\033[37mS e\033[36mN\033[30m]";
// f13  [..PReSS eNT]
inline constexpr char F13[] = "\033[1;30m[\033[0;34m..P\033[1mRe\033[36mS\033[37mS e\033[36mN\033[34mT\033[30m]";
// f14  [.PReSS eNTe]
inline constexpr char F14[] = "\033[1;30m[\033[0;34m.P\033[1mRe\033[36mS\033[37mS e\033[36mN\033[34mTe\033[30m]";

// In drawing order f1 to f14; repeated names are frames the cycle shows twice.
inline constexpr const char* Frames[] = {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14,
};
static_assert(std::size(Frames) == 14);

} // namespace PressEnterStyle5
// clang-format on
