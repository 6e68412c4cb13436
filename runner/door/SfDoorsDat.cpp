// SFDOORS.DAT, Spitfire's: 32 lines or more. ANSI is the word TRUE or FALSE
// (any case), an empty one none; an empty minutes left is no time limit.
// The password, on line 3, is never read.
#include "runner/door/DropFileFormats.h"

#include "runner/text/TextLines.h"

namespace colourpager {

namespace {

constexpr int LineCount = 32;

constexpr int NameLine = 2;
constexpr int MinutesLeftLine = 7;
constexpr int AnsiLine = 10;
constexpr int NodeLine = 24;

} // namespace

Result<DropFile> ParseSfDoorsDat(const FieldReader& file)
{
    auto begun = file.Begin(DropFile::Kind::SfDoorsDat, {.count = LineCount, .atLeast = true});
    if (!begun)
        return begun;
    DropFile& dropFile = *begun;

    const auto timeLeft = file.TimeLeftField(MinutesLeftLine, "minutes left", TimeUnit::Minutes);
    if (!timeLeft)
        return timeLeft.Failure();
    dropFile.timeLeft = *timeLeft;

    const std::string ansi = LowerCase(file.Line(AnsiLine));
    if (!ansi.empty() && ansi != "true" && ansi != "false")
        return file.LineProblem(AnsiLine, "ANSI" + file.ShownValue(file.Line(AnsiLine)) + " is neither TRUE nor FALSE");
    dropFile.ansi = ansi == "true";
    dropFile.node = file.TextField(NodeLine);
    dropFile.callerName = file.TextField(NameLine);
    return begun;
}

} // namespace colourpager
