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

ColourClass CharacterClass(uint8_t character)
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
bool NeedsColour(uint8_t character)
{
    return character != ' ' && character != '\r';
}

void ShowLine(const char* line)
{
    const uint16_t length = HostStringLength(line);
    for (uint16_t i = 0; i < length; ++i) {
        const auto character = static_cast<uint8_t>(line[i]);
        if (NeedsColour(character))
            SetColour(ColourClassTable[CharacterClass(character)]);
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
        ShowLine(LineBuffer);
    }
    if (!stopped) {
        ClearBottomRowForText();
        PressEnterPrompt(SpeedFactor);
    }
    HostCloseFile(file);
    return PagerDone;
}
