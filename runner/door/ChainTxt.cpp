// CHAIN.TXT, WWIV's: 31 lines in its first layout, 37 as WWIV 5 writes it,
// 30 as Mystic does (one log file's name fewer, after line 19); every field
// read is on lines 1 to 16, where all agree. ANSI is 1, anything else none;
// an empty screen rows, or 0, is none; an empty seconds left is no time
// limit, and a fraction of a second (WWIV writes "2985.00") is dropped.
#include "runner/door/DropFileFormats.h"

namespace colourpager {

namespace {

constexpr int LineCount = 30;

constexpr int HandleLine = 2;
constexpr int ScreenRowsLine = 10;
constexpr int AnsiLine = 14;
constexpr int SecondsLeftLine = 16;

constexpr int Ansi = 1;

} // namespace

Result<DropFile> ParseChainTxt(const FieldReader& file)
{
    auto begun = file.Begin(DropFile::Kind::ChainTxt, {.count = LineCount, .atLeast = true});
    if (!begun)
        return begun;
    DropFile& dropFile = *begun;

    const auto rows = file.ScreenLengthField(ScreenRowsLine, "screen rows");
    if (!rows)
        return rows.Failure();
    dropFile.pageLength = *rows;

    const auto ansi = file.NumberField(AnsiLine, "ANSI", IfEmpty::NotGiven);
    if (!ansi)
        return ansi.Failure();
    dropFile.ansi = *ansi == Ansi;

    const auto timeLeft = file.TimeLeftField(SecondsLeftLine, "seconds left", TimeUnit::Seconds, Fraction::Dropped);
    if (!timeLeft)
        return timeLeft.Failure();
    dropFile.timeLeft = *timeLeft;
    dropFile.callerName = file.TextField(HandleLine);
    return begun;
}

} // namespace colourpager
