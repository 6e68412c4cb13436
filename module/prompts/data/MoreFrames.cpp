// The twelve frames of the More prompt, m0 to m11, drawn at column 33 of the
// caller's bottom row. The pointer swings left and back, then right and back;
// the word on the side it leans to is bracketed and brightens with the lean.
// Some frames set only the foreground before their first cells and so take the
// intensity the frame before them left (the cycle is m2, m3, ..., m11, m0, m1, ...).
#include "module/prompts/data/MoreFrames.h"

const char* const MoreFrames[MoreFrameCount] = {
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
