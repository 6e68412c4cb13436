// DOOR32.SYS: 11 lines. The comm type is required. The handle is read, and
// required, for comm type 2 (telnet), the one type that names a socket; with
// comm type 0 a number on that line is kept too, unchecked, since a BBS that
// hands its door the caller's socket may still write 0 (WWIV does). An
// empty minutes left means no time limit; an empty emulation means a plain
// (ASCII) caller, as does any emulation number but 1 to 4, since plain text
// is safe on every terminal.
#include "runner/door/DropFileFormats.h"

namespace colourpager {

namespace {

constexpr int LineCount = 11;

constexpr int CommTypeLine = 1;
constexpr int HandleLine = 2;
constexpr int AliasLine = 7;
constexpr int MinutesLeftLine = 9;
constexpr int EmulationLine = 10;
constexpr int NodeLine = 11;

constexpr int Local = 0;
constexpr int Serial = 1;
constexpr int Telnet = 2;
constexpr int FirstAnsiEmulation = 1; // ANSI; then Avatar, RIP and "max graphics", all of which speak ANSI
constexpr int LastAnsiEmulation = 4;

} // namespace

Result<DropFile> ParseDoor32Sys(const FieldReader& file)
{
    auto begun = file.Begin(DropFile::Kind::Door32, {.count = LineCount});
    if (!begun)
        return begun;
    DropFile& dropFile = *begun;

    const auto commType = file.NumberField(CommTypeLine, "comm type", IfEmpty::Problem);
    if (!commType)
        return commType.Failure();
    if (**commType == Serial)
        return file.LineProblem(CommTypeLine, "comm type 1 is a serial line, which colourpager cannot use");
    if (**commType != Local && **commType != Telnet)
        return file.LineProblem(CommTypeLine, "comm type" + file.ShownNumber(**commType) +
                                                  " is not 0 (local), 1 (serial) or 2 (telnet)");
    if (**commType == Telnet) {
        const auto handle = file.NumberField(HandleLine, "socket handle", IfEmpty::Problem);
        if (!handle)
            return handle.Failure();
        dropFile.socketHandle = *handle;
    } else if (const auto handle = file.NumberField(HandleLine, "socket handle", IfEmpty::NotGiven);
               handle && *handle) {
        // Kept, never a problem: a BBS that hands its door the caller's
        // socket may still write comm type 0, and only the descriptor tells.
        dropFile.localHandle = **handle;
    }

    const auto timeLeft = file.TimeLeftField(MinutesLeftLine, "minutes left", TimeUnit::Minutes);
    if (!timeLeft)
        return timeLeft.Failure();
    dropFile.timeLeft = *timeLeft;

    const auto emulation = file.NumberField(EmulationLine, "emulation", IfEmpty::NotGiven);
    if (!emulation)
        return emulation.Failure();
    dropFile.ansi = *emulation && **emulation >= FirstAnsiEmulation && **emulation <= LastAnsiEmulation;
    dropFile.node = file.TextField(NodeLine);
    dropFile.callerName = file.TextField(AliasLine);
    return begun;
}

} // namespace colourpager
