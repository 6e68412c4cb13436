// What the first bytes of a file to show say of it: the text that will be
// shown (the part before a Ctrl-Z, which ends a text, so a SAUCE record
// after it never counts), whether that text is a screen drawn in ANSI
// already, and whether it looks like no text at all.
#pragma once

#include <cstddef>
#include <string_view>

namespace colourpager {

// How much of the text's start a NUL in it makes the file look binary, as
// less judges a file by its first block.
inline constexpr size_t BinaryLookWindow = 4096;

struct FileHead {
    std::string_view text; // the head up to the first Ctrl-Z
    bool ansiScreen = false;
    bool looksBinary = false;
};

inline FileHead LookAtHead(std::string_view head)
{
    FileHead look;
    look.text = head.substr(0, head.find('\x1a'));
    look.ansiScreen = look.text.find("\033[") != std::string_view::npos;
    look.looksBinary = look.text.substr(0, BinaryLookWindow).find('\0') != std::string_view::npos;
    return look;
}

} // namespace colourpager
