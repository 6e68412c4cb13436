// Press-Enter style 9: the words "HiT eNTeR" glide to the right through a 16-cell field, in at the left edge, out at
// the right edge. Each frame is sent whole after the cursor is placed at the style's column on the caller's bottom row
// (ScreenLength, row 23 when that is below 1); the comment above a frame shows the cells it draws (~ left alone).
#pragma once

// Each frame is one line, beside the grid above it: not reflowed.
// clang-format off

#include <cstdint>
#include <iterator>

namespace PressEnterStyle9 {

inline constexpr int16_t CursorColumn = 32;

// f1   [                ]
inline constexpr char F1[] = "\033[1;30;40m[                ]";
// f2   [R               ]
inline constexpr char F2[] = "\033[1;30m[R               ]";
// f3   [εR              ]
inline constexpr char F3[] = "\033[1;30m[\033[0;37m\xee\033[1;30mR              ]";
// f4   [TεR             ]
inline constexpr char F4[] = "\033[1;30m[\033[37mT\033[0;37m\xee\033[1;30mR             ]";
// f5   [NTεR            ]
inline constexpr char F5[] = "\033[1;30m[\033[37mNT\033[0;37m\xee\033[1;30mR            ]";
// f6   [εNTεR           ]
inline constexpr char F6[] = "\033[1;30m[\033[37m\xeeNT\033[0;37m\xee\033[1;30mR           ]";
// f7   [ εNTεR          ]
inline constexpr char F7[] = "\033[1;30m[ \033[37m\xeeNT\033[0;37m\xee\033[1;30mR          ]";
// f8   [T εNTεR         ]
inline constexpr char F8[] = "\033[1;30m[\033[37mT \xeeNT\033[0;37m\xee\033[1;30mR         ]";
// f9   [iT εNTεR        ]
inline constexpr char F9[] = "\033[1;30m[\033[0;37mi\033[1mT \xeeNT\033[0;37m\xee\033[1;30mR        ]";
// f10  [HiT εNTεR       ]
inline constexpr char F10[] = "\033[1;30m[H\033[0;37;40mi\033[1;37mT \xeeNT\033[0;37m\xee\033[1;30mR       ]";
// f11  [ HiT εNTεR      ]
inline constexpr char F11[] = "\033[1;30m[ H\033[0;37mi\033[1mT \xeeNT\033[0;37m\xee\033[1;30mR      ]";
// f12  [  HiT εNTεR     ]
inline constexpr char F12[] = "\033[1;30m[  H\033[0;37mi\033[1mT \xeeNT\033[0;37m\xee\033[1;30mR     ]";
// f13  [   HiT εNTεR    ]
inline constexpr char F13[] = "\033[1;30m[   H\033[0;37mi\033[1mT \xeeNT\033[0;37m\xee\033[1;30mR    ]";
// f14  [    HiT εNTεR   ]
inline constexpr char F14[] = "\033[1;30m[    H\033[0;37mi\033[1mT \xeeNT\033[0;37m\xee\033[1;30mR   ]";
// f15  [     HiT εNTεR  ]
inline constexpr char F15[] = "\033[1;30m[     H\033[0;37mi\033[1mT \xeeNT\033[0;37m\xee\033[1;30mR  ]";
// f16  [      HiT εNTεR ]
inline constexpr char F16[] = "\033[1;30m[      H\033[0;37mi\033[1mT \xeeNT\033[0;37m\xee\033[1;30mR ]";
// f17  [       HiT εNTεR]
inline constexpr char F17[] = "\033[1;30m[       H\033[0;37mi\033[1mT \xeeNT\033[0;37m\xee\033[1;30mR]";
// f18  [        HiT εNTε]
inline constexpr char F18[] = "\033[1;30m[        H\033[0;37mi\033[1mT \xeeNT\033[0;37m\xee\033[1;30m]";
// f19  [         HiT εNT]
inline constexpr char F19[] = "\033[1;30m[         H\033[0;37mi\033[1mT \xeeNT\033[30m]";
// f20  [          HiT εN]
inline constexpr char F20[] = "\033[1;30m[          H\033[0;37mi\033[1mT \xeeN\033[30m]";
// f21  [           HiT ε]
inline constexpr char F21[] = "\033[1;30m[           H\033[0;37mi\033[1mT \xee\033[30m]";
// f22  [            HiT ]
inline constexpr char F22[] = "\033[1;30m[            H\033[0;37mi\033[1mT \033[30m]";
// f23  [             HiT]
inline constexpr char F23[] = "\033[1;30m[             H\033[0;37mi\033[1mT\033[30m]";
// f24  [              Hi]
inline constexpr char F24[] = "\033[1;30m[              H\033[0;37mi\033[1;30m]";
// f25  [               H]
inline constexpr char F25[] = "\033[1;30m[               H]";

// In drawing order f1 to f25; repeated names are frames the cycle shows twice.
inline constexpr const char* Frames[] = {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20, F21,
    F22, F23, F24, F25,
};
static_assert(std::size(Frames) == 25);

} // namespace PressEnterStyle9
// clang-format on
