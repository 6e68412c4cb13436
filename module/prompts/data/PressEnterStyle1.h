// Press-Enter style 1: a highlight runs over the words of "[PReZZ eNTeR]" and back.
// Each frame is sent whole after the cursor is placed at the style's column
// on the caller's bottom row (ScreenLength, row 23 when that is below 1);
// the comment above a frame shows the cells it draws (~ left alone).
#pragma once

// Each frame is one line, beside the grid above it: not reflowed.
// clang-format off

#include <cstdint>
#include <iterator>

namespace PressEnterStyle1 {

inline constexpr int16_t CursorColumn = 35;

// f1   [PReZZ eNTeR]
inline constexpr char F1[] = "\033[1;30m[\033[37mP\033[36mR\033[0;36me\033[1;34mZ\033[0;34mZ eNTeR\033[1;30m]";
// f2   [PReZZ eNTeR]
inline constexpr char F2[] = "\033[1;30m[\033[36mP\033[37mR\033[36me\033[0;36mZ\033[1;34mZ \033[0;34meNTeR\033[1;30m]";
// f3   [PReZZ eNTeR]
inline constexpr char F3[] = "\033[1;30m[\033[0;36mP\033[1mR\033[37me\033[36mZ\033[0;36mZ \033[34meNTeR\033[1;30m]";
// f4   [PReZZ eNTeR]
inline constexpr char F4[] = "\033[1;30m[\033[34mP\033[0;36mR\033[1me\033[37mZ\033[36mZ \033[34me\033[0;34mNTeR\033[1;30m]";
// f5   [PReZZ eNTeR]
inline constexpr char F5[] = "\033[1;30m[\033[0;34mP\033[1mR\033[0;36me\033[1mZ\033[37mZ \033[0;36me\033[1;34mN\033[0;34mTeR\033[1;30m]";
// f6   [PReZZ eNTeR]
inline constexpr char F6[] = "\033[1;30m[\033[0;34mPR\033[1me\033[0;36mZ\033[1mZ e\033[0;36mN\033[1;34mT\033[0;34meR\033[1;30m]";
// f7   [PReZZ eNTeR]
inline constexpr char F7[] = "\033[1;30m[\033[0;34mPRe\033[1mZ\033[0;36mZ \033[1;37me\033[36mN\033[0;36mT\033[1;34me\033[0;34mR\033[1;30m]";
// f8   [PReZZ eNTeR]
inline constexpr char F8[] = "\033[1;30m[\033[0;34mPReZ\033[1mZ \033[36me\033[37mN\033[36mT\033[0;36me\033[1;34mR\033[30m]";
// f9   [PReZZ eNTeR]
inline constexpr char F9[] = "\033[1;30m[\033[0;34mPReZZ \033[36me\033[1mN\033[37mT\033[36me\033[0;36mR\033[1;30m]";
// f10  [PReZZ eNTeR]
inline constexpr char F10[] = "\033[1;30m[\033[0;34mPReZZ \033[1me\033[0;36mN\033[1mT\033[37me\033[36mR\033[30m]";
// f11  [PReZZ eNTeR]
inline constexpr char F11[] = "\033[1;30m[\033[0;34mPReZZ e\033[1mN\033[0;36mT\033[1me\033[37mR\033[30m]";

// In drawing order f1 to f20; repeated names are frames the cycle shows twice.
inline constexpr const char* Frames[] = {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F10, F9, F8, F7, F6, F5, F4, F3, F2,
};
static_assert(std::size(Frames) == 20);

} // namespace PressEnterStyle1
// clang-format on
