#include "module/binding/HostServices.h"
#include "module/pager/ColourPager.h"

namespace {

constexpr int16_t NoHeldCharacter = -1;
constexpr uint8_t LineFeed = 0x0a;

// The character that found the previous display line full: it starts the
// next one, so that no byte of a long line is lost.
int16_t HeldCharacter = NoHeldCharacter;

} // namespace

bool ReadLineHoldsCharacter()
{
    return HeldCharacter != NoHeldCharacter;
}

void ResetReadLine()
{
    HeldCharacter = NoHeldCharacter;
}

char* ReadLine(char* buffer, int16_t limit, HostFileHandle file)
{
    HostCopyString(buffer, "");
    int16_t placesLeft = limit;
    for (;;) {
        uint8_t character;
        if (ReadLineHoldsCharacter()) {
            character = static_cast<uint8_t>(HeldCharacter);
            HeldCharacter = NoHeldCharacter;
        } else {
            character = static_cast<uint8_t>(HostReadChar(file));
            if (character == LineFeed)
                break;
        }
        if (placesLeft <= 0) {
            // A line with no room at all could never take it: only a full
            // line hands its character on.
            if (limit > 0)
                HeldCharacter = character;
            break;
        }
        placesLeft = static_cast<int16_t>(placesLeft - 1);
        // A zero byte appends nothing but has used up its place all the same.
        const char text[2] = {static_cast<char>(character), '\0'};
        HostAppendChars(buffer, text, 1);
        if (HostAtEnd(file))
            break;
    }
    return buffer;
}
