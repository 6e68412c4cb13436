// DOORFILE.SR, the Solar Realms doors': 8 lines. ANSI is 1, and 0 or -1
// (not known) none, since plain text is safe on every terminal; an empty
// screen length, or 0, is none; a minutes left of -1 (not known), or an
// empty one, is no time limit.
#include "runner/door/DropFileFormats.h"

namespace colourpager {

namespace {

constexpr int LineCount = 8;

constexpr int NameLine = 1;
constexpr int AnsiLine = 2;
constexpr int ScreenLengthLine = 4;
constexpr int MinutesLeftLine = 7;

constexpr int Ansi = 1;
constexpr int NotKnown = -1;

} // namespace

Result<DropFile> ParseDoorFileSr(const FieldReader& file)
{
    auto begun = file.Begin(DropFile::Kind::DoorFileSr, {.count = LineCount});
    if (!begun)
        return begun;
    DropFile& dropFile = *begun;

    const auto ansi = file.NumberField(AnsiLine, "ANSI", IfEmpty::NotGiven);
    if (!ansi)
        return ansi.Failure();
    dropFile.ansi = *ansi == Ansi;

    const auto length = file.ScreenLengthField(ScreenLengthLine, "screen length");
    if (!length)
        return length.Failure();
    dropFile.pageLength = *length;

    const auto minutes = file.NumberField(MinutesLeftLine, "minutes left", IfEmpty::NotGiven);
    if (!minutes)
        return minutes.Failure();
    if (*minutes != NotKnown) {
        const auto timeLeft = file.TimeLeftField(MinutesLeftLine, "minutes left", TimeUnit::Minutes);
        if (!timeLeft)
            return timeLeft.Failure();
        dropFile.timeLeft = *timeLeft;
    }
    dropFile.callerName = file.TextField(NameLine);
    return begun;
}

} // namespace colourpager
