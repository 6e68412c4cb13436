// What colourpager does with the drop file a BBS leaves for its door, seen
// from outside: the colour display or the plain one, the page length, the
// closing reset, and the one-line refusal of a file it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/DropFiles.h"
#include "tests/e2e/LogChecks.h"
#include "tests/e2e/ScreenChecks.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

using Lines = std::vector<std::string>;

std::string Joined(const Lines& lines, const std::string& lineEnd)
{
    std::string text;
    for (const auto& line : lines)
        text += line + lineEnd;
    return text;
}

// DOOR32.SYS as a BBS on Linux writes it: comm type, handle, baud, BBS name,
// user number, real name, alias, security level, minutes left, emulation
// (0 plain, 1 ANSI), node.
Lines Door32(const std::string& commType, const std::string& handle, const std::string& emulation,
             const std::string& minutesLeft = "45")
{
    return {commType, handle, "115200",    "Amber Glow BBS", "42", "Ada Lovelace",
            "ada",    "100",  minutesLeft, emulation,        "3"};
}

// The short form of DOOR.SYS (31 lines): the port, the caller's details,
// seconds and minutes left (18, 19), graphics mode (20: GR and RIP are
// ANSI, NG none) and page length (21: 0 or empty is none given).
Lines DoorSys(const std::string& graphics, const std::string& pageLength)
{
    return {"COM1:",    "38400",        "8",          "1",        "38400",    "Y",      "Y",       "N",
            "N",        "Ada Lovelace", "London, UK", "555-0100", "555-0101", "SECRET", "100",     "12",
            "12/24/26", "3600",         "60",         graphics,   pageLength, "N",      "ABCDEFG", "1",
            "12/31/99", "42",           "Z",          "10",       "20",       "0",      "9999"};
}

// CHAIN.TXT as Mystic writes it (30 lines; WWIV's 31 add a log file's name
// after line 19): the handle (2), screen columns and rows (9, 10), ANSI (14:
// 1 yes), seconds left (16).
Lines ChainTxt(const std::string& ansi, const std::string& rows)
{
    return {"1",
            "ada",
            "Ada Lovelace",
            "",
            "36",
            "F",
            "0",
            "01/04/27",
            "80",
            rows,
            "100",
            "0",
            "0",
            ansi,
            "1",
            "7200",
            "/mystic/text/",
            "/mystic/data/",
            "a.log",
            "38400",
            "1",
            "Amber Glow BBS",
            "The Sysop",
            "79200",
            "0",
            "0",
            "0",
            "0",
            "0",
            "8N1"};
}

// DORINFO1.DEF (13 lines): the caller's first and last name (7, 8),
// graphics (10: 0 plain, else ANSI), minutes left (12).
Lines DorInfo(const std::string& graphics)
{
    return {"Amber Glow BBS", "The", "Sysop", "COM1", "38400 BAUD,N,8,1", "0", "ADA", "", "London",
            graphics,         "100", "120",   "-1"};
}

// SFDOORS.DAT (32 lines): the name (2), the password (3), minutes left (7),
// ANSI (10: TRUE or FALSE), node (24).
Lines SfDoors(const std::string& ansi)
{
    Lines lines = {"1", "Ada Lovelace", "hunter2", "Ada", "38400", "1", "45", "79200", "C:\\SF\\", ansi};
    lines.resize(32, "0");
    lines[23] = "3";
    return lines;
}

// DOORFILE.SR (8 lines): the name (1), ANSI (2: 1 yes), screen length (4),
// minutes left (7).
Lines DoorFileSr(const std::string& ansi, const std::string& length)
{
    return {"ada", ansi, "1", length, "38400", "1", "45", "Ada Lovelace"};
}

Lines FirstLines(Lines lines, size_t count)
{
    lines.resize(count);
    return lines;
}

enum class Display { Colour, Plain };

struct DoorWithDropFileCase {
    const char* name;
    std::string fileName;
    std::string contents;
    Display display;
    int pageLength; // the screen rows the pages are cut for
};

// Failures name the case, not its bytes.
void PrintTo(const DoorWithDropFileCase& value, std::ostream* out)
{
    *out << value.name;
}

// The first frame of the More prompt, at column 33 of the page's last row.
std::string MoreFrameAt(int row)
{
    return "\033[" + std::to_string(row) + ";33H";
}

constexpr std::string_view PlainPausePrompt = "-- More (Y/n) --";
// The plain pause prompt, erased with blanks once answered.
const std::string PlainPauseErase = "\r" + std::string(PlainPausePrompt.size(), ' ') + "\r";

size_t LineEndsIn(std::string_view bytes)
{
    size_t count = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string_view::npos; at = bytes.find("\r\n", at + 2))
        ++count;
    return count;
}

class DoorWithDropFile : public testing::TestWithParam<DoorWithDropFileCase> {};

// The caller stops at the first pause: the key is held back long enough for
// the More prompt to draw its first frame.
TEST_P(DoorWithDropFile, ShowsTheFirstPageAsTheCallerCanTakeIt)
{
    const DoorWithDropFileCase& drop = GetParam();
    TempFile dropFile(drop.contents, drop.fileName);
    TempFile text(NumberedLines(120));
    const PipeRun run = RunWithPipes(
        {"--dropfile", dropFile.Path(), "--poll-us", "0", "--key-delay-polls", "1000", text.Path(), "1"}, "n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    const std::string pause = drop.display == Display::Colour ? MoreFrameAt(drop.pageLength)
                                                              : std::string{PlainPausePrompt};
    const size_t pauseAt = run.output.find(pause);
    ASSERT_NE(pauseAt, std::string::npos) << "no pause on row " << drop.pageLength;
    EXPECT_EQ(LineEndsIn(std::string_view{run.output}.substr(0, pauseAt)), drop.pageLength - 1)
        << "the page is not cut for " << drop.pageLength << " rows";
    EXPECT_NE(RenderedText(run.output, drop.pageLength).find(NumberedLine(drop.pageLength - 1)), std::string::npos)
        << "the page's last line is not shown";

    if (drop.display == Display::Colour) {
        EXPECT_TRUE(run.output.ends_with("\033[0m\r\n")) << "no closing reset";
    } else {
        EXPECT_EQ(run.output.find('\033'), std::string::npos) << "a caller without ANSI got an escape sequence";
        EXPECT_TRUE(run.output.ends_with(PlainPauseErase + "\r\n")) << "no closing line end";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorWithDropFile,
    testing::Values(
        DoorWithDropFileCase{"Door32LocalAnsi", "door32.sys", Joined(Door32("0", "0", "1"), "\n"), Display::Colour, 24},
        DoorWithDropFileCase{"Door32AsciiCrLf", "DOOR32.SYS", Joined(Door32("0", "0", "0"), "\r\n"), Display::Plain,
                             24},
        // A stdio door whose BBS still names a socket the door never got.
        DoorWithDropFileCase{"Door32SocketNotOpen", "door32.sys", Joined(Door32("2", "250", "1"), "\r\n"),
                             Display::Colour, 24},
        // An open descriptor that is no socket (here the input pipe) is not the caller's connection.
        DoorWithDropFileCase{"Door32HandleOfAPipe", "Door32.Sys", Joined(Door32("2", "0", "1"), "\n"), Display::Colour,
                             24},
        DoorWithDropFileCase{"DoorSysAnsi24", "door.sys", Joined(DoorSys("GR", "24"), "\n"), Display::Colour, 24},
        DoorWithDropFileCase{"DoorSysAnsi50CrLf", "DOOR.SYS", Joined(DoorSys("GR", "50"), "\r\n"), Display::Colour, 50},
        DoorWithDropFileCase{"DoorSysAscii50", "Door.Sys", Joined(DoorSys("NG", "50"), "\r\n"), Display::Plain, 50},
        DoorWithDropFileCase{"DoorSysAscii24KnownByContent", "node7.drop", Joined(DoorSys("NG", "24"), "\n"),
                             Display::Plain, 24},
        // A RIP terminal speaks ANSI too.
        DoorWithDropFileCase{"DoorSysRip30", "door.sys", Joined(DoorSys("RIP", "30"), "\r\n"), Display::Colour, 30},
        DoorWithDropFileCase{"DoorSysLowerCaseRip24", "DOOR.SYS", Joined(DoorSys("rip", "24"), "\n"), Display::Colour,
                             24},
        // Lines ended CR CR LF, as CR LF written through a text-mode file ends them.
        DoorWithDropFileCase{"DoorSysAnsi50CrCrLf", "door.sys", Joined(DoorSys("GR", "50"), "\r\r\n"), Display::Colour,
                             50},
        DoorWithDropFileCase{"DoorSysAscii30CrCrLfKnownByContent", "node7.drop", Joined(DoorSys("NG", "30"), "\r\r\n"),
                             Display::Plain, 30},
        DoorWithDropFileCase{"Door32AnsiCrCrLf", "door32.sys", Joined(Door32("0", "0", "1"), "\r\r\n"), Display::Colour,
                             24},
        DoorWithDropFileCase{"Door32AsciiCrCrLf", "door32.sys", Joined(Door32("0", "0", "0"), "\r\r\n"), Display::Plain,
                             24},
        // A page length of 0, or none, is not given: with no rows known
        // elsewhere (pipes, no answer) the screen length is 24, and the
        // pages are still cut.
        DoorWithDropFileCase{"DoorSysPageLengthZero", "door.sys", Joined(DoorSys("GR", "0"), "\r\n"), Display::Colour,
                             24},
        DoorWithDropFileCase{"DoorSysPageLengthZeroAscii", "door.sys", Joined(DoorSys("NG", "0"), "\r\n"),
                             Display::Plain, 24},
        DoorWithDropFileCase{"DoorSysPageLengthEmptyCrCrLf", "door.sys", Joined(DoorSys("RIP", ""), "\r\r\n"),
                             Display::Colour, 24},
        DoorWithDropFileCase{"ChainTxtAnsi30", "CHAIN.TXT", Joined(ChainTxt("1", "30"), "\n"), Display::Colour, 30},
        DoorWithDropFileCase{"ChainTxtPlain40CrLf", "chain.txt", Joined(ChainTxt("0", "40"), "\r\n"), Display::Plain,
                             40},
        DoorWithDropFileCase{"DorInfo1Ansi", "DORINFO1.DEF", Joined(DorInfo("1"), "\n"), Display::Colour, 24},
        DoorWithDropFileCase{"DorInfoPlainCrLf", "dorinfo.def", Joined(DorInfo("0"), "\r\n"), Display::Plain, 24},
        DoorWithDropFileCase{"SfDoorsAnsi", "SFDOORS.DAT", Joined(SfDoors("TRUE"), "\r\n"), Display::Colour, 24},
        DoorWithDropFileCase{"SfDoorsPlain", "sfdoors.dat", Joined(SfDoors("FALSE"), "\n"), Display::Plain, 24},
        DoorWithDropFileCase{"DoorFileSrAnsi30", "DOORFILE.SR", Joined(DoorFileSr("1", "30"), "\r\n"), Display::Colour,
                             30},
        DoorWithDropFileCase{"DoorFileSrPlain50", "doorfile.sr", Joined(DoorFileSr("0", "50"), "\n"), Display::Plain,
                             50}),
    [](const testing::TestParamInfo<DoorWithDropFileCase>& param) { return std::string{param.param.name}; });

// A caller whose time is already up sees only the closing reset and why.
TEST(DropFileTimeLeft, NoMinutesLeftEndsTheSessionBeforeThePage)
{
    TempFile dropFile(Joined(Door32("0", "0", "1", "0"), "\r\n"), "door32.sys");
    TempFile text(NumberedLines(60));
    const PipeRun run = RunClosingInputAfter({"--dropfile", dropFile.Path(), "--poll-us", "0", text.Path()},
                                             "Goodbye!");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "\033[0m\r\nYour time is up. Goodbye!\r\n");
    EXPECT_EQ(run.errors, "colourpager: session ended: the caller's time ran out\n");
}

struct DoorRefusingDropFileCase {
    const char* name;
    std::string fileName;
    std::optional<std::string> contents; // none: the file does not exist
};

// Failures name the case, not its bytes.
void PrintTo(const DoorRefusingDropFileCase& value, std::ostream* out)
{
    *out << value.name;
}

class DoorRefusingDropFile : public testing::TestWithParam<DoorRefusingDropFileCase> {};

// The BBS's log gets one line naming the file; the caller gets nothing.
TEST_P(DoorRefusingDropFile, IsRefusedInOneLineBeforeAnythingIsShown)
{
    const DoorRefusingDropFileCase& drop = GetParam();
    TempFile dropFile(drop.contents.value_or(""), drop.fileName);
    const std::string path = drop.contents ? dropFile.Path() : dropFile.Path() + ".missing";
    TempFile text(NumberedLines(60));
    const PipeRun run = RunWithPipes({"--dropfile", path, "--poll-us", "0", text.Path()}, "n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(run.errors.starts_with("colourpager: \"" + path + "\":")) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_TRUE(run.errors.ends_with("\n")) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorRefusingDropFile,
    testing::Values(
        DoorRefusingDropFileCase{"Door32Short", "door32.sys", Joined(FirstLines(Door32("2", "7", "1"), 6), "\n")},
        DoorRefusingDropFileCase{"DoorSysShortCrLf", "DOOR.SYS", Joined(FirstLines(DoorSys("GR", "24"), 19), "\r\n")},
        DoorRefusingDropFileCase{"DoorSysOneLineShortCrCrLf", "door.sys",
                                 Joined(FirstLines(DoorSys("GR", "24"), 30), "\r\r\n")},
        DoorRefusingDropFileCase{"Garbage", "drop.txt", "Welcome to the board!\nPress any key\n"},
        DoorRefusingDropFileCase{"Empty", "door32.sys", ""},
        DoorRefusingDropFileCase{"PageLengthNotANumber", "door.sys", Joined(DoorSys("GR", "many"), "\n")},
        DoorRefusingDropFileCase{"Missing", "door32.sys", std::nullopt},
        DoorRefusingDropFileCase{"ChainTxtShort", "chain.txt", Joined(FirstLines(ChainTxt("1", "25"), 16), "\n")},
        DoorRefusingDropFileCase{"DorInfoShortCrLf", "DORINFO1.DEF", Joined(FirstLines(DorInfo("1"), 11), "\r\n")},
        DoorRefusingDropFileCase{"SfDoorsShort", "SFDOORS.DAT", Joined(FirstLines(SfDoors("TRUE"), 24), "\r\n")},
        DoorRefusingDropFileCase{"DoorFileSrShort", "DOORFILE.SR", Joined(FirstLines(DoorFileSr("1", "25"), 4), "\n")},
        DoorRefusingDropFileCase{"SfDoorsAnsiNeitherWord", "SFDOORS.DAT", Joined(SfDoors("ANSI"), "\n")}),
    [](const testing::TestParamInfo<DoorRefusingDropFileCase>& param) { return std::string{param.param.name}; });

// What someone who can write a node's folder might leave in place of its
// drop file, for a root door to read: refused at once in one line, with
// nothing of what it leads to read or shown, and nothing to the caller.
struct PlantedDropFileCase {
    const char* name;
    // Plants it in the folder; gives the path the door is given.
    std::function<std::string(const std::string& folder, const std::string& secret)> plant;
    std::string said;
    bool needsRoot = false;
};

void PrintTo(const PlantedDropFileCase& value, std::ostream* out)
{
    *out << value.name;
}

// A node's folder of the test's own, removed with all it holds.
class NodeFolder {
public:
    NodeFolder()
    {
        char pattern[] = "/tmp/colourpager-node-XXXXXX";
        EXPECT_NE(::mkdtemp(pattern), nullptr);
        path_ = pattern;
    }
    ~NodeFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    NodeFolder(const NodeFolder&) = delete;
    NodeFolder& operator=(const NodeFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class DoorWithPlantedDropFile : public testing::TestWithParam<PlantedDropFileCase> {};

constexpr std::string_view SecretLine = "root:*:20228:0:99999:7:::";

TEST_P(DoorWithPlantedDropFile, IsRefusedAtOnceWithoutQuotingIt)
{
    const PlantedDropFileCase& test = GetParam();
    if (test.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a device or give a folder to another user";
    const NodeFolder folder;
    const std::string secret = folder.Path() + "/shadow";
    std::ofstream(secret) << SecretLine << "\n";
    const std::string path = test.plant(folder.Path(), secret);
    TempFile text(NumberedLines(60));
    const PipeRun run = RunWithPipes({"--dropfile", path, "--poll-us", "0", text.Path()}, "n");
    EXPECT_EQ(run.status, 2) << "-1: still waiting at the deadline";
    EXPECT_EQ(run.output, "");
    std::string said = test.said;
    if (const size_t at = said.find("<folder>"); at != std::string::npos)
        said.replace(at, 8, folder.Path());
    EXPECT_EQ(run.errors, "colourpager: \"" + path + "\": " + said + "\n");
    EXPECT_EQ(run.errors.find("root:"), std::string::npos) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorWithPlantedDropFile,
    testing::Values(PlantedDropFileCase{"ALinkToAnotherFile",
                                        [](const std::string& folder, const std::string& secret) {
                                            const std::string path = folder + "/door32.sys";
                                            EXPECT_EQ(::symlink(secret.c_str(), path.c_str()), 0);
                                            return path;
                                        },
                                        "is a symbolic link: refused"},
                    PlantedDropFileCase{"AFifo",
                                        [](const std::string& folder, const std::string&) {
                                            const std::string path = folder + "/door32.sys";
                                            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                                            return path;
                                        },
                                        "is a FIFO, not a file: refused"},
                    PlantedDropFileCase{"ADevice",
                                        [](const std::string& folder, const std::string&) {
                                            const std::string path = folder + "/door32.sys";
                                            EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, 5)), 0);
                                            return path;
                                        },
                                        "is a device, not a file: refused", true},
                    PlantedDropFileCase{"TheNullDevice",
                                        [](const std::string&, const std::string&) { return "/dev/null"; },
                                        "is a device, not a file: refused"},
                    PlantedDropFileCase{"InAFolderBelowAnotherUsers",
                                        [](const std::string& folder, const std::string&) {
                                            EXPECT_EQ(::mkdir((folder + "/bbs").c_str(), 0755), 0);
                                            EXPECT_EQ(::mkdir((folder + "/bbs/node1").c_str(), 0755), 0);
                                            std::ofstream(folder + "/bbs/node1/door32.sys") << "0\n";
                                            EXPECT_EQ(::chown((folder + "/bbs").c_str(), 65534, 65534), 0);
                                            return folder + "/bbs/node1/door32.sys";
                                        },
                                        "the directory \"<folder>/bbs\" above it can be written by others (mode 0755, "
                                        "owner 65534): refused",
                                        true}),
    [](const testing::TestParamInfo<PlantedDropFileCase>& param) { return std::string{param.param.name}; });

// A door line that names the drop file's folder, or its name in another
// case than the BBS wrote: the file found is read, one notice names it, and
// --check names it too.
struct FoundDropFileCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // in the node's folder: name, contents
    std::string given;                                      // after the folder's path
    std::string taken;                                      // the file read, in the folder
    std::string notice;                                     // with FOLDER for the folder's path
    int pageLength;                                         // the rows the first page is cut for
};

void PrintTo(const FoundDropFileCase& value, std::ostream* out)
{
    *out << value.name;
}

class DoorWithFoundDropFile : public testing::TestWithParam<FoundDropFileCase> {};

std::string WithFolder(std::string text, const std::string& folder)
{
    for (size_t at = text.find("FOLDER"); at != std::string::npos; at = text.find("FOLDER", at + folder.size()))
        text.replace(at, 6, folder);
    return text;
}

TEST_P(DoorWithFoundDropFile, ReadsItAndSaysWhich)
{
    const FoundDropFileCase& test = GetParam();
    const NodeFolder folder;
    for (const auto& [name, contents] : test.files)
        std::ofstream(folder.Path() + "/" + name, std::ios::binary) << contents;
    const std::string log = folder.Path() + "/colourpager.log";
    TempFile text(NumberedLines(120));
    const PipeRun run = RunWithPipes({"--dropfile", folder.Path() + test.given, "--log", log, "--poll-us", "0",
                                      "--key-delay-polls", "1000", text.Path(), "1"},
                                     "n");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string notice = WithFolder(test.notice, folder.Path());
    EXPECT_EQ(run.errors, "colourpager: " + notice + "\n");
    const size_t pauseAt = run.output.find(MoreFrameAt(test.pageLength));
    ASSERT_NE(pauseAt, std::string::npos) << "no pause on row " << test.pageLength;
    EXPECT_EQ(LineEndsIn(std::string_view{run.output}.substr(0, pauseAt)), test.pageLength - 1);

    // The notice went where notices go while standard error is not the
    // caller's: there, and not into the log too.
    EXPECT_EQ(NoticesOf(LinesOf(ReadFile(log))).size(), 0u) << ReadFile(log);

    const PipeRun check = RunWithPipes({"--check", "--dropfile", folder.Path() + test.given, text.Path()});
    EXPECT_EQ(check.status, 0) << check.errors;
    EXPECT_NE(check.output.find("drop file: \"" + folder.Path() + "/" + test.taken + "\" ("), std::string::npos)
        << check.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorWithFoundDropFile,
    testing::Values(
        // Mystic's node folder after D3 and DG: door32.sys and DOOR.SYS.
        FoundDropFileCase{
            "FolderOfMystic",
            {{"door32.sys", Joined(Door32("0", "0", "1"), "\n")}, {"DOOR.SYS", Joined(DoorSys("GR", "40"), "\n")}},
            "",
            "door32.sys",
            "--dropfile \"FOLDER\" is a directory: read \"FOLDER/door32.sys\" in it",
            24},
        FoundDropFileCase{
            "FolderWithTrailingSlashChainTxtBeforeDorInfo",
            {{"CHAIN.TXT", Joined(ChainTxt("1", "30"), "\n")}, {"DORINFO1.DEF", Joined(DorInfo("1"), "\n")}},
            "/",
            "CHAIN.TXT",
            "--dropfile \"FOLDER/\" is a directory: read \"FOLDER/CHAIN.TXT\" in it",
            30},
        FoundDropFileCase{
            "DoorSysInAnotherCase",
            {{"door32.sys", Joined(Door32("0", "0", "1"), "\n")}, {"DOOR.SYS", Joined(DoorSys("GR", "40"), "\r\n")}},
            "/door.sys",
            "DOOR.SYS",
            "--dropfile \"FOLDER/door.sys\" is missing: read \"FOLDER/DOOR.SYS\", its name in another "
            "case",
            40}),
    [](const testing::TestParamInfo<FoundDropFileCase>& param) { return std::string{param.param.name}; });

// A folder without a drop file, or with two nodes' DORINFOx.DEF, is refused
// in one line before anything is shown.
TEST(DoorWithDropFileFolder, WithoutOneDropFileIsRefused)
{
    const NodeFolder folder;
    TempFile text(NumberedLines(60));
    std::ofstream(folder.Path() + "/news.txt") << "news\n";
    PipeRun run = RunWithPipes({"--dropfile", folder.Path(), "--poll-us", "0", text.Path()}, "n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "colourpager: \"" + folder.Path() +
                              "\": is a directory without a drop file (DOOR32.SYS, DOOR.SYS, CHAIN.TXT, DOORFILE.SR, "
                              "SFDOORS.DAT, DORINFOx.DEF, in any case)\n");

    std::ofstream(folder.Path() + "/DORINFO1.DEF") << Joined(DorInfo("1"), "\n");
    std::ofstream(folder.Path() + "/DORINFO2.DEF") << Joined(DorInfo("0"), "\n");
    run = RunWithPipes({"--dropfile", folder.Path(), "--poll-us", "0", text.Path()}, "n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "colourpager: \"" + folder.Path() +
                              "\": holds \"DORINFO1.DEF\" and \"DORINFO2.DEF\", which may be different callers': name "
                              "the one to read\n");
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// A BBS that sizes every stdio door's pseudo-terminal 80 by 25, whatever the
// caller's window: the door asks the caller's terminal all the same, and its
// answer wins. With no answer, the pseudo-terminal's size stands.
struct SizedWronglyCase {
    const char* name;
    bool answers;
    int moreRow;
};

void PrintTo(const SizedWronglyCase& value, std::ostream* out)
{
    *out << value.name;
}

class PseudoTerminalSizedWrongly : public testing::TestWithParam<SizedWronglyCase> {};

TEST_P(PseudoTerminalSizedWrongly, TheTerminalsAnswerWins)
{
    TempFile dropFile(AnsiCallerDoorSys, "DOOR.SYS");
    TempFile text(NumberedLines(100));
    PtySetup setup;
    setup.rows = 25;
    setup.screenRows = 40;
    setup.answers = GetParam().answers;
    PtyChild child({"--dropfile", dropFile.Path(), "--poll-us", "50", text.Path(), "1"}, Feed::Cp437, setup);
    const int row = GetParam().moreRow;
    ASSERT_TRUE(child.WaitFor([&](const screen::Screen& screen) { return ShowsMoreOnRow(screen, row); }))
        << child.Screen().Text();
    EXPECT_EQ(child.Screen().RowText(row - 1), NumberedLine(row - 1));
    EXPECT_EQ(child.Screen().RowText(row + 1), "");
    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0);
}

// The same for the width: a caller whose terminal answers 40 columns gets
// the plain display, though the pseudo-terminal says 80.
TEST(PseudoTerminalSizedWrongly, ANarrowTerminalsAnswerWins)
{
    TempFile dropFile(AnsiCallerDoorSys, "DOOR.SYS");
    TempFile text(NumberedLines(100));
    PtySetup setup;
    setup.screenColumns = 40;
    PtyChild child({"--dropfile", dropFile.Path(), "--poll-us", "50", text.Path(), "1"}, Feed::Cp437, setup);
    ASSERT_TRUE(child.WaitFor([](const screen::Screen& screen) {
        return screen.RowText(25).find("-- More (Y/n) --") != std::string::npos;
    })) << child.Screen().Text();
    EXPECT_EQ(child.Output().find("MoRe"), std::string::npos);
    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PseudoTerminalSizedWrongly,
                         testing::Values(SizedWronglyCase{"TheTerminalAnswers40Rows", true, 40},
                                         SizedWronglyCase{"TheTerminalDoesNotAnswer", false, 25}),
                         [](const testing::TestParamInfo<SizedWronglyCase>& param) {
                             return std::string{param.param.name};
                         });

} // namespace
} // namespace e2e
