// Press-Enter style 3: a small square runs over the words "HiT eNTeR" and back, standing in for one cell at a time.
// Each frame is sent whole after the cursor is placed at the style's column
// on the caller's bottom row (ScreenLength, row 23 when that is below 1);
// the comment above a frame shows the cells it draws (~ left alone).
#pragma once

// Each frame is one line, beside the grid above it: not reflowed.
// clang-format off

#include <cstdint>
#include <iterator>

namespace PressEnterStyle3 {

inline constexpr int16_t CursorColumn = 35;

// f1   [ ■iT εNTεR ]
inline constexpr char F1[] = "\033[1;30;40m[ \xfe\033[0;37mi\033[1;37mT \xeeNT\xeeR \033[30m]";
// f2   [ H■T εNTεR ]
inline constexpr char F2[] = "\033[1;30m[ \033[0;37mH\033[1;30m\xfe\033[0;37mT \033[1m\xeeNT\xeeR \033[30m]";
// f3   [ Hi■ εNTεR ]
inline constexpr char F3[] = "\033[1;30m[ \033[37mH\033[0;37mi\033[1;30m\xfe \033[37m\xeeNT\xeeR \033[30m]";
// f4   [ HiT■εNTεR ]
inline constexpr char F4[] = "\033[1;30m[ \033[37mHi\033[0;37mT\033[1;30m\xfe\033[0;37m\xee\033[1mNT\xeeR \033[30m]";
// f5   [ HiT ■NTεR ]
inline constexpr char F5[] = "\033[1;30m[ \033[37mHiT \033[30m\xfe\033[0;37mN\033[1mT\xeeR \033[30m]";
// f6   [ HiT ε■TεR ]
inline constexpr char F6[] = "\033[1;30m[ \033[37mHiT \033[0;37m\xee\033[1;30m\xfe\033[0;37mT\033[1m\xeeR \033[30m]";
// f7   [ HiT εN■εR ]
inline constexpr char F7[] = "\033[1;30m[ \033[37mHiT \xee\033[0;37mN\033[1;30m\xfe\033[0;37m\xee\033[1mR \033[30m]";
// f8   [ HiT εNT■R ]
inline constexpr char F8[] = "\033[1;30m[ \033[37mHiT \xeeN\033[0;37mT\033[1;30m\xfe\033[0;37mR \033[1;30m]";
// f9   [ HiT εNTε■ ]
inline constexpr char F9[] = "\033[1;30m[ \033[37mHiT \xeeNT\033[0;37m\xee\033[1;30m\xfe ]";

// In drawing order f1 to f16; repeated names are frames the cycle shows twice.
inline constexpr const char* Frames[] = {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F8, F7, F6, F5, F4, F3, F2,
};
static_assert(std::size(Frames) == 16);

} // namespace PressEnterStyle3
// clang-format on
