// The Press-Enter animations as one table, one style each: the column of its
// frames' first cell on the caller's bottom row, and its frames, f1 first.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>

#include "module/prompts/data/PressEnterStyle0.h"
#include "module/prompts/data/PressEnterStyle1.h"
#include "module/prompts/data/PressEnterStyle2.h"
#include "module/prompts/data/PressEnterStyle3.h"
#include "module/prompts/data/PressEnterStyle4.h"
#include "module/prompts/data/PressEnterStyle5.h"
#include "module/prompts/data/PressEnterStyle6.h"
#include "module/prompts/data/PressEnterStyle7.h"
#include "module/prompts/data/PressEnterStyle8.h"
#include "module/prompts/data/PressEnterStyle9.h"

struct PromptStyleFrames {
    int16_t cursorColumn;
    // A view that owns nothing, so the array behind it must outlive the table. It needs at least
    // one frame, since PressEnterPrompt wraps to number 1 and reads index 0 whatever the count.
    std::span<const char* const> frames;
};

// A row's position is the style number ChoosePromptStyle returns, and PressEnterPrompt indexes
// with it unchecked; moving a row changes only which number shows which style.
inline constexpr PromptStyleFrames PromptStyleTable[] = {
    {PressEnterStyle0::CursorColumn, PressEnterStyle0::Frames},
    {PressEnterStyle1::CursorColumn, PressEnterStyle1::Frames},
    {PressEnterStyle2::CursorColumn, PressEnterStyle2::Frames},
    {PressEnterStyle3::CursorColumn, PressEnterStyle3::Frames},
    {PressEnterStyle4::CursorColumn, PressEnterStyle4::Frames},
    {PressEnterStyle5::CursorColumn, PressEnterStyle5::Frames},
    {PressEnterStyle6::CursorColumn, PressEnterStyle6::Frames},
    {PressEnterStyle7::CursorColumn, PressEnterStyle7::Frames},
    {PressEnterStyle8::CursorColumn, PressEnterStyle8::Frames},
    {PressEnterStyle9::CursorColumn, PressEnterStyle9::Frames},
};

// The modulus that keeps a random draw inside the table: a host value of -1 reads as 65535 and
// gives style 5.
inline constexpr int16_t PromptStyleCount = static_cast<int16_t>(std::size(PromptStyleTable));
static_assert(PromptStyleCount == 10);
