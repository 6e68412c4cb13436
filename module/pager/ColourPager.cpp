#include "module/pager/ColourPager.h"

#include <iterator>

#include "module/binding/HostServices.h"
#include "module/binding/HostVariables.h"
#include "module/prompts/MorePrompt.h"
#include "module/prompts/PressEnterPrompt.h"
#include "module/prompts/data/MoreFrames.h"
#include "module/settings/Settings.h"
#include "module/term/Terminal.h"

char LineBuffer[DisplayLineLimit + 1];

namespace {

// Blanks the cells of the bottom row from MorePromptColumn on that hold
// every mark of the More prompt a caller goes on from.
constexpr char MorePromptBlank[] = "                 ";
static_assert(std::size(MorePromptBlank) - 1 == MoreMarksWidth);

// Outside 0 to 15: makes SetColour forget its cached colour without sending anything.
constexpr ColourIndex ForgottenColour = -1;

constexpr ColourClass CharacterClass(uint8_t character)
{
    if (character >= 'A' && character <= 'Z')
        return ColourClassUpperCase;
    if (character >= 'a' && character <= 'z')
        return ColourClassLowerCase;
    if (character >= '0' && character <= '9')
        return ColourClassDigit;
    if (character >= 0x80)
        return ColourClassHighByte;
    switch (character) {
    case '.':
    case ',':
        return ColourClassStopOrComma;
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
        return ColourClassBracket;
    default:
        return ColourClassOther;
    }
}

// Spaces and carriage returns take whatever colour the terminal is in.
constexpr bool NeedsColour(uint8_t character)
{
    return character != ' ' && character != '\r';
}

// The colour of every byte, so that a character costs one lookup: its class's
// colour, or TakesNoColour, which no 16-bit colour can be.
constexpr int32_t TakesNoColour = -(1 << 16);
constexpr int CharacterCount = 256;

void FillCharacterColours(int32_t* colours)
{
    for (int character = 0; character < CharacterCount; ++character)
        colours[character] = NeedsColour(static_cast<uint8_t>(character))
                                 ? ColourClassTable[CharacterClass(static_cast<uint8_t>(character))]
                                 : TakesNoColour;
}

// A colour the terminal is in already needs no SetColour: it would send
// nothing and keep the cache as it is.
void ShowLine(const char* line, const int32_t* characterColours)
{
    const uint16_t length = HostStringLength(line);
    for (uint16_t i = 0; i < length; ++i) {
        const auto character = static_cast<uint8_t>(line[i]);
        const int32_t colour = characterColours[character];
        if (colour != TakesNoColour && colour != CurrentColour)
            SetColour(static_cast<ColourIndex>(colour));
        HostPutChar(character);
    }
    HostPrint("\n");
}

void ClearBottomRowForText()
{
    GotoXY(MorePromptColumn, ScreenLength());
    HostPrint(MorePromptBlank);
    GotoXY(1, ScreenLength());
}

} // namespace

int16_t ColourPager(const char* fileName)
{
    int16_t lineCounter = -1;
    bool stopped = false;
    int32_t characterColours[CharacterCount];
    FillCharacterColours(characterColours);

    HostFileHandle file = HostOpenFile(fileName, "rt");
    if (file == nullptr)
        return PagerFileNotOpened;

    ResetReadLine();
    ClearScreen();
    while (!HostAtEnd(file) || ReadLineHoldsCharacter()) {
        ReadLine(LineBuffer, DisplayLineLimit, file);
        lineCounter = static_cast<int16_t>(lineCounter + 1);
        if (lineCounter == static_cast<int16_t>(ScreenLength() - 1)) {
            if (MorePrompt(SpeedFactor) == MoreStop) {
                stopped = true;
                break;
            }
            ClearBottomRowForText();
            // The prompt's frames changed the terminal's colour behind the
            // cache's back: the next character must send its own.
            SetColour(ForgottenColour);
            lineCounter = 0;
        }
        ShowLine(LineBuffer, characterColours);
    }
    if (!stopped) {
        ClearBottomRowForText();
        PressEnterPrompt(SpeedFactor);
    }
    HostCloseFile(file);
    return PagerDone;
}
