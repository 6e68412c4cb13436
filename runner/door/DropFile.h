// The door's drop file: what the BBS that started colourpager says about the
// caller (ANSI or not, screen length, time left, the telnet socket), read from
// DOOR32.SYS or DOOR.SYS.
//
// The file is known by its name (the last path component, any case), else by
// its first line: "COMn:" is DOOR.SYS's port, a number is DOOR32.SYS's comm
// type. Lines end with LF, CR LF or CR CR LF, blanks around a value do not
// count, and lines after the ones a format defines are ignored: DOOR32.SYS
// has 11 lines, DOOR.SYS at least the 31 of its short form.
//
// Where a BBS may leave a field empty, the reader takes the empty field as
// "not given" rather than as a fault; a field that holds something other than
// a number where a number belongs is a problem:
// - DOOR32.SYS: the comm type is required. The handle is read, and required,
//   only for comm type 2 (telnet), the one type that uses it. With comm type
//   0 a number on that line is kept too, unchecked and never a problem: a BBS
//   that hands its door the caller's socket may still write comm type 0
//   (WWIV does), and only the descriptor itself tells. An empty minutes
//   left means no time limit; an empty emulation means a plain (ASCII) caller,
//   as does any emulation number but 1 to 4, since plain text is safe on
//   every terminal.
// - DOOR.SYS: the port is not checked: a BBS on Linux writes "COM1:" for a
//   telnet caller whose bytes come on standard input and output all the same.
//   An empty seconds left falls back to the minutes left; both empty means no
//   time limit; the minutes are read only when the seconds are empty. The
//   graphics modes GR and RIP (a RIP terminal speaks ANSI too) mean ANSI, in
//   any case; an empty or any other graphics mode means none. An empty page
//   length, or 0, means none; a page length outside 0 to 32767 is a problem.
// - Both: a time left of 0 or less is 0 seconds, and numbers beyond the range
//   of an int are a problem. A huge time left (a BBS's "unlimited") is kept
//   as written; the session takes one too long for its clock as no limit.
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
    enum class Kind { Door32, DoorSys };

    Kind kind = Kind::Door32;
    bool ansi = false;                            // the caller's terminal understands ANSI
    std::optional<int> pageLength;                // the caller's screen lines (DOOR.SYS only), 1 to 32767
    std::optional<std::chrono::seconds> timeLeft; // none: no limit given; 0: the session is over
    std::optional<int> socketHandle;              // DOOR32.SYS telnet only: the caller's socket, as written (unchecked)
    std::optional<std::string> node;              // the BBS's node number, as written, for the log
    std::optional<std::string> callerName;        // the caller's handle (else name), as written, for the log
    std::optional<int> localHandle;               // DOOR32.SYS comm type 0: a number on line 2, as written (unchecked)

    bool operator==(const DropFile&) const = default;
};

// Whether a problem may show the value it is about.
enum class ValuesInProblems {
    Quoted,   // `minutes left "abc" is not a number`
    Withheld, // `minutes left is not a number`: the field and its line only
};

// The drop file held in text. fileName decides the format when its last path
// component is DOOR32.SYS or DOOR.SYS (any case), and names the file in a
// problem, with the line where one is to blame: `"door32.sys":9: minutes
// left "abc" is not a number`.
Result<DropFile> ParseDropFile(std::string_view fileName, std::string_view text,
                               ValuesInProblems values = ValuesInProblems::Quoted);

// The drop file at path, read whole (at most DropFileSizeLimit bytes) and
// parsed. It is opened as the log is (runner/paths/TrustedPath): its path
// walked and checked folder by folder, and it must be a regular file of one
// name, not a symbolic link; a FIFO or a device is refused without being
// opened for reading, so nothing waits and nothing is read from one. A file
// that does not belong to the run's own user may hold anything (a root
// door's drop file swapped for another file), so its problems withhold the
// values.
Result<DropFile> LoadDropFile(const std::string& path);

} // namespace colourpager
