// The door's drop file: what the BBS that started colourpager says about the
// caller (their name, the node, ANSI or not, screen length, time left, the
// telnet socket), read from one of the text formats BBS software writes:
// DOOR32.SYS, DOOR.SYS, CHAIN.TXT, DOORFILE.SR, SFDOORS.DAT, DORINFOx.DEF
// (each format's reader, in runner/door/DropFileFormats.h, says what it
// takes from its lines).
//
// The file is known by its name (the last path component, any case), else,
// for the two formats whose first line tells, by its first line: "COMn:" is
// DOOR.SYS's port, a number is DOOR32.SYS's comm type. Lines end with LF, CR
// LF or CR CR LF, blanks around a value do not count, and lines after the
// ones a format defines are ignored.
//
// Where a BBS may leave a field empty, the reader takes the empty field as
// "not given" rather than as a fault; a field that holds something other
// than a number where a number belongs is a problem, as is a screen length
// outside 0 to 32767 and a number beyond the range of an int. A time left of
// 0 or less is 0 seconds; a huge one (a BBS's "unlimited") is kept as
// written, and the session takes one too long for its clock as no limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runner/text/Result.h"

namespace colourpager {

// A drop file is a few hundred bytes; anything larger than this is not one.
inline constexpr size_t DropFileSizeLimit = 64 * 1024;

struct DropFile {
    enum class Kind { Door32, DoorSys, ChainTxt, DoorFileSr, SfDoorsDat, DorInfoDef };

    Kind kind = Kind::Door32;
    bool ansi = false;                            // the caller's terminal understands ANSI
    std::optional<int> pageLength;                // the caller's screen lines, where the format has them, 1 to 32767
    std::optional<std::chrono::seconds> timeLeft; // none: no limit given; 0: the session is over
    std::optional<int> socketHandle;              // DOOR32.SYS telnet only: the caller's socket, as written (unchecked)
    std::optional<std::string> node;              // the BBS's node number, as written, for the log
    std::optional<std::string> callerName;        // the caller's handle (else name), as written, for the log
    std::optional<int> localHandle;               // DOOR32.SYS comm type 0: a number on line 2, as written (unchecked)

    bool operator==(const DropFile&) const = default;
};

// The format's name as messages and the README give it: "DORINFOx.DEF".
std::string_view FormatName(DropFile::Kind kind);

// Whether a problem may show the value it is about.
enum class ValuesInProblems {
    Quoted,   // `minutes left "abc" is not a number`
    Withheld, // `minutes left is not a number`: the field and its line only
};

// The drop file held in text. fileName decides the format when its last path
// component is one of the formats' names (any case), and names the file in
// a problem, with the line where one is to blame: `"door32.sys":9: minutes
// left "abc" is not a number`.
Result<DropFile> ParseDropFile(std::string_view fileName, std::string_view text,
                               ValuesInProblems values = ValuesInProblems::Quoted);

// A drop file read, and where it was found.
struct FoundDropFile {
    DropFile dropFile;
    std::string path; // the file read, as the problems about it name it
    // Set when the file read is not the path given (a folder was given, or
    // the name was found in another case): the notice that names it.
    std::optional<std::string> notice;
};

// The drop file at path, read whole (at most DropFileSizeLimit bytes) and
// parsed. It is opened as the log is (runner/paths/TrustedPath): its path
// walked and checked folder by folder, and it must be a regular file of one
// name, not a symbolic link; a FIFO or a device is refused without being
// opened for reading, so nothing waits and nothing is read from one. A file
// that does not belong to the run's own user may hold anything (a root
// door's drop file swapped for another file), so its problems withhold the
// values.
//
// Where no file has the path's name, the one name in its folder that is the
// same in another case is taken (a BBS may write "door32.sys" beside
// "DOOR.SYS"). Where the path is a folder, the drop file in it is taken: of
// the names of the formats (any case), the first in DropFileFormats()'s
// order; two names of that format (two nodes' DORINFOx.DEF, or one name in
// two cases) are a problem, since either may be another caller's.
Result<FoundDropFile> LoadDropFile(const std::string& path);

} // namespace colourpager
