// Press-Enter style 4: the words "PReSS eNTeR" scroll to the right; each character keeps its colour.
// Each frame is sent whole after the cursor is placed at the style's column
// on the caller's bottom row (ScreenLength, row 23 when that is below 1);
// the comment above a frame shows the cells it draws (~ left alone).
#pragma once

// Each frame is one line, beside the grid above it: not reflowed.
// clang-format off

#include <cstdint>
#include <iterator>

namespace PressEnterStyle4 {

inline constexpr int16_t CursorColumn = 35;

// f1   [PReSS eNTeR]
inline constexpr char F1[] = "\033[1;30;40m[P\033[0;37mRe\033[1;37mSS eN\033[0;37mTe\033[1;30mR]";
// f2   [.PReSS eNTe]
inline constexpr char F2[] = "\033[1;30;40m[.P\033[0;37mRe\033[1;37mSS eN\033[0;37mTe\033[1;30m]";
// f3   [..PReSS eNT]
inline constexpr char F3[] = "\033[1;30m[..P\033[0;37mRe\033[1mSS eN\033[0;37mT\033[1;30m]";
// f4   [...PReSS eN]
inline constexpr char F4[] = "\033[1;30m[...P\033[0;37mRe\033[1mSS eN\033[30m]";
// f5   [R...PReSS e]
inline constexpr char F5[] = "\033[1;30m[R...P\033[0;37mRe\033[1mSS e\033[30m]";
// f6   [eR...PReSS ]
inline constexpr char F6[] = "\033[1;30m[\033[0;37me\033[1;30mR...P\033[0;37mRe\033[1mSS \033[30m]";
// f7   [TeR...PReSS]
inline constexpr char F7[] = "\033[1;30m[\033[0;37mTe\033[1;30mR...P\033[0;37mRe\033[1mSS\033[30m]";
// f8   [NTeR...PReS]
inline constexpr char F8[] = "\033[1;30m[\033[37mN\033[0;37mTe\033[1;30mR...P\033[0;37mRe\033[1mS\033[30m]";
// f9   [eNTeR...PRe]
inline constexpr char F9[] = "\033[1;30m[\033[37meN\033[0;37mTe\033[1;30mR...P\033[0;37mRe\033[1;30m]";
// f10  [ eNTeR...PR]
inline constexpr char F10[] = "\033[1;30m[ \033[37meN\033[0;37mTe\033[1;30mR...P\033[0;37mR\033[1;30m]";
// f11  [S eNTeR...P]
inline constexpr char F11[] = "\033[1;30m[\033[37mS eN\033[0;37mTe\033[1;30mR...P]";
// f12  [SS eNTeR...]
inline constexpr char F12[] = "\033[1;30m[\033[37mSS eN\033[0;37mTe\033[1;30mR...]";
// f13  [eSS eNTeR..]
inline constexpr char F13[] = "\033[1;30m[\033[0;37me\033[1mSS eN\033[0;37mTe\033[1;30mR..]";
// f14  [ReSS eNTeR.]
inline constexpr char F14[] = "\033[1;30m[\033[0;37mRe\033[1mSS eN\033[0;37mTe\033[1;30mR.]";

// In drawing order f1 to f14; repeated names are frames the cycle shows twice.
inline constexpr const char* Frames[] = {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14,
};
static_assert(std::size(Frames) == 14);

} // namespace PressEnterStyle4
// clang-format on
