// The More prompt's frames, m0 first, drawn at MorePromptColumn of the
// caller's bottom row. The pointer swings left and back, then right and back;
// the word on the side it leans to is bracketed and brightens with the lean.
// Some frames set only the foreground before their first cells and so take the
// intensity the frame before them left (the cycle is m2, m3, ..., m0, m1, ...).
#pragma once

#include <cstdint>
#include <iterator>

// The first screen column of every More frame.
inline constexpr int16_t MorePromptColumn = 33;

// Each sent whole.
inline constexpr const char* const MoreFrames[] = {
    // m0   MoRe  [│]  MoRe
    " \033[34mMoRe  \033[1;30m[\033[0;37m\xb3\033[1;30m]  \033[0;34mMoRe ",
    // m1  [MoRe] [(]  MoRe
    "\033[1;30m[\033[34mMoRe\033[30m] [\033[0;37m(\033[1;30m]  \033[0;34mMoRe ",
    // m2  [MoRe] [{]  MoRe
    "\033[37m[\033[36mMoRe\033[37m] \033[1;30m[\033[0;37m{\033[1;30m]  \033[0;34mMoRe ",
    // m3  [MoRe] [<]  MoRe
    "\033[1;37m[\033[36mMoRe\033[37m] \033[30m[\033[0;37m<\033[1;30m]  \033[0;34mMoRe ",
    // m4  [MoRe] [{]  MoRe
    "\033[37m[\033[36mMoRe\033[37m] \033[1;30m[\033[0;37m{\033[1;30m]  \033[0;34mMoRe ",
    // m5  [MoRe] [(]  MoRe
    "\033[1;30m[\033[34mMoRe\033[30m] [\033[0;37m(\033[1;30m]  \033[0;34mMoRe ",
    // m6   MoRe  [│]  MoRe
    " MoRe  \033[1;30m[\033[0;37m\xb3\033[1;30m]  \033[0;34mMoRe ",
    // m7   MoRe  [)] [MoRe]
    " MoRe  \033[1;30m[\033[0;37m)\033[1;30m] [\033[34mMoRe\033[30m] ",
    // m8   MoRe  [}] [MoRe]
    " \033[0;34mMoRe  \033[1;30m[\033[0;37m}\033[1;30m] \033[0;37m[\033[36mMoRe\033[37m] ",
    // m9   MoRe  [>] [MoRe]
    " \033[34mMoRe  \033[1;30m[\033[0;37m>\033[1;30m] \033[37m[\033[36mMoRe\033[37m] ",
    // m10  MoRe  [}] [MoRe]
    " \033[0;34mMoRe  \033[1;30m[\033[0;37m}\033[1;30m] \033[0;37m[\033[36mMoRe\033[37m] ",
    // m11  MoRe  [)] [MoRe]
    " \033[34mMoRe  \033[1;30m[\033[0;37m)\033[1;30m] [\033[34mMoRe\033[30m] ",
};

inline constexpr int16_t MoreFrameCount = static_cast<int16_t>(std::size(MoreFrames));
static_assert(MoreFrameCount == 12);

// How many cells from its first a frame draws up to its last mark (a cell
// not blank): every byte is a cell but those of its sequences, ESC [, the
// parameters and a final letter, of which ESC [ n C moves over n cells.
constexpr int16_t MarkedCells(const char* frame)
{
    int16_t cells = 0;
    int16_t marked = 0;
    for (const char* at = frame; *at != '\0'; ++at) {
        if (*at != '\033') {
            ++cells;
            if (*at != ' ')
                marked = cells;
            continue;
        }
        int16_t count = 0;
        for (at += 2; *at >= '0' && *at <= '9'; ++at)
            count = static_cast<int16_t>(count * 10 + (*at - '0'));
        while (*at == ';' || (*at >= '0' && *at <= '9'))
            ++at;
        if (*at == 'C')
            cells = static_cast<int16_t>(cells + count);
    }
    return marked;
}

constexpr int16_t MarkedByAnyMoreFrame()
{
    int16_t marked = 0;
    for (const char* frame : MoreFrames)
        if (MarkedCells(frame) > marked)
            marked = MarkedCells(frame);
    return marked;
}

// The cells from MorePromptColumn on that hold a mark of some frame: what a
// page that goes on must blank.
inline constexpr int16_t MoreMarksWidth = MarkedByAnyMoreFrame();
