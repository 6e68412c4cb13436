// The door's drop file: what the reader makes of the drop files BBS software
// writes (DOOR32.SYS, DOOR.SYS, CHAIN.TXT, DOORFILE.SR, SFDOORS.DAT,
// DORINFOx.DEF), which file it takes for a path or a folder, and the
// one-line problem for each one it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "runner/door/DropFile.h"
#include "runner/text/TextLines.h"

namespace colourpager {

// Failures show the reading, not the struct's bytes.
void PrintTo(const DropFile& dropFile, std::ostream* out)
{
    *out << FormatName(dropFile.kind) << (dropFile.ansi ? ", ANSI" : ", plain");
    *out << ", page length " << (dropFile.pageLength ? std::to_string(*dropFile.pageLength) : "none");
    *out << ", time left " << (dropFile.timeLeft ? std::to_string(dropFile.timeLeft->count()) + "s" : "none");
    *out << ", socket " << (dropFile.socketHandle ? std::to_string(*dropFile.socketHandle) : "none");
    *out << ", local handle " << (dropFile.localHandle ? std::to_string(*dropFile.localHandle) : "none");
}

// GoogleTest looks for PrintTo by argument-dependent lookup, so these overloads sit in the
// namespace of the types they print. In the unnamed namespace further down they would not be
// found, and a failed comparison would fall back on the library's generic printing.
void PrintTo(const Problem& problem, std::ostream* out)
{
    *out << problem.line;
}

// Tests compare whole results rather than their parts, so both sides of a failed EXPECT_EQ come
// through here. A reading and a problem each print in their own form, which makes a refusal where
// a reading was expected plain to see.
void PrintTo(const Result<DropFile>& reading, std::ostream* out)
{
    // Ordinary name lookup in a plain function sees what is declared before it, so this overload
    // comes after the two it hands on to.
    if (reading)
        PrintTo(*reading, out);
    else
        PrintTo(reading.Failure(), out);
}

} // namespace colourpager

namespace {

using colourpager::DropFile;
using colourpager::Problem;
using DropFileReading = colourpager::Result<DropFile>;
using colourpager::DropFileSizeLimit;
using colourpager::FoundDropFile;
using colourpager::LoadDropFile;
using colourpager::ParseDropFile;
using namespace std::chrono_literals;

using Lines = std::vector<std::string>;

// A DOOR32.SYS as a BBS on Linux writes it for a telnet caller with ANSI:
// socket 7, 45 minutes left.
Lines Door32Lines()
{
    return {"2", "7", "115200", "Amber Glow BBS", "42", "Ada Lovelace", "ada", "100", "45", "1", "3"};
}

// The short form of DOOR.SYS: a caller with ANSI on a 24-line screen with an
// hour left. Its port says COM1: although the caller came by telnet, as BBS
// software on Linux writes it.
Lines DoorSysShortLines()
{
    return {"COM1:",
            "38400",
            "8",
            "1",
            "38400",
            "Y",
            "Y",
            "N",
            "N", // 1 to 9
            "Ada Lovelace",
            "London, UK",
            "555-0100",
            "555-0101",
            "SECRET",
            "100",
            "12",
            "12/24/26", // 10 to 17
            "3600",
            "60",
            "GR",
            "24", // 18 to 21
            "N",
            "ABCDEFG",
            "1",
            "12/31/99",
            "42",
            "Z",
            "10",
            "20",
            "0",
            "9999"}; // 22 to 31
}

// The first list is taken by value, so the caller's list stays as it was and the result can be
// built in place.
Lines Extended(Lines lines, const Lines& more)
{
    // Appending moves no line that was there, so line numbers used with the shorter form still
    // hold in the longer one.
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// The long form: the short one and 21 more lines.
Lines DoorSysLongLines()
{
    return Extended(DoorSysShortLines(),
                    {"12/10/15", "/bbs/main", "/bbs/gen", "Sysop", "ada",          "00:00", "Y",
                     "Y",        "Y",         "7",        "0",     "12/24/26",     "21:15", "20:02",
                     "9999",     "0",         "120",      "340",   "Likes colour", "3",     "17"});
}

// CHAIN.TXT as WWIV writes it (31 lines): the caller "ada" with ANSI on an
// 80 by 25 screen, two hours left.
Lines ChainTxtLines()
{
    return {"1",
            "ada",
            "Ada Lovelace",
            "",
            "36",
            "F",
            "0",
            "01/04/27", // 1 to 8
            "80",
            "25",
            "100",
            "0",
            "0",
            "1",
            "1",
            "7200", // 9 to 16
            "/wwiv/gfiles/",
            "/wwiv/data/",
            "010427.log",
            "",
            "38400",
            "1",
            "Amber Glow BBS",
            "The Sysop",
            "79200", // 17 to 25
            "0",
            "0",
            "0",
            "0",
            "0",
            "8N1"}; // 26 to 31
}

// CHAIN.TXT as Mystic writes it: one log file's name where WWIV has two, so
// 30 lines, every field after line 19 one line earlier.
Lines MysticChainTxtLines()
{
    // Built from the longer form, so the two variants cannot drift apart in the lines they share.
    Lines lines = ChainTxtLines();
    lines.erase(lines.begin() + 19);
    return lines;
}

// DORINFO1.DEF as Mystic writes it (13 lines): port COM1 for a telnet
// caller, no last name for a caller of one name, graphics 1, two hours left.
Lines DorInfoLines()
{
    return {"Amber Glow BBS",
            "The",
            "Sysop",
            "COM1",
            "38400 BAUD,N,8,1",
            "0",
            "ADA",
            "",
            "London",
            "1",
            "100",
            "120",
            "-1"};
}

// SFDOORS.DAT (32 lines): Ada Lovelace with ANSI on node 3, 45 minutes
// left, and a password on line 3 that no reading may show.
constexpr std::string_view SfDoorsPassword = "hunter2#pw";

Lines SfDoorsLines()
{
    return {"1",
            "Ada Lovelace",
            std::string{SfDoorsPassword},
            "Ada",
            "38400",
            "1",
            "45",
            "79200",
            "C:\\SF\\",
            "TRUE", // 1 to 10
            "100",
            "0",
            "0",
            "0",
            "0",
            "0",
            "FALSE",
            "FALSE",
            "FALSE",
            "0",
            "0",
            "1",
            "1", // 11 to 23
            "3",
            "60",
            "120",
            "0",
            "0",
            "0",
            "555-0100",
            "London",
            "0"}; // 24 to 32
}

// DOORFILE.SR (8 lines): "ada" with ANSI and code page 437 on 25 lines, 45
// minutes left.
Lines DoorFileSrLines()
{
    return {"ada", "1", "1", "25", "38400", "1", "45", "Ada Lovelace"};
}

// The lines with some of them, numbered from 1, replaced.
Lines Edited(Lines lines, const std::vector<std::pair<int, std::string>>& changes)
{
    for (const auto& [lineNumber, value] : changes)
        lines.at(static_cast<size_t>(lineNumber - 1)) = value;
    return lines;
}

// The count must not be larger than the list, since nothing here checks it and an iterator past
// the end is undefined. Asking for one line fewer than a format needs is how the short-file cases
// are made.
Lines FirstLines(const Lines& lines, size_t count)
{
    return Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
}

// The file's text: every line ends with lineEnd, the last one too.
std::string Text(const Lines& lines, const std::string& lineEnd = "\n")
{
    // The line end is a parameter because the cases write the same lines with LF, CR LF, CR CR LF
    // and a lone CR, or with a blank before the line end to test the trimming of values.
    std::string text;
    // An empty element still adds its line end and so still counts as a line. Without that, every
    // field after an empty one would move up by one number.
    for (const std::string& line : lines)
        text += line + lineEnd;
    return text;
}

// The expected reading of a DOOR32.SYS. A telnet caller's number goes into the socket handle and a
// local one's into the local handle, and no case sets both. Minutes such as 45min convert to
// seconds without loss on the way in.
DropFile Door32(bool ansi, std::optional<std::chrono::seconds> timeLeft, std::optional<int> socketHandle,
                std::optional<int> localHandle = std::nullopt)
{
    // The values go in by position: kind, ANSI, page length, time left, socket handle, then the
    // node and the caller's name left empty, and the local handle last. If the struct's members
    // change their order, this helper and the two below have to change with it.
    return {DropFile::Kind::Door32, ansi,         std::nullopt, timeLeft,
            socketHandle,           std::nullopt, std::nullopt, localHandle};
}

DropFile DoorSys(bool ansi, std::optional<int> pageLength, std::optional<std::chrono::seconds> timeLeft)
{
    // The page length comes third, where the DOOR32.SYS helper leaves it empty, as that format
    // gives none.
    return {
        DropFile::Kind::DoorSys, ansi, pageLength, timeLeft, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

// The shared shape for the four formats below, whose readings carry no handle of either kind.
DropFile Reading(DropFile::Kind kind, bool ansi, std::optional<int> pageLength,
                 std::optional<std::chrono::seconds> timeLeft)
{
    // The last four values are the two handles with the node and the name between them, all left
    // empty; a test that wants the names adds them through Named().
    return {kind, ansi, pageLength, timeLeft, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

DropFile ChainTxt(bool ansi, std::optional<int> rows, std::optional<std::chrono::seconds> timeLeft)
{
    return Reading(DropFile::Kind::ChainTxt, ansi, rows, timeLeft);
}

// Takes no page length, because none is expected from this format whatever the file says.
DropFile DorInfo(bool ansi, std::optional<std::chrono::seconds> timeLeft)
{
    return Reading(DropFile::Kind::DorInfoDef, ansi, std::nullopt, timeLeft);
}

// As with DORINFOx.DEF, a page length is never part of the expected reading.
DropFile SfDoors(bool ansi, std::optional<std::chrono::seconds> timeLeft)
{
    return Reading(DropFile::Kind::SfDoorsDat, ansi, std::nullopt, timeLeft);
}

DropFile DoorFileSr(bool ansi, std::optional<int> length, std::optional<std::chrono::seconds> timeLeft)
{
    return Reading(DropFile::Kind::DoorFileSr, ansi, length, timeLeft);
}

// What the session takes from a reading for the caller's display; the
// names kept for the sysop's log are checked on their own.
DropFileReading ForTheDisplay(DropFileReading reading)
{
    // A problem passes through as it is, so a refused file still differs from the expected reading
    // instead of being read as an empty result.
    if (reading) {
        // The expected readings made by the helpers leave the node and the name empty. Without
        // clearing both here, each good case would fail on names it does not mean to test.
        reading->node.reset();
        reading->callerName.reset();
    }
    // The reading came in by value, so clearing the names touches this copy and not the one the
    // test may still hold.
    return reading;
}

// The drop file read at path, without where it was found.
DropFileReading Loaded(const std::string& path)
{
    // Dropping the path and the notice lets a file loaded from disk be compared with the same
    // expected values as a text parsed in memory. Tests that care where the file was found call
    // LoadDropFile themselves.
    const colourpager::Result<FoundDropFile> found = LoadDropFile(path);
    // The failure has to be handed over by hand, since a result holding a FoundDropFile is a
    // different type from one holding a DropFile.
    if (!found)
        return found.Failure();
    return found->dropFile;
}

// One text and the reading it must give. The cases are data, so a new variant of a drop file needs
// a new entry in the list and no new test.
struct GoodCase {
    const char* name;
    // May be a whole path: the format is decided by the last part, in any case, and by the content
    // when the name tells nothing.
    std::string fileName;
    std::string text;
    // Without the node and the caller's name, which the test clears before it compares.
    DropFile reading;
};

void PrintTo(const GoodCase& value, std::ostream* out)
{
    *out << value.name;
}

class GoodDropFile : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodDropFile, GivesWhatTheBbsSaysOfTheCaller)
{
    // Both sides are results, so a refused file prints its problem line next to the reading that
    // was expected.
    EXPECT_EQ(ForTheDisplay(ParseDropFile(GetParam().fileName, GetParam().text)), DropFileReading{GetParam().reading});
}

// Most cases change one line of a good file, so a failure points at that field. The largest
// minutes, 2147483647, are 128849018820 seconds, which a 32-bit count could not hold. Negative
// times become 0s, time that is up, while empty ones become no limit at all, and the two must not
// be mixed up. Case names turn into test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodDropFile,
    testing::Values(
        GoodCase{"Door32TelnetAnsi", "door32.sys", Text(Door32Lines()), Door32(true, 45min, 7)},
        GoodCase{"Door32LocalAsciiCrLf", "DOOR32.SYS",
                 Text(Edited(Door32Lines(), {{1, "0"}, {2, "0"}, {10, "0"}}), "\r\n"),
                 Door32(false, 45min, std::nullopt, 0)},
        GoodCase{"Door32NamedInMixedCaseInAPath", "/var/bbs/node3/Door32.Sys", Text(Door32Lines()),
                 Door32(true, 45min, 7)},
        GoodCase{"Door32KnownByContent", "node3.drop", Text(Door32Lines(), "\r\n"), Door32(true, 45min, 7)},
        GoodCase{"Door32ExtraTrailingLines", "door32.sys",
                 Text(Extended(Door32Lines(), {"", "written by bbsd 2.1", ""})), Door32(true, 45min, 7)},
        GoodCase{"Door32LastLineWithoutLineEnd", "door32.sys", Text(FirstLines(Door32Lines(), 10)) + "3",
                 Door32(true, 45min, 7)},
        GoodCase{"Door32BlanksAroundValues", "door32.sys",
                 Text(Edited(Door32Lines(), {{1, " 2 "}, {2, "\t9"}, {9, " 30\t"}, {10, "  4 "}}), " \r\n"),
                 Door32(true, 30min, 9)},
        GoodCase{"Door32MaxGraphicsIsAnsi", "door32.sys", Text(Edited(Door32Lines(), {{10, "4"}})),
                 Door32(true, 45min, 7)},
        GoodCase{"Door32UnknownEmulationIsPlain", "door32.sys", Text(Edited(Door32Lines(), {{10, "5"}})),
                 Door32(false, 45min, 7)},
        GoodCase{"Door32EmptyEmulationIsPlain", "door32.sys", Text(Edited(Door32Lines(), {{10, ""}})),
                 Door32(false, 45min, 7)},
        GoodCase{"Door32EmptyMinutesIsNoLimit", "door32.sys", Text(Edited(Door32Lines(), {{9, ""}})),
                 Door32(true, std::nullopt, 7)},
        GoodCase{"Door32NoMinutesLeft", "door32.sys", Text(Edited(Door32Lines(), {{9, "0"}})), Door32(true, 0s, 7)},
        GoodCase{"Door32NegativeMinutesIsNone", "door32.sys", Text(Edited(Door32Lines(), {{9, "-3"}})),
                 Door32(true, 0s, 7)},
        GoodCase{"Door32LocalHandleIsNotRead", "door32.sys", Text(Edited(Door32Lines(), {{1, "0"}, {2, ""}})),
                 Door32(true, 45min, std::nullopt)},
        // A chain handed the caller's socket under comm type 0 (WWIV): the
        // number is kept for the connection's choice to look at, and a line
        // 2 that holds no number is no problem, as it never was.
        GoodCase{"Door32LocalWithASocketsNumber", "door32.sys", Text(Edited(Door32Lines(), {{1, "0"}, {2, "4"}})),
                 Door32(true, 45min, std::nullopt, 4)},
        GoodCase{"Door32LocalHandleNotANumberIsNone", "door32.sys",
                 Text(Edited(Door32Lines(), {{1, "0"}, {2, "local"}})), Door32(true, 45min, std::nullopt)},
        GoodCase{"Door32AnyNumericHandleIsTheCallersToCheck", "door32.sys", Text(Edited(Door32Lines(), {{2, "-1"}})),
                 Door32(true, 45min, -1)},
        GoodCase{"DoorSysShortFormAnsi", "door.sys", Text(DoorSysShortLines()), DoorSys(true, 24, 3600s)},
        GoodCase{"DoorSysLongFormPlainCrLf", "DOOR.SYS",
                 Text(Edited(DoorSysLongLines(), {{18, "5400"}, {19, "90"}, {20, "NG"}, {21, "50"}}), "\r\n"),
                 DoorSys(false, 50, 5400s)},
        GoodCase{"DoorSysLowerCaseGraphics", "door.sys", Text(Edited(DoorSysShortLines(), {{20, "gr"}})),
                 DoorSys(true, 24, 3600s)},
        GoodCase{"DoorSysSevenBitIsPlain", "door.sys", Text(Edited(DoorSysShortLines(), {{20, "7E"}})),
                 DoorSys(false, 24, 3600s)},
        GoodCase{"DoorSysNoGraphicsIsPlain", "door.sys", Text(Edited(DoorSysShortLines(), {{20, "NG"}})),
                 DoorSys(false, 24, 3600s)},
        GoodCase{"DoorSysEmptyGraphicsIsPlain", "door.sys", Text(Edited(DoorSysShortLines(), {{20, ""}})),
                 DoorSys(false, 24, 3600s)},
        // A RIP terminal speaks ANSI too.
        GoodCase{"DoorSysRipIsAnsi", "door.sys", Text(Edited(DoorSysShortLines(), {{20, "RIP"}})),
                 DoorSys(true, 24, 3600s)},
        GoodCase{"DoorSysLowerCaseRipIsAnsi", "door.sys", Text(Edited(DoorSysShortLines(), {{20, " rip "}})),
                 DoorSys(true, 24, 3600s)},
        GoodCase{"DoorSysRipAmongOtherWordsIsPlain", "door.sys", Text(Edited(DoorSysShortLines(), {{20, "RIPSCRIP"}})),
                 DoorSys(false, 24, 3600s)},
        // CR LF written through a text-mode file: every line ends CR CR LF.
        GoodCase{"DoorSysCrCrLf", "door.sys",
                 Text(Edited(DoorSysLongLines(), {{18, "5400"}, {20, "RIP"}, {21, "50"}}), "\r\r\n"),
                 DoorSys(true, 50, 5400s)},
        GoodCase{"DoorSysCrCrLfKnownByContent", "node7.drop", Text(DoorSysShortLines(), "\r\r\n"),
                 DoorSys(true, 24, 3600s)},
        GoodCase{"DoorSysCrCrLfAfterBlanks", "door.sys", Text(DoorSysShortLines(), " \r\r\n"),
                 DoorSys(true, 24, 3600s)},
        GoodCase{"Door32CrCrLf", "door32.sys", Text(Door32Lines(), "\r\r\n"), Door32(true, 45min, 7)},
        GoodCase{"Door32CrCrLfKnownByContent", "node3.drop",
                 Text(Edited(Door32Lines(), {{1, "0"}, {10, "0"}}), "\r\r\n"), Door32(false, 45min, std::nullopt, 7)},
        GoodCase{"DoorSysKnownByContent", "dropfile", Text(Edited(DoorSysLongLines(), {{1, "COM0:"}})),
                 DoorSys(true, 24, 3600s)},
        GoodCase{"DoorSysKnownByLowerCasePort", "node7.txt", Text(Edited(DoorSysShortLines(), {{1, "com12:"}}), "\r\n"),
                 DoorSys(true, 24, 3600s)},
        GoodCase{"DoorSysExtraTrailingLines", "door.sys", Text(Extended(DoorSysLongLines(), {"", "", "x"})),
                 DoorSys(true, 24, 3600s)},
        GoodCase{"DoorSysMinutesWhenNoSeconds", "door.sys", Text(Edited(DoorSysShortLines(), {{18, ""}, {19, "25"}})),
                 DoorSys(true, 24, 1500s)},
        GoodCase{"DoorSysSecondsOverMinutes", "door.sys",
                 Text(Edited(DoorSysShortLines(), {{18, "90"}, {19, "garbled"}})), DoorSys(true, 24, 90s)},
        GoodCase{"DoorSysNoTimeGiven", "door.sys", Text(Edited(DoorSysShortLines(), {{18, ""}, {19, " "}})),
                 DoorSys(true, 24, std::nullopt)},
        GoodCase{"DoorSysTimeUp", "door.sys", Text(Edited(DoorSysShortLines(), {{18, "-30"}})), DoorSys(true, 24, 0s)},
        GoodCase{"DoorSysZeroPageLengthIsNone", "door.sys", Text(Edited(DoorSysShortLines(), {{21, "0"}})),
                 DoorSys(true, std::nullopt, 3600s)},
        GoodCase{"DoorSysEmptyPageLengthIsNone", "door.sys", Text(Edited(DoorSysShortLines(), {{21, ""}})),
                 DoorSys(true, std::nullopt, 3600s)},
        // A BBS's "unlimited": the reading keeps the number; the session
        // takes what no clock can count as no limit.
        GoodCase{"Door32HugeMinutesLeft", "door32.sys", Text(Edited(Door32Lines(), {{9, "153722867"}})),
                 Door32(true, 153722867min, 7)},
        GoodCase{"Door32LargestMinutesLeft", "door32.sys", Text(Edited(Door32Lines(), {{9, "2147483647"}})),
                 Door32(true, 2147483647min, 7)},
        GoodCase{"DoorSysLargestSecondsLeft", "door.sys", Text(Edited(DoorSysShortLines(), {{18, "2147483647"}})),
                 DoorSys(true, 24, 2147483647s)},
        GoodCase{"DoorSysLargestMinutesWhenNoSeconds", "door.sys",
                 Text(Edited(DoorSysShortLines(), {{18, ""}, {19, "2147483647"}})), DoorSys(true, 24, 2147483647min)},
        GoodCase{"DoorSysLongestPageLength", "door.sys", Text(Edited(DoorSysShortLines(), {{21, "32767"}})),
                 DoorSys(true, 32767, 3600s)},
        GoodCase{"ChainTxtOfWwivCrLf", "chain.txt", Text(ChainTxtLines(), "\r\n"), ChainTxt(true, 25, 7200s)},
        GoodCase{"ChainTxtOfMystic", "/mystic/temp1/CHAIN.TXT", Text(MysticChainTxtLines()), ChainTxt(true, 25, 7200s)},
        GoodCase{"ChainTxtPlainWithoutRows", "Chain.Txt", Text(Edited(ChainTxtLines(), {{10, "0"}, {14, "0"}})),
                 ChainTxt(false, std::nullopt, 7200s)},
        GoodCase{"ChainTxtAnsiOnlyForOne", "chain.txt", Text(Edited(ChainTxtLines(), {{14, "2"}})),
                 ChainTxt(false, 25, 7200s)},
        GoodCase{"ChainTxtEmptyFieldsAreNotGiven", "chain.txt",
                 Text(Edited(ChainTxtLines(), {{10, ""}, {14, ""}, {16, " "}}), "\r\r\n"),
                 ChainTxt(false, std::nullopt, std::nullopt)},
        GoodCase{"ChainTxtTimeUp", "chain.txt", Text(Edited(ChainTxtLines(), {{16, "-20"}})), ChainTxt(true, 25, 0s)},
        GoodCase{"DorInfo1OfMystic", "/mystic/temp1/DORINFO1.DEF", Text(DorInfoLines()), DorInfo(true, 120min)},
        GoodCase{"DorInfoWithoutNodeCrLf", "dorinfo.def", Text(DorInfoLines(), "\r\n"), DorInfo(true, 120min)},
        GoodCase{"DorInfo9MixedCase", "DorInfo9.Def", Text(DorInfoLines()), DorInfo(true, 120min)},
        // RBBS wrote 2 where QuickBBS and RemoteAccess wrote 1.
        GoodCase{"DorInfoGraphicsTwoIsAnsi", "DORINFO1.DEF", Text(Edited(DorInfoLines(), {{10, "2"}})),
                 DorInfo(true, 120min)},
        GoodCase{"DorInfoPlain", "DORINFO1.DEF", Text(Edited(DorInfoLines(), {{10, "0"}})), DorInfo(false, 120min)},
        GoodCase{"DorInfoEmptyFieldsAreNotGiven", "DORINFO1.DEF",
                 Text(Edited(DorInfoLines(), {{10, ""}, {12, ""}}), "\r\n"), DorInfo(false, std::nullopt)},
        // WWIV leaves out the last line, which is not read.
        GoodCase{"DorInfoWithoutItsLastLine", "dorinfo1.def", Text(FirstLines(DorInfoLines(), 12), "\r\n"),
                 DorInfo(true, 120min)},
        GoodCase{"ChainTxtSecondsWithAFraction", "chain.txt", Text(Edited(ChainTxtLines(), {{16, "    2985.00"}})),
                 ChainTxt(true, 25, 2985s)},
        GoodCase{"DorInfoTimeUp", "DORINFO1.DEF", Text(Edited(DorInfoLines(), {{12, "-1"}})), DorInfo(true, 0s)},
        GoodCase{"SfDoors", "SFDOORS.DAT", Text(SfDoorsLines(), "\r\n"), SfDoors(true, 45min)},
        GoodCase{"SfDoorsLowerCaseFalse", "sfdoors.dat", Text(Edited(SfDoorsLines(), {{10, "false"}})),
                 SfDoors(false, 45min)},
        GoodCase{"SfDoorsEmptyFieldsAreNotGiven", "SfDoors.Dat", Text(Edited(SfDoorsLines(), {{7, ""}, {10, ""}})),
                 SfDoors(false, std::nullopt)},
        GoodCase{"DoorFileSr", "DOORFILE.SR", Text(DoorFileSrLines(), "\r\n"), DoorFileSr(true, 25, 45min)},
        GoodCase{"DoorFileSrNothingKnown", "doorfile.sr", Text(Edited(DoorFileSrLines(), {{2, "-1"}, {7, "-1"}})),
                 DoorFileSr(false, 25, std::nullopt)},
        GoodCase{"DoorFileSrPlainTimeUpNoLength", "doorfile.sr",
                 Text(Edited(DoorFileSrLines(), {{2, "0"}, {4, "0"}, {7, "-5"}})), DoorFileSr(false, std::nullopt, 0s)},
        GoodCase{"DoorFileSrEmptyFieldsAreNotGiven", "DoorFile.Sr",
                 Text(Edited(DoorFileSrLines(), {{2, ""}, {4, ""}, {7, ""}})),
                 DoorFileSr(false, std::nullopt, std::nullopt)}),
    [](const testing::TestParamInfo<GoodCase>& param) { return std::string{param.param.name}; });

// One text that must be refused, with the exact line the sysop is to see. The wording is part of
// what is tested, so a change to a message has to be made here too.
struct BadCase {
    const char* name;
    std::string fileName;
    std::string text;
    // The whole line, beginning with the file's name in quotes as it was given. A problem with a
    // field has the line number right after the closing quote, as in "door32.sys":9:, while a
    // problem with the file as a whole has none.
    std::string problem;
};

void PrintTo(const BadCase& value, std::ostream* out)
{
    *out << value.name;
}

class BadDropFile : public testing::TestWithParam<BadCase> {};

TEST_P(BadDropFile, GivesTheOneLineProblem)
{
    // The expected problem is wrapped in a result, so a file wrongly accepted fails the comparison
    // and prints its reading.
    EXPECT_EQ(ParseDropFile(GetParam().fileName, GetParam().text), DropFileReading{Problem{GetParam().problem}});
}

// Some values are chosen to look good when handled carelessly. The handle 4294967303 is 2 to the
// 32nd plus 7, so cut to 32 bits it would be socket 7, the good file's own. The binary text is
// given its length, 13, because the zero bytes in it would otherwise end it early, and its literal
// is split after \x7f, since the E that follows would be taken as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDropFile,
    testing::Values(
        BadCase{"Empty", "door32.sys", "", "\"door32.sys\": the file is empty"},
        BadCase{"EmptyUnnamed", "drop.txt", "", "\"drop.txt\": the file is empty"},
        BadCase{"Door32OneLineShort", "door32.sys", Text(FirstLines(Door32Lines(), 10)),
                "\"door32.sys\": 10 lines, but DOOR32.SYS has 11"},
        BadCase{"Door32OneLine", "door32.sys", "2\n", "\"door32.sys\": 1 line, but DOOR32.SYS has 11"},
        BadCase{"DoorSysOneLineShort", "door.sys", Text(FirstLines(DoorSysShortLines(), 30), "\r\n"),
                "\"door.sys\": 30 lines, but DOOR.SYS has at least 31"},
        BadCase{"DoorSysByContentShort", "drop.txt", Text(FirstLines(DoorSysShortLines(), 11)),
                "\"drop.txt\": 11 lines, but DOOR.SYS has at least 31"},
        BadCase{"Garbage", "drop.txt", "hello there\nthis is not a drop file\n",
                "\"drop.txt\": neither DOOR32.SYS nor DOOR.SYS: line 1 \"hello there\" is neither a comm type nor a "
                "\"COMn:\" port"},
        BadCase{"BinaryGarbage", "upload.bin",
                std::string("\x7f"
                            "ELF\x02\x01\x01\0\0\"x\"\n",
                            13),
                "\"upload.bin\": neither DOOR32.SYS nor DOOR.SYS: line 1 "
                "\"\\x7fELF\\x02\\x01\\x01\\x00\\x00\\\"x\\\"\" is neither a comm type nor a \"COMn:\" port"},
        // Every message escapes C1 controls, raw or in UTF-8, as it does the
        // others; other UTF-8 reads as it is.
        BadCase{"C1ControlsEscaped", "drop.txt",
                "\x9b"
                "2J \xc2\x9b"
                "31m \xc3\xa9t\xc3\xa9\n",
                "\"drop.txt\": neither DOOR32.SYS nor DOOR.SYS: line 1 "
                "\"\\x9b"
                "2J \\xc2\\x9b"
                "31m \xc3\xa9t\xc3\xa9\" is neither a comm type nor a \"COMn:\" port"},
        // The cut does not split a UTF-8 character.
        BadCase{"LongUtf8GarbageIsCutBetweenCharacters", "drop.txt",
                "zz" +
                    [] {
                        // The repeated character takes three bytes, so the line is 2 + 30 * 3 = 92
                        // bytes long and has to be cut. The two letters in front shift the
                        // characters so that a cut at 40 bytes would fall inside one.
                        std::string text;
                        // Thirty is well past what fits, so the cut happens whatever small change
                        // is made to the quoted length.
                        for (int count = 0; count < 30; ++count)
                            text += "\xe2\x94\x80";
                        return text;
                    }() +
                    "\n",
                "\"drop.txt\": neither DOOR32.SYS nor DOOR.SYS: line 1 \"zz" +
                    [] {
                        // What is left after the cut: 2 + 12 * 3 = 38 bytes. A thirteenth
                        // character would end at byte 41, past the 40 that the next case shows as
                        // the limit, so the whole character is dropped and not its last byte
                        // alone.
                        std::string text;
                        // This count follows from the 40 byte limit and the three byte character;
                        // if either changes, it has to be worked out again.
                        for (int count = 0; count < 12; ++count)
                            text += "\xe2\x94\x80";
                        return text;
                    }() +
                    "...\" is neither a comm type nor a \"COMn:\" port"},
        BadCase{"LongGarbageIsCut", "drop.txt", std::string(100, 'z') + "\n",
                "\"drop.txt\": neither DOOR32.SYS nor DOOR.SYS: line 1 \"" + std::string(40, 'z') +
                    "...\" is neither a comm type nor a \"COMn:\" port"},
        BadCase{"PortWithoutNumber", "drop.txt", Text(Edited(DoorSysShortLines(), {{1, "COM:"}})),
                "\"drop.txt\": neither DOOR32.SYS nor DOOR.SYS: line 1 \"COM:\" is neither a comm type nor a "
                "\"COMn:\" port"},
        BadCase{"CommTypeNotANumber", "door32.sys", Text(Edited(Door32Lines(), {{1, "x"}})),
                "\"door32.sys\":1: comm type \"x\" is not a number"},
        BadCase{"CommTypeEmpty", "door32.sys", Text(Edited(Door32Lines(), {{1, " "}})),
                "\"door32.sys\":1: comm type is empty"},
        BadCase{"CommTypeSerial", "door32.sys", Text(Edited(Door32Lines(), {{1, "1"}})),
                "\"door32.sys\":1: comm type 1 is a serial line, which colourpager cannot use"},
        BadCase{"CommTypeBeyondTelnet", "door32.sys", Text(Edited(Door32Lines(), {{1, "3"}})),
                "\"door32.sys\":1: comm type 3 is not 0 (local), 1 (serial) or 2 (telnet)"},
        BadCase{"CommTypeNegative", "door32.sys", Text(Edited(Door32Lines(), {{1, "-1"}})),
                "\"door32.sys\":1: comm type -1 is not 0 (local), 1 (serial) or 2 (telnet)"},
        BadCase{"ProblemNamesTheFileAsGiven", "/var/bbs/node1/DOOR32.SYS", Text(Edited(Door32Lines(), {{1, "x"}})),
                "\"/var/bbs/node1/DOOR32.SYS\":1: comm type \"x\" is not a number"},
        BadCase{"NameDecidesOverContent", "door32.sys", Text(DoorSysShortLines()),
                "\"door32.sys\":1: comm type \"COM1:\" is not a number"},
        BadCase{"DoorSysNameDecidesOverContent", "DOOR.SYS", Text(Door32Lines()),
                "\"DOOR.SYS\": 11 lines, but DOOR.SYS has at least 31"},
        BadCase{"HandleNotANumber", "door32.sys", Text(Edited(Door32Lines(), {{2, "abc"}})),
                "\"door32.sys\":2: socket handle \"abc\" is not a number"},
        BadCase{"HandleEmptyForTelnet", "door32.sys", Text(Edited(Door32Lines(), {{2, ""}})),
                "\"door32.sys\":2: socket handle is empty"},
        BadCase{"HandleBeyondAnInt", "door32.sys", Text(Edited(Door32Lines(), {{2, "4294967303"}})),
                "\"door32.sys\":2: socket handle \"4294967303\" is out of range"},
        BadCase{"MinutesNotANumber", "door32.sys", Text(Edited(Door32Lines(), {{9, "abc"}})),
                "\"door32.sys\":9: minutes left \"abc\" is not a number"},
        BadCase{"MinutesWithAUnit", "door32.sys", Text(Edited(Door32Lines(), {{9, "45 min"}})),
                "\"door32.sys\":9: minutes left \"45 min\" is not a number"},
        BadCase{"MinutesTwoSigns", "door32.sys", Text(Edited(Door32Lines(), {{9, "+-5"}})),
                "\"door32.sys\":9: minutes left \"+-5\" is not a number"},
        BadCase{"MinutesBeyondAnInt", "door32.sys", Text(Edited(Door32Lines(), {{9, "99999999999"}})),
                "\"door32.sys\":9: minutes left \"99999999999\" is out of range"},
        BadCase{"EmulationAsAWord", "door32.sys", Text(Edited(Door32Lines(), {{10, "ANSI"}})),
                "\"door32.sys\":10: emulation \"ANSI\" is not a number"},
        BadCase{"SecondsNotANumber", "door.sys", Text(Edited(DoorSysShortLines(), {{18, "lots"}})),
                "\"door.sys\":18: seconds left \"lots\" is not a number"},
        BadCase{"MinutesNotANumberWhenNoSeconds", "door.sys", Text(Edited(DoorSysShortLines(), {{18, ""}, {19, "1h"}})),
                "\"door.sys\":19: minutes left \"1h\" is not a number"},
        BadCase{"PageLengthNotANumber", "door.sys", Text(Edited(DoorSysShortLines(), {{21, "tall"}})),
                "\"door.sys\":21: page length \"tall\" is not a number"},
        BadCase{"PageLengthTooLarge", "door.sys", Text(Edited(DoorSysShortLines(), {{21, "32768"}})),
                "\"door.sys\":21: page length 32768 is out of range (0 to 32767)"},
        BadCase{"PageLengthNegative", "door.sys", Text(Edited(DoorSysShortLines(), {{21, "-1"}})),
                "\"door.sys\":21: page length -1 is out of range (0 to 32767)"},
        // A CR CR LF line end counts one line and is no part of the value.
        BadCase{"DoorSysCrCrLfOneLineShort", "door.sys", Text(FirstLines(DoorSysShortLines(), 30), "\r\r\n"),
                "\"door.sys\": 30 lines, but DOOR.SYS has at least 31"},
        BadCase{"Door32CrCrLfOneLineShort", "door32.sys", Text(FirstLines(Door32Lines(), 10), "\r\r\n"),
                "\"door32.sys\": 10 lines, but DOOR32.SYS has 11"},
        BadCase{"PageLengthNotANumberCrCrLf", "door.sys", Text(Edited(DoorSysShortLines(), {{21, "tall"}}), "\r\r\n"),
                "\"door.sys\":21: page length \"tall\" is not a number"},
        // A lone CR ends no line.
        BadCase{"Door32LoneCrEndsNoLine", "door32.sys", Text(Door32Lines(), "\r"),
                "\"door32.sys\": 1 line, but DOOR32.SYS has 11"},
        BadCase{"ChainTxtCutAfterItsFields", "chain.txt", Text(FirstLines(ChainTxtLines(), 16)),
                "\"chain.txt\": 16 lines, but CHAIN.TXT has at least 30"},
        BadCase{"ChainTxtRowsNotANumber", "CHAIN.TXT", Text(Edited(ChainTxtLines(), {{10, "tall"}})),
                "\"CHAIN.TXT\":10: screen rows \"tall\" is not a number"},
        BadCase{"ChainTxtRowsTooMany", "chain.txt", Text(Edited(ChainTxtLines(), {{10, "40000"}})),
                "\"chain.txt\":10: screen rows 40000 is out of range (0 to 32767)"},
        BadCase{"ChainTxtAnsiAsAWord", "chain.txt", Text(Edited(ChainTxtLines(), {{14, "yes"}})),
                "\"chain.txt\":14: ANSI \"yes\" is not a number"},
        BadCase{"ChainTxtSecondsNotANumber", "chain.txt", Text(Edited(ChainTxtLines(), {{16, "2h"}}), "\r\n"),
                "\"chain.txt\":16: seconds left \"2h\" is not a number"},
        BadCase{"DorInfoWithoutItsFieldsLastLine", "DORINFO1.DEF", Text(FirstLines(DorInfoLines(), 11), "\r\n"),
                "\"DORINFO1.DEF\": 11 lines, but DORINFOx.DEF has at least 12"},
        BadCase{"ChainTxtSecondsFractionNotDigits", "chain.txt", Text(Edited(ChainTxtLines(), {{16, "2985.5s"}})),
                "\"chain.txt\":16: seconds left \"2985.5s\" is not a number"},
        BadCase{"ChainTxtSecondsPointAlone", "chain.txt", Text(Edited(ChainTxtLines(), {{16, "2985."}})),
                "\"chain.txt\":16: seconds left \"2985.\" is not a number"},
        BadCase{"ChainTxtRowsFractionNotTaken", "chain.txt", Text(Edited(ChainTxtLines(), {{10, "25.0"}})),
                "\"chain.txt\":10: screen rows \"25.0\" is not a number"},
        BadCase{"DorInfoGraphicsAsAWord", "dorinfo1.def", Text(Edited(DorInfoLines(), {{10, "ANSI"}})),
                "\"dorinfo1.def\":10: graphics \"ANSI\" is not a number"},
        BadCase{"DorInfoMinutesNotANumber", "dorinfo.def", Text(Edited(DorInfoLines(), {{12, "lots"}})),
                "\"dorinfo.def\":12: minutes left \"lots\" is not a number"},
        // A node number of two digits, or 0, is no DORINFOx.DEF's, and the
        // content is neither of the formats known by it.
        BadCase{"DorInfoOfNodeTenIsNotKnown", "DORINFO10.DEF", Text(DorInfoLines()),
                "\"DORINFO10.DEF\": neither DOOR32.SYS nor DOOR.SYS: line 1 \"Amber Glow BBS\" is neither a comm "
                "type nor a \"COMn:\" port"},
        BadCase{"DorInfoOfNodeZeroIsNotKnown", "DORINFO0.DEF", Text(DorInfoLines()),
                "\"DORINFO0.DEF\": neither DOOR32.SYS nor DOOR.SYS: line 1 \"Amber Glow BBS\" is neither a comm "
                "type nor a \"COMn:\" port"},
        BadCase{"SfDoorsOneLineShort", "SFDOORS.DAT", Text(FirstLines(SfDoorsLines(), 31)),
                "\"SFDOORS.DAT\": 31 lines, but SFDOORS.DAT has at least 32"},
        BadCase{"SfDoorsAnsiNeitherWord", "SFDOORS.DAT", Text(Edited(SfDoorsLines(), {{10, "YES"}})),
                "\"SFDOORS.DAT\":10: ANSI \"YES\" is neither TRUE nor FALSE"},
        BadCase{"SfDoorsMinutesNotANumber", "SFDOORS.DAT", Text(Edited(SfDoorsLines(), {{7, "45 min"}})),
                "\"SFDOORS.DAT\":7: minutes left \"45 min\" is not a number"},
        BadCase{"DoorFileSrOneLineShort", "DOORFILE.SR", Text(FirstLines(DoorFileSrLines(), 7)),
                "\"DOORFILE.SR\": 7 lines, but DOORFILE.SR has 8"},
        BadCase{"DoorFileSrAnsiAsAWord", "doorfile.sr", Text(Edited(DoorFileSrLines(), {{2, "TRUE"}})),
                "\"doorfile.sr\":2: ANSI \"TRUE\" is not a number"},
        BadCase{"DoorFileSrLengthNegative", "doorfile.sr", Text(Edited(DoorFileSrLines(), {{4, "-1"}})),
                "\"doorfile.sr\":4: screen length -1 is out of range (0 to 32767)"},
        BadCase{"DoorFileSrMinutesBeyondAnInt", "doorfile.sr", Text(Edited(DoorFileSrLines(), {{7, "99999999999"}})),
                "\"doorfile.sr\":7: minutes left \"99999999999\" is out of range"},
        BadCase{"FormatNameDecidesOverContent", "chain.txt", Text(Door32Lines()),
                "\"chain.txt\": 11 lines, but CHAIN.TXT has at least 30"}),
    [](const testing::TestParamInfo<BadCase>& param) { return std::string{param.param.name}; });

// A directory of its own for the files a test writes, removed with everything in it.
class LoadDropFileTest : public testing::Test {
protected:
    // Each test gets a new folder with a name of its own, so tests that run at the same time do
    // not see each other's files, and a folder test can rely on finding nothing but what it wrote.
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the six X characters, so the pattern must end in
        // them and must be a string that can be changed.
        std::string pattern = (std::filesystem::temp_directory_path() / "colourpager-dropfile-XXXXXX").string();
        // A fatal failure here keeps the test's body from running, so no file is written outside a
        // folder of the test's own.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Set only once the folder exists. TearDown runs even after SetUp failed, and then finds
        // an empty path, which removes nothing.
        directory_ = pattern;
    }

    // Runs after a failed test as well, so what a test planted does not stay behind.
    void TearDown() override
    {
        // The overload with an error code does not throw. A folder that cannot be removed is no
        // reason to fail a test whose checks have passed.
        std::error_code ignored;
        // Removes a symbolic link itself and not what it points to, so the link cases clean up
        // like the others.
        std::filesystem::remove_all(directory_, ignored);
    }

    // The name may lead into a folder below, as in "temp1/DOOR.SYS", but that folder must have
    // been made first, since opening a file makes no folders. A file already there under the same
    // name is replaced.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        // The whole path is returned because problems quote the file as it was given, and the
        // tests build the expected line from the same string.
        const std::string path = (directory_ / name).string();
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is handed back. Binary mode keeps the line ends as the case
        // wrote them.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Empty until SetUp has made the folder. The tests build their paths from it, also those of
    // files that must not exist.
    std::filesystem::path directory_;
};

TEST_F(LoadDropFileTest, ReadsTheFileKnownByItsName)
{
    // The long form with CR LF goes through the disk here, so this covers reading the bytes as
    // well as parsing them.
    const std::string path = Write("DOOR.SYS", Text(DoorSysLongLines(), "\r\n"));
    // The same reading as the short form gives: the lines added for the long one change the
    // caller's name, which is cleared here, and nothing the display uses.
    EXPECT_EQ(ForTheDisplay(Loaded(path)), DropFileReading{DoorSys(true, 24, 3600s)});
}

TEST_F(LoadDropFileTest, ReadsTheFileKnownByItsContent)
{
    const std::string path = Write("node1.drop", Text(Door32Lines()));
    // Equal to what the parser gives for the same text under an unknown name, so loading from disk
    // adds nothing to the reading.
    EXPECT_EQ(ForTheDisplay(Loaded(path)), DropFileReading{Door32(true, 45min, 7)});
}

TEST_F(LoadDropFileTest, NamesTheFileAndTheReasonItCannotBeRead)
{
    // Nothing has been written, so neither this name nor the same name in another case exists, and
    // the system's own message is what remains to be told.
    const std::string missing = (directory_ / "door32.sys").string();
    // The path is quoted in full, so a sysop can see which folder was looked in.
    EXPECT_EQ(Loaded(missing), DropFileReading{Problem{"\"" + missing + "\": No such file or directory"}});
    // The folder exists but is empty, which is a different problem from a missing path: the line
    // lists the names that were looked for.
    EXPECT_EQ(Loaded(directory_.string()),
              DropFileReading{Problem{"\"" + directory_.string() +
                                      "\": is a directory without a drop file (DOOR32.SYS, DOOR.SYS, CHAIN.TXT, "
                                      "DOORFILE.SR, SFDOORS.DAT, DORINFOx.DEF, in any case)"}});
}

// Trailing lines pad a real DOOR32.SYS to the size wanted.
std::string Door32OfSize(size_t size)
{
    // The good file takes 57 bytes, so the reader finds its eleven lines complete before the
    // padding starts.
    std::string text = Text(Door32Lines());
    // One byte is kept back for the last line end. For a size of 100 that is 100 - 57 - 1 = 42
    // blanks. The size has to be at least 58, or the subtraction wraps round to a huge count.
    text.append(size - text.size() - 1, ' ');
    // The blanks and this line end make a twelfth line, which is allowed because extra lines at
    // the end of a DOOR32.SYS are passed over.
    return text + "\n";
}

TEST_F(LoadDropFileTest, TakesAFileOfTheLargestSize)
{
    // Exactly the limit must still be read, so together with the next test this pins the
    // comparison to the byte.
    const std::string path = Write("door32.sys", Door32OfSize(DropFileSizeLimit));
    // The full reading is checked and not just success, so a file cut short on the way in would
    // not pass for a good one.
    EXPECT_EQ(ForTheDisplay(Loaded(path)), DropFileReading{Door32(true, 45min, 7)});
}

TEST_F(LoadDropFileTest, RefusesAFileOneByteLarger)
{
    // The content is as good as in the test before, so the single byte more is the only thing that
    // can make the difference.
    const std::string path = Write("door32.sys", Door32OfSize(DropFileSizeLimit + 1));
    // The limit is written out in the message, so a change to the constant needs this text changed
    // as well.
    EXPECT_EQ(Loaded(path), DropFileReading{Problem{"\"" + path + "\": longer than 64 KB"}});
}

// A device is no drop file: refused without a byte read from it, the one
// that never ends as much as any other.
TEST(LoadDropFile, RefusesADeviceWithoutReadingIt)
{
    // Reading this one would never come to an end. The expected line speaks of the kind of file,
    // which can be known without reading.
    EXPECT_EQ(Loaded("/dev/zero"), DropFileReading{Problem{"\"/dev/zero\": is a device, not a file: refused"}});
    // This one reads as empty, so a loader that read first would say that the file is empty. The
    // expected line shows that the kind is looked at before the content.
    EXPECT_EQ(Loaded("/dev/null"), DropFileReading{Problem{"\"/dev/null\": is a device, not a file: refused"}});
}

// What someone who can write the node's folder might leave at the drop
// file's name: each refused in one line, none of its bytes read or quoted.
struct PlantedCase {
    // One kind of thing that can stand at a drop file's name, with the words it is refused in. Two
    // tests run over these cases: one names the path itself, the other lets the loader find it.
    const char* name;
    // Makes the planted thing at path, beside a secret at secret.
    std::function<void(const std::string& path, const std::string& secret)> plant;
    // Comes after the quoted path and a colon, which the test adds, since the path differs from
    // run to run.
    std::string said;
    // False unless a case says otherwise: only the device node needs the right to make one. Such a
    // case is skipped and not failed for an ordinary user.
    bool needsRoot = false;
};

void PrintTo(const PlantedCase& value, std::ostream* out)
{
    *out << value.name;
}

// Two bases, because the test needs both the folder of LoadDropFileTest and a parameter. The
// fixture already derives from testing::Test, so WithParamInterface is used here and not
// TestWithParam, which would bring in a second one.
class LoadPlantedDropFile : public LoadDropFileTest, public testing::WithParamInterface<PlantedCase> {};

constexpr std::string_view SecretLine = "root:*:20228:0:99999:7:::";

TEST_P(LoadPlantedDropFile, IsRefusedWithoutQuotingIt)
{
    // Held by reference: the parameter lives as long as the test does.
    const PlantedCase& test = GetParam();
    // Checked before anything is planted, so a skipped case does not first fail in mknod.
    if (test.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a device";
    // Written for every case, although the link cases alone point at it. Its name is no drop
    // file's, so it does not count when the folder itself is searched.
    const std::string secret = Write("shadow", std::string{SecretLine} + "\n");
    // A name the loader knows, so the refusal cannot come from the name.
    const std::string path = (directory_ / "door32.sys").string();
    // An ASSERT inside the function given ends that function and not this test. The comparison
    // below then runs as well and most likely fails too; the first failure printed is the one to
    // read.
    test.plant(path, secret);
    const DropFileReading reading = Loaded(path);
    // The whole line has to match, which also proves that nothing of the secret was added to it.
    EXPECT_EQ(reading, DropFileReading{Problem{"\"" + path + "\": " + test.said}});
}

// Each entry makes its thing with the system call for it, because a stream could make none of
// them. The reason differs for each kind, so a check that went missing could not hide behind
// another one's words.
INSTANTIATE_TEST_SUITE_P(Cases, LoadPlantedDropFile,
                         testing::Values(PlantedCase{"ASymbolicLink",
                                                     [](const std::string& path, const std::string& secret) {
                                                         // The target is a regular file that the run's own
                                                         // user may read, so a loader that followed the link
                                                         // would open it without any error.
                                                         ASSERT_EQ(::symlink(secret.c_str(), path.c_str()), 0);
                                                     },
                                                     "is a symbolic link: refused"},
                                         PlantedCase{"AHardLink",
                                                     [](const std::string& path, const std::string& secret) {
                                                         // A hard link is a regular file in every way; its
                                                         // link count of 2 is the only sign that the same
                                                         // bytes have another name.
                                                         ASSERT_EQ(::link(secret.c_str(), path.c_str()), 0);
                                                     },
                                                     "has other names (hard links): refused"},
                                         PlantedCase{"AFifo",
                                                     [](const std::string& path, const std::string&) {
                                                         // Opening a FIFO to read waits for a writer by
                                                         // default, and none ever comes here, so a loader
                                                         // that opened it in the plain way would hang the
                                                         // test.
                                                         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                                                     },
                                                     "is a FIFO, not a file: refused"},
                                         PlantedCase{"ADevice",
                                                     [](const std::string& path, const std::string&) {
                                                         // A node made in the test's folder and not one under
                                                         // /dev, so the refusal is shown to rest on the kind
                                                         // of file and not on where it lies.
                                                         ASSERT_EQ(
                                                             ::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, 5)), 0);
                                                     },
                                                     "is a device, not a file: refused", true},
                                         PlantedCase{"ASocket",
                                                     [](const std::string& path, const std::string&) {
                                                         // mknod makes the socket's name without opening or
                                                         // binding a socket, so there is no descriptor to
                                                         // close and no limit on the length of the path to
                                                         // mind.
                                                         ASSERT_EQ(::mknod(path.c_str(), S_IFSOCK | 0600, 0), 0);
                                                     },
                                                     "is not a file: refused"}),
                         [](const testing::TestParamInfo<PlantedCase>& param) {
                             return std::string{param.param.name};
                         });

// A drop file the run's own user did not write may be any file at all: a
// problem names the field and its line, never what the file holds.
struct WithheldCase {
    // One bad field in a file that belongs to another user. The same mistakes stand among the
    // BadDropFile cases, where the value is part of the line.
    const char* name;
    std::string fileName;
    std::string text;
    // Starts with its own colon, because some problems carry a line number directly after the name
    // and others do not.
    std::string said; // after the file's quoted name
};

void PrintTo(const WithheldCase& value, std::ostream* out)
{
    *out << value.name;
}

// The same pairing of the folder with a parameter as for the planted files above.
class LoadAnotherUsersDropFile : public LoadDropFileTest, public testing::WithParamInterface<WithheldCase> {};

TEST_P(LoadAnotherUsersDropFile, NamesTheFieldAndLineButNotTheValue)
{
    const WithheldCase& test = GetParam();
    // Handing a file to another user is a right of root, so for anyone else the cases are skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    // Written by the run's user first and given away afterwards, so the owner is the only thing
    // that differs from an ordinary good or bad file.
    const std::string path = Write(test.fileName, test.text);
    // Any owner other than the user running the test will do. Were the change to fail and go
    // unnoticed, the file would still be the run's own and its value would be quoted, so the test
    // stops here.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    // The exact line must come out, so a value left in it, even in part, fails the case.
    EXPECT_EQ(Loaded(path), DropFileReading{Problem{"\"" + path + "\"" + test.said}});
}

// Compare with a file of the run's own: there it is minutes left "abc" is not a number, here
// minutes left is not a number. The field, the line and the reason stay, which is enough to find
// the place. Limits and accepted values, such as 0 to 32767, are the format's and not the file's,
// so they are still told.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadAnotherUsersDropFile,
    testing::Values(WithheldCase{"NotANumber", "door32.sys", Text(Edited(Door32Lines(), {{9, "root:*:20228"}})),
                                 ":9: minutes left is not a number"},
                    WithheldCase{"OutOfRange", "door32.sys", Text(Edited(Door32Lines(), {{9, "99999999999999"}})),
                                 ":9: minutes left is out of range"},
                    WithheldCase{"CommTypeUnknown", "door32.sys", Text(Edited(Door32Lines(), {{1, "20228"}})),
                                 ":1: comm type is not 0 (local), 1 (serial) or 2 (telnet)"},
                    WithheldCase{"PageLengthTooLarge", "door.sys", Text(Edited(DoorSysShortLines(), {{21, "40000"}})),
                                 ":21: page length is out of range (0 to 32767)"},
                    WithheldCase{"ChainTxtRows", "chain.txt", Text(Edited(ChainTxtLines(), {{10, "root:*:20228"}})),
                                 ":10: screen rows is not a number"},
                    WithheldCase{"DorInfoGraphics", "DORINFO1.DEF", Text(Edited(DorInfoLines(), {{10, "root:*"}})),
                                 ":10: graphics is not a number"},
                    WithheldCase{"SfDoorsAnsi", "SFDOORS.DAT", Text(Edited(SfDoorsLines(), {{10, "root:*:20228"}})),
                                 ":10: ANSI is neither TRUE nor FALSE"},
                    WithheldCase{"DoorFileSrLength", "DOORFILE.SR", Text(Edited(DoorFileSrLines(), {{4, "40000"}})),
                                 ":4: screen length is out of range (0 to 32767)"},
                    WithheldCase{
                        "NeitherFormat", "shadow", std::string{SecretLine} + "\nbin:*:20228:0:99999:7:::\n",
                        ": neither DOOR32.SYS nor DOOR.SYS: line 1 is neither a comm type nor a \"COMn:\" port"}),
    [](const testing::TestParamInfo<WithheldCase>& param) { return std::string{param.param.name}; });

// The same file, the run's own: its values are the sysop's own to see.
TEST_F(LoadDropFileTest, QuotesTheValuesOfTheRunsOwnFile)
{
    // Not given away, unlike the files above, so its owner is the user running the test.
    const std::string path = Write("door32.sys", Text(Edited(Door32Lines(), {{9, "abc"}})));
    // The other half of the rule. Without this test, a loader that withheld every value would pass
    // the cases above and leave the sysop with less to go on.
    EXPECT_EQ(Loaded(path), DropFileReading{Problem{"\"" + path + "\":9: minutes left \"abc\" is not a number"}});
}

} // namespace

namespace {

// The node and the caller's name the sysop's log takes: the alias where
// DOOR.SYS's long form gives one, else the name; the password never.
struct NamesCase {
    // Checks the two fields that the other cases clear before comparing.
    const char* name;
    std::string fileName;
    // Lines and not a text, as the test itself puts LF after each; line ends are covered by the
    // good cases.
    Lines lines;
    // Not set when the format has no node, and also when its line is empty or blank. It is text,
    // kept as the file has it, and not a number.
    std::optional<std::string> node;
    // The bytes as written, quotes and high bytes included. Nothing is escaped at this stage.
    std::optional<std::string> callerName;
};

void PrintTo(const NamesCase& value, std::ostream* out)
{
    *out << value.name;
}

class DropFileNames : public testing::TestWithParam<NamesCase> {};

TEST_P(DropFileNames, AreTheNodeAndTheCallersHandle)
{
    // Parsed from memory, because the names do not depend on the file's owner or place. The file's
    // name still matters: for DORINFOx.DEF it is where the node comes from.
    const DropFileReading reading = ParseDropFile(GetParam().fileName, Text(GetParam().lines));
    // The result is used as a value below, so the test has to stop here when there is none.
    ASSERT_TRUE(reading) << reading.Failure().line;
    const DropFile& dropFile = *reading;
    EXPECT_EQ(dropFile.node, GetParam().node);
    EXPECT_EQ(dropFile.callerName, GetParam().callerName);
    EXPECT_NE(dropFile.callerName, std::optional<std::string>{"SECRET"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropFileNames,
    testing::Values(
        NamesCase{"Door32", "door32.sys", Door32Lines(), "3", "ada"},
        NamesCase{"Door32EmptyNodeAndHandle", "door32.sys", Edited(Door32Lines(), {{7, ""}, {11, " "}}), std::nullopt,
                  std::nullopt},
        NamesCase{"DoorSysShortFormGivesTheName", "door.sys", DoorSysShortLines(), "1", "Ada Lovelace"},
        NamesCase{"DoorSysLongFormGivesTheAlias", "door.sys", DoorSysLongLines(), "1", "ada"},
        NamesCase{"DoorSysLongFormWithoutAlias", "door.sys", Edited(DoorSysLongLines(), {{36, ""}}), "1",
                  "Ada Lovelace"},
        NamesCase{"DoorSysNameAsWritten", "door.sys", Edited(DoorSysShortLines(), {{4, "12"}, {10, "Jos\xe9 \"Zed\""}}),
                  "12", "Jos\xe9 \"Zed\""},
        NamesCase{"ChainTxtGivesTheHandle", "chain.txt", ChainTxtLines(), std::nullopt, "ada"},
        NamesCase{"DorInfoNodeFromItsName", "DORINFO4.DEF", DorInfoLines(), "4", "ADA"},
        NamesCase{"DorInfoFirstAndLastName", "dorinfo2.def", Edited(DorInfoLines(), {{8, "LOVELACE"}}), "2",
                  "ADA LOVELACE"},
        NamesCase{"DorInfoLastNameAlone", "dorinfo2.def", Edited(DorInfoLines(), {{7, ""}, {8, "ADA"}}), "2", "ADA"},
        NamesCase{"DorInfoWithoutNode", "DORINFO.DEF", DorInfoLines(), std::nullopt, "ADA"},
        NamesCase{"SfDoors", "SFDOORS.DAT", SfDoorsLines(), "3", "Ada Lovelace"},
        NamesCase{"SfDoorsNameMissing", "SFDOORS.DAT", Edited(SfDoorsLines(), {{2, ""}, {24, ""}}), std::nullopt,
                  std::nullopt},
        NamesCase{"DoorFileSr", "DOORFILE.SR", DoorFileSrLines(), std::nullopt, "ada"}),
    [](const testing::TestParamInfo<NamesCase>& param) { return std::string{param.param.name}; });

} // namespace

namespace {

// SFDOORS.DAT holds the caller's password: no reading of it, good or not,
// shows it.
TEST(SfDoorsPassword, IsNeverInAReadingOrAProblem)
{
    // One good file and four that push the reader to places where a wrong line might slip out: no
    // name and no node, a bad time, a bad ANSI word, and a file that ends with the password's own
    // line.
    const std::vector<Lines> files = {
        SfDoorsLines(),
        Edited(SfDoorsLines(), {{2, ""}, {24, ""}}),
        Edited(SfDoorsLines(), {{7, "x"}}),
        Edited(SfDoorsLines(), {{10, "x"}}),
        FirstLines(SfDoorsLines(), 3),
    };
    // Good and refused files go through one loop, because the password could show in either kind
    // of outcome.
    for (const Lines& lines : files) {
        // Parsed under the format's own name, since the content of an SFDOORS.DAT is not enough to
        // tell what it is.
        const DropFileReading reading = ParseDropFile("SFDOORS.DAT", Text(lines));
        if (!reading) {
            // Searches the line for the password anywhere in it, not just as a quoted value. The
            // text was chosen to be unlike anything a message would say, so a hit means a leak.
            EXPECT_EQ(reading.Failure().line.find(SfDoorsPassword), std::string::npos) << reading.Failure().line;
            continue;
        }
        EXPECT_NE(reading->callerName, std::optional<std::string>{SfDoorsPassword});
        // The node is the other text a reading keeps, so it is checked in the same way.
        EXPECT_NE(reading->node, std::optional<std::string>{SfDoorsPassword});
    }
}

// The drop file found for a path: the name given, else its one name in
// another case; the folder given, the first format's name in it.
class FindDropFileTest : public LoadDropFileTest {
protected:
    // Builds a path without making a file, for names that are to be looked up, expected in a
    // problem or linked to.
    std::string In(const std::string& name) const { return (directory_ / name).string(); }
};

// Every file a BBS may leave, each with a reading of its own to tell which was read.
const std::vector<std::pair<std::string, std::string>>& EveryFormat()
{
    // In the reverse of the search order. The first N files are thus the N formats searched last,
    // and the one to be taken is the last of them: with 5 of them DOOR.SYS, with 6 door32.sys. A
    // new format must be put where this still holds. The list is static, so the reference given
    // out stays valid.
    static const std::vector<std::pair<std::string, std::string>> files = {
        {"DORINFO1.DEF", Text(DorInfoLines())},   {"SFDOORS.DAT", Text(SfDoorsLines())},
        {"doorfile.sr", Text(DoorFileSrLines())}, {"CHAIN.TXT", Text(MysticChainTxtLines())},
        {"DOOR.SYS", Text(DoorSysShortLines())},  {"door32.sys", Text(Door32Lines())},
    };
    return files;
}

// A folder described by how many of the known files it holds and what lies beside them, with
// either the file to be taken or the reason for refusing it.
struct FolderCase {
    const char* name;
    size_t formats;                  // this many of EveryFormat()'s files, from its first, are in the folder
    std::vector<std::string> others; // names of files beside them, each holding DorInfoLines()
    std::string taken;               // the file read; empty: the folder is refused
    std::string problem;             // after the folder's quoted name
};

void PrintTo(const FolderCase& value, std::ostream* out)
{
    *out << value.name;
}

// Takes its folder and In() from FindDropFileTest and its case from the interface.
class DropFileInAFolder : public FindDropFileTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(DropFileInAFolder, IsTheFirstFormatsInTheSearchOrder)
{
    const FolderCase& test = GetParam();
    // The same list serves to write the files and to look up the expected text afterwards, so the
    // two cannot disagree.
    const auto& files = EveryFormat();
    // The bound keeps a count larger than the list from running past its end.
    for (size_t at = 0; at < std::min(test.formats, files.size()); ++at)
        Write(files[at].first, files[at].second);
    // These go in after the known files and share one content, so it is their names alone that
    // decide whether they are considered.
    for (const std::string& other : test.others)
        Write(other, Text(DorInfoLines()));
    // A shell's completion leaves a slash at the end of a folder's name. Both forms must lead to
    // the same file, while the messages repeat the form that was given.
    for (const std::string& given : {directory_.string(), directory_.string() + "/"}) {
        // Called directly and not through Loaded(), as the path and the notice are checked here.
        const colourpager::Result<FoundDropFile> found = LoadDropFile(given);
        // An empty name stands for a refusal. The loop then goes on with the other form of the
        // folder's name instead of leaving the test.
        if (test.taken.empty()) {
            // The text after the check is worked out only when the check fails, which is when
            // there is a path to show.
            ASSERT_FALSE(found) << found->path;
            EXPECT_EQ(found.Failure().line, "\"" + given + "\": " + test.problem);
            continue;
        }
        ASSERT_TRUE(found) << found.Failure().line;
        // In() puts exactly one slash in between, so a folder given with its slash must not lead
        // to a path with two.
        EXPECT_EQ(found->path, In(test.taken));
        // The sysop named a folder, so the run has to say which file it settled on, with the
        // folder as given and the file's full path.
        EXPECT_EQ(found->notice, "--dropfile \"" + given + "\" is a directory: read \"" + In(test.taken) + "\" in it");
        // Finds the content that was written under the expected name. The comparison is exact in
        // its case, as the folder holds the names in just that case.
        const auto named = std::find_if(files.begin(), files.end(),
                                        [&](const auto& file) { return file.first == test.taken; });
        // A name that is not in the list must be one of the others, and those hold the
        // DORINFOx.DEF text.
        const std::string text = named != files.end() ? named->second : Text(DorInfoLines());
        // Compared with the names left in, and parsed under the found path, because for
        // DORINFOx.DEF the node depends on that name. Each format's reading has its own kind, so
        // the wrong file could not pass.
        EXPECT_EQ(DropFileReading{found->dropFile}, ParseDropFile(In(test.taken), text));
    }
}

// The part after the folder's name and the colon. An empty folder and one with nothing but unknown
// names must give the same words.
constexpr std::string_view NoDropFile = "is a directory without a drop file (DOOR32.SYS, DOOR.SYS, CHAIN.TXT, "
                                        "DOORFILE.SR, SFDOORS.DAT, DORINFOx.DEF, in any case)";

// 6 formats are all of them, 1 DORINFO1.DEF alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropFileInAFolder,
    testing::Values(
        FolderCase{"EveryFormatDoor32First", 6, {}, "door32.sys", ""}, FolderCase{"DoorSysNext", 5, {}, "DOOR.SYS", ""},
        FolderCase{"ChainTxtNext", 4, {}, "CHAIN.TXT", ""}, FolderCase{"DoorFileSrNext", 3, {}, "doorfile.sr", ""},
        FolderCase{"SfDoorsNext", 2, {}, "SFDOORS.DAT", ""}, FolderCase{"DorInfoLast", 1, {}, "DORINFO1.DEF", ""},
        FolderCase{"OtherNamesAreNotLookedAt",
                   1,
                   {"door32.sys.bak", "DORINFO10.DEF", "news.txt", "DOOR32"},
                   "DORINFO1.DEF",
                   ""},
        FolderCase{"DorInfoWithoutNode", 0, {"dorinfo.def"}, "dorinfo.def", ""},
        FolderCase{"Empty", 0, {}, "", std::string{NoDropFile}},
        FolderCase{"NoneOfTheNames", 0, {"door.txt", "DORINFO10.DEF"}, "", std::string{NoDropFile}},
        // Two nodes' files, or one name in two cases: either may be
        // another caller's.
        FolderCase{
            "TwoNodesDorInfo",
            1,
            {"DORINFO2.DEF"},
            "",
            "holds \"DORINFO1.DEF\" and \"DORINFO2.DEF\", which may be different callers': name the one to read"},
        FolderCase{"OneNameInTwoCases",
                   6,
                   {"DOOR32.SYS"},
                   "",
                   "holds \"DOOR32.SYS\" and \"door32.sys\", which may be different callers': name the one to read"}),
    [](const testing::TestParamInfo<FolderCase>& param) { return std::string{param.param.name}; });

// The file taken is read as any other, and a bad one is refused, not
// passed over for the next.
TEST_F(FindDropFileTest, TheFileTakenInAFolderIsNamedInItsProblem)
{
    // A good file of the next format, so that passing over the bad one would succeed and be
    // noticed.
    Write("DOOR.SYS", Text(DoorSysShortLines()));
    // Four lines out of eleven: the name settles which file is read, and the file then fails on
    // its count.
    Write("DOOR32.SYS", Text(FirstLines(Door32Lines(), 4)));
    // The folder was given but the problem names the file in it, which is the one the sysop has to
    // look at.
    EXPECT_EQ(Loaded(directory_.string()),
              DropFileReading{Problem{"\"" + In("DOOR32.SYS") + "\": 4 lines, but DOOR32.SYS has 11"}});
    // Replaces the file from above by an empty one. An empty file is still the one taken, so the
    // search does not treat it as absent.
    Write("DOOR32.SYS", "");
    EXPECT_EQ(Loaded(directory_.string()), DropFileReading{Problem{"\"" + In("DOOR32.SYS") + "\": the file is empty"}});
}

TEST_F(FindDropFileTest, TheExactNameIsReadWithoutANotice)
{
    // The two names differ only in case, so this test needs a file system that tells them apart.
    Write("door32.sys", Text(Door32Lines()));
    // Too short to be read, so picking this one instead of the exact name would turn the result
    // into a problem.
    Write("DOOR32.SYS", Text(FirstLines(Door32Lines(), 4)));
    // Named without a folder search, so the second file in another case makes no doubt about which
    // is meant. The folder cases refuse the same pair, since there no name was given.
    const colourpager::Result<FoundDropFile> found = LoadDropFile(In("door32.sys"));
    ASSERT_TRUE(found) << found.Failure().line;
    EXPECT_EQ(found->path, In("door32.sys"));
    // Nothing was chosen on the sysop's behalf, so there is nothing to tell.
    EXPECT_EQ(found->notice, std::nullopt);
}

// A link to the node's folder is followed as a link on the way to a file
// is; one to a file is refused, as it is when named itself.
TEST_F(FindDropFileTest, ALinkToTheFolderIsWalkedInto)
{
    // A real folder below the test's own, where the link is to lead.
    ASSERT_EQ(::mkdir(In("temp1").c_str(), 0700), 0);
    Write("temp1/DOOR.SYS", Text(DoorSysShortLines()));
    // The target is relative and is resolved from the folder the link lies in, so it works
    // wherever the temporary folder is.
    ASSERT_EQ(::symlink("temp1", In("node1").c_str()), 0);
    const colourpager::Result<FoundDropFile> found = LoadDropFile(In("node1"));
    ASSERT_TRUE(found) << found.Failure().line;
    // The path keeps the link's name as it was given and is not resolved to temp1, so the messages
    // stay recognisable to the one who wrote the option.
    EXPECT_EQ(found->path, In("node1") + "/DOOR.SYS");
    EXPECT_EQ(ForTheDisplay(found->dropFile), DropFileReading{DoorSys(true, 24, 3600s)});

    // Leads to the same good file that was just read through the folder. The content is thus not
    // the reason for the refusal; the link in the file's own place is.
    ASSERT_EQ(::symlink("temp1/DOOR.SYS", In("door.sys").c_str()), 0);
    // The exact name exists here as a link, so it is refused and no search for the name in another
    // case follows.
    EXPECT_EQ(Loaded(In("door.sys")),
              DropFileReading{Problem{"\"" + In("door.sys") + "\": is a symbolic link: refused"}});
}

// A name given in one case and the names that are really there. The file taken is expected to come
// with a notice, because it is not the one that was named.
struct OtherCaseCase {
    const char* name;
    std::string given;
    std::vector<std::string> present; // each holds the format's good file
    std::string taken;                // empty: refused
    std::string problem;              // after the given path's quoted name
};

void PrintTo(const OtherCaseCase& value, std::ostream* out)
{
    *out << value.name;
}

// Shares the folder helpers with DropFileInAFolder but looks up a file's name and not a folder's.
class DropFileInAnotherCase : public FindDropFileTest, public testing::WithParamInterface<OtherCaseCase> {};

// The good file of the format the name is.
std::string GoodFileNamed(const std::string& name)
{
    // Both sides are brought to lower case, so "door.sys" and "DOOR.SYS" find the same good text.
    const std::string lower = colourpager::LowerCase(name);
    // The names in the list stay different in lower case, so the first hit is the only one.
    for (const auto& [fileName, text] : EveryFormat())
        if (colourpager::LowerCase(fileName) == lower)
            return text;
    // For a name of no format, such as node1.drop: this content can be recognised by itself, so
    // the file is good under any name.
    return Text(Door32Lines());
}

TEST_P(DropFileInAnotherCase, IsTheOneNameThatDiffersOnlyInCase)
{
    const OtherCaseCase& test = GetParam();
    // Each file gets good content of its own format, so a wrong choice would give a reading of
    // another kind or from another path and not a mere parse error.
    for (const std::string& name : test.present)
        Write(name, GoodFileNamed(name));
    // The name given is not among those present in any case of the list, so the search for other
    // cases always has to run.
    const colourpager::Result<FoundDropFile> found = LoadDropFile(In(test.given));
    if (test.taken.empty()) {
        // A file wrongly taken is turned into its reading here, so that the failure shows what was
        // read and not just that something was.
        EXPECT_EQ(DropFileReading{found ? DropFileReading{found->dropFile} : found.Failure()},
                  DropFileReading{Problem{"\"" + In(test.given) + "\": " + test.problem}});
        // Nothing was found, so there is no path or notice left to check.
        return;
    }
    ASSERT_TRUE(found) << found.Failure().line;
    // The name as it is on disk, not as it was typed.
    EXPECT_EQ(found->path, In(test.taken));
    // The notice gives both names, so a typing slip in the option can be seen even though the run
    // went on.
    EXPECT_EQ(found->notice, "--dropfile \"" + In(test.given) + "\" is missing: read \"" + In(test.taken) +
                                 "\", its name in another case");
    // The expected reading is worked out from the name found, since the case of the name may not
    // change what the format is.
    EXPECT_EQ(DropFileReading{found->dropFile}, ParseDropFile(In(test.taken), GoodFileNamed(test.taken)));
}

// The pair of DOOR.SYS and door32.sys shows that one wrong case does not lead to the neighbour's
// format. With door32.sys and DORINFO1.DEF present, a missing door.sys is still refused: a file
// that was named is not replaced by another format, as it would be when a folder is given. Two
// candidates are refused as well, since either may belong to another caller.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropFileInAnotherCase,
    testing::Values(
        // Mystic writes door32.sys but DOOR.SYS.
        OtherCaseCase{"DoorSysOfMystic", "door.sys", {"DOOR.SYS", "door32.sys"}, "DOOR.SYS", ""},
        OtherCaseCase{"Door32OfMystic", "DOOR32.SYS", {"DOOR.SYS", "door32.sys"}, "door32.sys", ""},
        OtherCaseCase{"ChainTxt", "chain.txt", {"CHAIN.TXT"}, "CHAIN.TXT", ""},
        OtherCaseCase{"DorInfo", "dorinfo1.def", {"DORINFO1.DEF"}, "DORINFO1.DEF", ""},
        OtherCaseCase{"AnyNameAtAll", "Node1.Drop", {"node1.drop"}, "node1.drop", ""},
        OtherCaseCase{"NoneInAnyCase", "door.sys", {"door32.sys", "DORINFO1.DEF"}, "", "No such file or directory"},
        OtherCaseCase{"TwoInOtherCases",
                      "Door.Sys",
                      {"DOOR.SYS", "door.sys"},
                      "",
                      "is missing, and \"DOOR.SYS\" and \"door.sys\" are its name in other cases: name the one to "
                      "read"}),
    [](const testing::TestParamInfo<OtherCaseCase>& param) { return std::string{param.param.name}; });

// What may be planted at a drop file's name is refused as surely where the
// name is found in its folder or in another case.
TEST_P(LoadPlantedDropFile, IsRefusedWhenFoundInItsFolder)
{
    // This test belongs to the same suite as the one that names the path directly, so the cases
    // given for that suite run here too.
    const PlantedCase& test = GetParam();
    if (test.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a device";
    const std::string secret = Write("shadow", std::string{SecretLine} + "\n");
    // Lower case on purpose, so that the second look-up below can ask for it in capitals.
    const std::string path = (directory_ / "door32.sys").string();
    test.plant(path, secret);
    // The folder's search finds the name, and the file behind it must then meet the same checks as
    // one named directly. The problem names the file and not the folder.
    EXPECT_EQ(Loaded(directory_.string()), DropFileReading{Problem{"\"" + path + "\": " + test.said}});
    // Found through its other case, the thing is refused under the name it really has. Neither way
    // round may skip the check of what kind of file it is.
    EXPECT_EQ(Loaded((directory_ / "DOOR32.SYS").string()), DropFileReading{Problem{"\"" + path + "\": " + test.said}});
}

} // namespace

namespace {

// The drop files real BBSes wrote, as they were but for the BBS's folder:
// read whole, names included. These Mystic BBS 1.10 wrote for caller1 on
// node 1 (menu commands D3, DG, DD and DC).
constexpr std::string_view MysticDorInfo1Def = "Pager Test BBS\n"
                                               "Sysop\n"
                                               "\n"
                                               "COM1\n"
                                               "38400 BAUD,N,8,1\n"
                                               "0\n"
                                               "caller1\n"
                                               "\n"
                                               "Loopback\n"
                                               "1\n"
                                               "20\n"
                                               "120\n"
                                               "-1\n";
constexpr std::string_view MysticChainTxt = "2\n"
                                            "caller1\n"
                                            "caller1\n"
                                            "\n"
                                            "58\n"
                                            "M\n"
                                            "0\n"
                                            "00/00/80\n"
                                            "80\n"
                                            "25\n"
                                            "20\n"
                                            "0\n"
                                            "0\n"
                                            "1\n"
                                            "1\n"
                                            "7200\n"
                                            "/mystic/text/\n"
                                            "/mystic/data/\n"
                                            "SYSOP.1\n"
                                            "38400\n"
                                            "1\n"
                                            "Pager Test BBS\n"
                                            "Sysop\n"
                                            "81294\n"
                                            "0\n"
                                            "0\n"
                                            "0\n"
                                            "0\n"
                                            "0\n"
                                            "8N1\n";
// A telnet caller whose handle is 0. The number is expected in the reading as it stands, since 0
// is a value and not the sign of a missing one.
constexpr std::string_view MysticDoor32Sys = "2\n"
                                             "0\n"
                                             "38400\n"
                                             "Mystic 1.10 A38\n"
                                             "2\n"
                                             "caller1\n"
                                             "caller1\n"
                                             "20\n"
                                             "120\n"
                                             "1\n"
                                             "1\n";
constexpr std::string_view MysticDoorSys = "COM1:\n"
                                           "38400\n"
                                           "8\n"
                                           "1\n"
                                           "38400\n"
                                           "Y\n"
                                           "N\n"
                                           "Y\n"
                                           "Y\n"
                                           "caller1\n"
                                           "Loopback\n"
                                           "\n"
                                           "\n"
                                           "SECRET1\n"
                                           "20\n"
                                           "1\n"
                                           "00/00/80\n"
                                           "7200\n"
                                           "120\n"
                                           "GR\n"
                                           "25\n"
                                           "N\n"
                                           "\n"
                                           "\n"
                                           "\n"
                                           "2\n"
                                           "\n"
                                           "0\n"
                                           "0\n"
                                           "0\n"
                                           "10000\n"
                                           "2440000\n"
                                           "/mystic/data/\n"
                                           "/mystic/msgs/\n"
                                           "Sysop\n"
                                           "caller1\n"
                                           "00:00\n"
                                           "Y\n"
                                           "N\n"
                                           "Y\n"
                                           "3\n"
                                           "0\n"
                                           "00/00/00\n"
                                           "00:00\n"
                                           "00:00\n"
                                           "32768\n"
                                           "0\n"
                                           "0\n"
                                           "0\n"
                                           "\n"
                                           "0\n"
                                           "0\n";

// And those WWIV 5.9 wrote for CALLER1 (handle caller1) on node 1, all
// named in lower case: CHAIN.TXT of 37 lines with its seconds left as
// "2985.00", DORINFO1.DEF of 12 lines in CR LF, DOOR.SYS's port without its
// colon, and DOOR32.SYS with its time left in seconds where minutes belong,
// which is read as minutes, as the format has it.
constexpr std::string_view WwivChainTxt = "2\n"
                                          "CALLER1\n"
                                          "caller1\n"
                                          "\n"
                                          "37\n"
                                          "N\n"
                                          "    100.00\n"
                                          "Never.\n"
                                          "80\n"
                                          "25\n"
                                          "50\n"
                                          "0\n"
                                          "0\n"
                                          "1\n"
                                          "1\n"
                                          "    2985.00\n"
                                          "/wwiv/gfiles\n"
                                          "/wwiv/data\n"
                                          "inst-001.log\n"
                                          "38400\r\n"
                                          "1\n"
                                          "My WWIV BBS\n"
                                          "The New Sysop\n"
                                          "81511\n"
                                          "15\n"
                                          "0\n"
                                          "0\n"
                                          "0\n"
                                          "0\n"
                                          "8N1\n"
                                          "38400\n"
                                          "0\n"
                                          "N\n"
                                          "N\n"
                                          "N\n"
                                          "0\n"
                                          "0\n";
constexpr std::string_view WwivDorInfo1Def = "My WWIV BBS\r\n"
                                             "The New Sysop\r\n"
                                             "\r\n"
                                             "COM1\r\n"
                                             "38400 BAUD,N,8,1\r\n"
                                             "0\r\n"
                                             "CALLER1\r\n"
                                             "\r\n"
                                             "Loopback, LO\r\n"
                                             "1\r\n"
                                             "50\r\n"
                                             "48\r\n";
constexpr std::string_view WwivDoorSys = "COM1\n"
                                         "38400\n"
                                         "8\n"
                                         "1\n"
                                         "38400\n"
                                         "Y\n"
                                         "N\n"
                                         "N\n"
                                         "N\n"
                                         "caller1\n"
                                         "Loopback, LO\n"
                                         "555-555-5555\n"
                                         "caller1\n"
                                         "X\n"
                                         "50\n"
                                         "1\n"
                                         "Never.\n"
                                         "2880\n"
                                         "48\n"
                                         "GR\n"
                                         "25\n"
                                         "N\n"
                                         "1,2,3\n"
                                         "0\n"
                                         "12/31/99\n"
                                         "2\n"
                                         "Y\n"
                                         "0\n"
                                         "0\n"
                                         "0\n"
                                         "0\n"
                                         "01/01/90\n"
                                         "/wwiv/data\n"
                                         "/wwiv/gfiles\n"
                                         "The New Sysop\n"
                                         "CALLER1\n"
                                         "00:01\n"
                                         "Y\n"
                                         "N\n"
                                         "N\n"
                                         "7\n"
                                         "0\n"
                                         "Never.\n"
                                         "22:38\n"
                                         "00:01\n"
                                         "99\n"
                                         "0\n"
                                         "0\n"
                                         "0\n"
                                         "\n"
                                         "1\n"
                                         "0\n";
constexpr std::string_view WwivDoor32Sys = "0\n"
                                           "4\n"
                                           "38400\n"
                                           "WWIV 5.9.0\n"
                                           "2\n"
                                           "caller1\n"
                                           "CALLER1\n"
                                           "50\n"
                                           "2880\n"
                                           "1\n"
                                           "1\n";

// A whole file and its full reading, with the names in it, unlike the good cases above.
struct WrittenCase {
    const char* name;
    std::string fileName;
    // A view is enough, because the texts are constants that last as long as the program.
    std::string_view text;
    // Written out through Named(), so each case shows the node and the name beside the rest of the
    // reading.
    DropFile reading;
};

void PrintTo(const WrittenCase& value, std::ostream* out)
{
    *out << value.name;
}

// Parses from memory; the paths in the cases need not exist.
class WrittenDropFile : public testing::TestWithParam<WrittenCase> {};

TEST_P(WrittenDropFile, GivesTheCallerAsTheBbsDescribedThem)
{
    // Compared without clearing the names, so any field that is off fails the case.
    EXPECT_EQ(ParseDropFile(GetParam().fileName, GetParam().text), DropFileReading{GetParam().reading});
}

// Adds to a reading made by the helpers above the two fields they leave empty. The node may be
// left out, as CHAIN.TXT gives none, but a name is expected from each of these files.
DropFile Named(DropFile dropFile, std::optional<std::string> node, std::string callerName)
{
    // The reading and both texts came in by value, so they can be moved and the caller's own are
    // not touched.
    dropFile.node = std::move(node);
    dropFile.callerName = std::move(callerName);
    return dropFile;
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenDropFile,
                         testing::Values(WrittenCase{"MysticDoor32Sys", "/mystic/temp1/door32.sys", MysticDoor32Sys,
                                                     Named(Door32(true, 120min, 0), "1", "caller1")},
                                         WrittenCase{"MysticDoorSys", "/mystic/temp1/DOOR.SYS", MysticDoorSys,
                                                     Named(DoorSys(true, 25, 7200s), "1", "caller1")},
                                         WrittenCase{"MysticDorInfo1Def", "/mystic/temp1/DORINFO1.DEF",
                                                     MysticDorInfo1Def, Named(DorInfo(true, 120min), "1", "caller1")},
                                         WrittenCase{"MysticChainTxt", "/mystic/temp1/CHAIN.TXT", MysticChainTxt,
                                                     Named(ChainTxt(true, 25, 7200s), std::nullopt, "caller1")},
                                         WrittenCase{"WwivChainTxt", "/wwiv/e/1/temp/chain.txt", WwivChainTxt,
                                                     Named(ChainTxt(true, 25, 2985s), std::nullopt, "CALLER1")},
                                         WrittenCase{"WwivDorInfo1Def", "/wwiv/e/1/temp/dorinfo1.def", WwivDorInfo1Def,
                                                     Named(DorInfo(true, 48min), "1", "CALLER1")},
                                         WrittenCase{"WwivDoorSys", "/wwiv/e/1/temp/door.sys", WwivDoorSys,
                                                     Named(DoorSys(true, 25, 2880s), "1", "CALLER1")},
                                         WrittenCase{"WwivDoor32Sys", "/wwiv/e/1/temp/door32.sys", WwivDoor32Sys,
                                                     Named(Door32(true, 2880min, std::nullopt, 4), "1", "CALLER1")}),
                         [](const testing::TestParamInfo<WrittenCase>& param) {
                             return std::string{param.param.name};
                         });

} // namespace
