// DORINFOx.DEF, x the node (DORINFO1.DEF, or DORINFO.DEF with none): 13
// lines, or 12 without the last (the FOSSIL flag, which WWIV leaves out),
// since the fields read end at line 12. The port, on line 4, is not checked ("COM1" comes for a telnet
// caller too). The graphics field is 0 for plain text and any other number
// for ANSI (1 where QuickBBS and RemoteAccess wrote it, 2 where RBBS did),
// an empty one none; an empty minutes left is no time limit.
#include "runner/door/DropFileFormats.h"

namespace colourpager {

namespace {

constexpr int LineCount = 12; // the 13th is not read

constexpr int FirstNameLine = 7;
constexpr int LastNameLine = 8; // empty for a caller of one name
constexpr int GraphicsLine = 10;
constexpr int MinutesLeftLine = 12;

} // namespace

Result<DropFile> ParseDorInfoDef(const FieldReader& file)
{
    auto begun = file.Begin(DropFile::Kind::DorInfoDef, {.count = LineCount, .atLeast = true});
    if (!begun)
        return begun;
    DropFile& dropFile = *begun;

    const auto graphics = file.NumberField(GraphicsLine, "graphics", IfEmpty::NotGiven);
    if (!graphics)
        return graphics.Failure();
    dropFile.ansi = *graphics && **graphics != 0;

    const auto timeLeft = file.TimeLeftField(MinutesLeftLine, "minutes left", TimeUnit::Minutes);
    if (!timeLeft)
        return timeLeft.Failure();
    dropFile.timeLeft = *timeLeft;

    dropFile.node = DorInfoNode(file.LowerCaseName());
    dropFile.callerName = file.TextField(FirstNameLine);
    if (const auto lastName = file.TextField(LastNameLine)) {
        if (dropFile.callerName)
            *dropFile.callerName += ' ' + *lastName;
        else
            dropFile.callerName = lastName;
    }
    return begun;
}

} // namespace colourpager
