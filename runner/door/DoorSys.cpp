// DOOR.SYS: at least the 31 lines of its short form; the long form has 52.
// The port, on line 1, is not checked: a BBS on Linux writes "COM1:" for a
// telnet caller whose bytes come on standard input and output all the same.
// An empty seconds left falls back to the minutes left; both empty means no
// time limit; the minutes are read only when the seconds are empty. The
// graphics modes GR and RIP (a RIP terminal speaks ANSI too) mean ANSI, in
// any case; an empty or any other graphics mode means none. An empty page
// length, or 0, means none.
#include "runner/door/DropFileFormats.h"

#include <algorithm>
#include <array>

#include "runner/text/TextLines.h"

namespace colourpager {

namespace {

constexpr int ShortFormLineCount = 31;

constexpr int NodeLine = 4;
constexpr int NameLine = 10;
constexpr int SecondsLeftLine = 18;
constexpr int MinutesLeftLine = 19;
constexpr int GraphicsModeLine = 20;
constexpr int PageLengthLine = 21;
constexpr int AliasLine = 36; // in the long form only

// The graphics modes of a caller with ANSI, in lower case: GR, and RIP,
// whose terminals speak ANSI too. NG, 7E and the rest are plain.
constexpr std::array<std::string_view, 2> AnsiGraphicsModes = {"gr", "rip"};

} // namespace

Result<DropFile> ParseDoorSys(const FieldReader& file)
{
    auto begun = file.Begin(DropFile::Kind::DoorSys, {.count = ShortFormLineCount, .atLeast = true});
    if (!begun)
        return begun;
    DropFile& dropFile = *begun;

    const auto secondsLeft = file.TimeLeftField(SecondsLeftLine, "seconds left", TimeUnit::Seconds);
    if (!secondsLeft)
        return secondsLeft.Failure();
    dropFile.timeLeft = *secondsLeft;
    if (!dropFile.timeLeft) {
        const auto minutesLeft = file.TimeLeftField(MinutesLeftLine, "minutes left", TimeUnit::Minutes);
        if (!minutesLeft)
            return minutesLeft.Failure();
        dropFile.timeLeft = *minutesLeft;
    }

    const std::string graphicsMode = LowerCase(file.Line(GraphicsModeLine));
    dropFile.ansi = std::find(AnsiGraphicsModes.begin(), AnsiGraphicsModes.end(), graphicsMode) !=
                    AnsiGraphicsModes.end();

    const auto pageLength = file.ScreenLengthField(PageLengthLine, "page length");
    if (!pageLength)
        return pageLength.Failure();
    dropFile.pageLength = *pageLength;
    // The caller's name for the log: the alias where the long form gives
    // one, else the name. The password, a few lines on, is never read.
    dropFile.node = file.TextField(NodeLine);
    dropFile.callerName = file.TextField(AliasLine);
    if (!dropFile.callerName)
        dropFile.callerName = file.TextField(NameLine);
    return begun;
}

} // namespace colourpager
