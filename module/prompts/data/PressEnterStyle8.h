// Press-Enter style 8: the words "HiT eNTeR" swing left, then back right, under a spotlight that stands still.
// Each frame is sent whole after the cursor is placed at the style's column
// on the caller's bottom row (ScreenLength, row 23 when that is below 1);
// the comment above a frame shows the cells it draws (~ left alone).
#pragma once

// Each frame is one line, beside the grid above it: not reflowed.
// clang-format off

#include <cstdint>
#include <iterator>

namespace PressEnterStyle8 {

inline constexpr int16_t CursorColumn = 32;

// f1   [        HiT εNTεR]
inline constexpr char F1[] = "\033[1;30;40m[        \033[37mHi\033[0;37mT \033[1;30m\xeeNT\xeeR]";
// f2   [       HiT εNTεR ]
inline constexpr char F2[] = "\033[1;30m[       \033[37mHiT \033[30m\xeeNT\xeeR ]";
// f3   [      HiT εNTεR  ]
inline constexpr char F3[] = "\033[1;30m[      \033[0;37mH\033[1miT \033[0;37m\xee\033[1;30mNT\xeeR  ]";
// f4   [     HiT εNTεR   ]
inline constexpr char F4[] = "\033[1;30m[     H\033[0;37mi\033[1mT \xee\033[0;37mN\033[1;30mT\xeeR   ]";
// f5   [    HiT εNTεR    ]
inline constexpr char F5[] = "\033[1;30m[    Hi\033[0;37mT \033[1m\xeeN\033[0;37mT\033[1;30m\xeeR    ]";
// f6   [   HiT εNTεR     ]
inline constexpr char F6[] = "\033[1;30m[   HiT \033[37m\xeeNT\033[0;37m\xee\033[1;30mR     ]";
// f7   [  HiT εNTεR      ]
inline constexpr char F7[] = "\033[1;30m[  HiT \033[0;37m\xee\033[1mNT\xee\033[0;37mR      \033[1;30m]";
// f8   [ HiT εNTεR       ]
inline constexpr char F8[] = "\033[1;30m[ HiT \xee\033[0;37mN\033[1mT\xeeR       \033[30m]";
// f9   [HiT εNTεR        ]
inline constexpr char F9[] = "\033[1;30m[HiT \xeeN\033[0;37;40mT\033[1;37m\xeeR        \033[30m]";

// In drawing order f1 to f16; repeated names are frames the cycle shows twice.
inline constexpr const char* Frames[] = {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F8, F7, F6, F5, F4, F3, F2,
};
static_assert(std::size(Frames) == 16);

} // namespace PressEnterStyle8
// clang-format on
