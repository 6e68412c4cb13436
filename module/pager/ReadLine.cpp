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

namespace {

// The one-character text each character is appended to the line as: kept
// with the module's data rather than built on the stack for every one.
char PlacedText[2];

// Puts the character in the line, or holds it for the next line when this
// one is full; whether the line goes on.
inline bool PlaceCharacter(char* buffer, int16_t limit, int16_t& placesLeft, uint8_t character, HostFileHandle file)
{
    if (placesLeft <= 0) {
        // A line with no room at all could never take it: only a full
        // line hands its character on.
        if (limit > 0)
            HeldCharacter = character;
        return false;
    }
    placesLeft = static_cast<int16_t>(placesLeft - 1);
    // A zero byte appends nothing but has used up its place all the same.
    PlacedText[0] = static_cast<char>(character);
    PlacedText[1] = '\0';
    HostAppendChars(buffer, PlacedText, 1);
    return !HostAtEnd(file);
}

} // namespace

// Only a line's first character can be a held one, so the loop after it
// reads the file alone.
char* ReadLine(char* buffer, int16_t limit, HostFileHandle file)
{
    HostCopyString(buffer, "");
    int16_t placesLeft = limit;
    if (ReadLineHoldsCharacter()) {
        const auto held = static_cast<uint8_t>(HeldCharacter);
        HeldCharacter = NoHeldCharacter;
        if (!PlaceCharacter(buffer, limit, placesLeft, held, file))
            return buffer;
    }
    for (;;) {
        const auto character = static_cast<uint8_t>(HostReadChar(file));
        if (character == LineFeed || !PlaceCharacter(buffer, limit, placesLeft, character, file))
            return buffer;
    }
}
