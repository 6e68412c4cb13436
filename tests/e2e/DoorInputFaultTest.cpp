// A door's inputs when they are odd or slow: a time left too long for any
// clock, a configuration on a named pipe whose writer takes its time (and
// the signals that come meanwhile), a telnet subnegotiation that
// goes on and on, and names and values holding C1 control bytes. Each case
// says what the caller sees, what standard error says and how the run ends.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include "tests/e2e/Child.h"
#include "tests/e2e/Loopback.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

using Lines = std::vector<std::string>;

std::string Joined(const Lines& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

// DOOR32.SYS of a local caller: comm type, handle, baud, BBS name, user
// number, real name, alias, security level, minutes left, emulation (0
// plain, 1 ANSI), node.
std::string Door32(const std::string& minutesLeft, const std::string& emulation, int commType = 0, int handle = 0)
{
    return Joined({std::to_string(commType), std::to_string(handle), "115200", "Amber Glow BBS", "42", "Ada Lovelace",
                   "ada", "100", minutesLeft, emulation, "3"});
}

// The short form of DOOR.SYS with seconds left (18) and minutes left (19),
// graphics NG (no ANSI) and page length 24.
std::string DoorSys(const std::string& secondsLeft, const std::string& minutesLeft)
{
    return Joined({"COM1:",    "38400",        "8",          "1",        "38400",    "Y",      "Y",       "N",
                   "N",        "Ada Lovelace", "London, UK", "555-0100", "555-0101", "SECRET", "100",     "12",
                   "12/24/26", secondsLeft,    minutesLeft,  "NG",       "24",       "N",      "ABCDEFG", "1",
                   "12/31/99", "42",           "Z",          "10",       "20",       "0",      "9999"});
}

// ---- What the child is doing, from the kernel's record of it ----

// The system call the process is blocked in and its arguments; nothing while
// it runs, or once it has ended.
struct BlockedCall {
    long number = -1;
    unsigned long arguments[6] = {};
};

std::optional<BlockedCall> BlockedCallOf(pid_t pid)
{
    std::ifstream record("/proc/" + std::to_string(pid) + "/syscall");
    std::string first;
    if (!(record >> first) || first == "running")
        return std::nullopt;
    BlockedCall call;
    call.number = std::stol(first);
    if (call.number < 0)
        return std::nullopt;
    for (unsigned long& argument : call.arguments) {
        std::string text;
        if (!(record >> text))
            return std::nullopt;
        argument = std::stoul(text, nullptr, 16);
    }
    return call;
}

bool ReadMemory(pid_t pid, unsigned long address, void* into, size_t size)
{
    iovec local{into, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return ::process_vm_readv(pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// The descriptors a blocked ppoll watches, with what it watches them for.
std::vector<pollfd> WatchedBy(pid_t pid, const BlockedCall& call)
{
    std::vector<pollfd> watched(call.arguments[1]);
    if (watched.empty() || watched.size() > 4 ||
        !ReadMemory(pid, call.arguments[0], watched.data(), watched.size() * sizeof(pollfd)))
        return {};
    return watched;
}

// Blocked waiting to read: in a read, or in a wait that watches a descriptor
// for input.
bool WaitingToRead(pid_t pid)
{
    const auto call = BlockedCallOf(pid);
    if (!call)
        return false;
    if (call->number == SYS_read)
        return true;
    if (call->number != SYS_ppoll)
        return false;
    for (const pollfd& entry : WatchedBy(pid, *call))
        if (entry.fd >= 0 && (entry.events & POLLIN) != 0)
            return true;
    return false;
}

// ---- A time left no clock can count ----

constexpr std::string_view PlainPausePrompt = "-- More (Y/n) --";
const std::string TimeUpLine = "Your time is up. Goodbye!";

bool ShowsPlainPause(const screen::Screen& screen)
{
    return screen.Text().find(PlainPausePrompt) != std::string::npos;
}

// The time limit of the wait for input the process is blocked in: none for
// a wait without one. Nothing when it is not blocked in such a wait.
std::optional<std::optional<std::chrono::seconds>> InputWaitLimit(pid_t pid)
{
    if (!WaitingToRead(pid))
        return std::nullopt;
    const auto call = BlockedCallOf(pid);
    if (!call || call->number != SYS_ppoll)
        return std::nullopt;
    if (call->arguments[2] == 0)
        return std::optional<std::chrono::seconds>{};
    timespec limit{};
    if (!ReadMemory(pid, call->arguments[2], &limit, sizeof limit))
        return std::nullopt;
    return std::optional<std::chrono::seconds>{std::chrono::seconds{limit.tv_sec}};
}

struct TimeLimitCase {
    const char* name;
    std::string dropFileName; // empty: no drop file
    std::string dropFile;
    std::vector<std::string> options;
    // The limit of the wait at the first pause: none, or this long less the
    // time the run took to get there.
    std::optional<std::chrono::seconds> limit;
};

void PrintTo(const TimeLimitCase& value, std::ostream* out)
{
    *out << value.name;
}

class TimeLeft : public testing::TestWithParam<TimeLimitCase> {};

// The caller gets the page and a pause that waits as long as the limit
// says, and no more than that: no "time is up" at once, nor after a clock
// came round. The plain display's pause waits for a key with nothing but the
// limits to end it, so the kernel's record of that wait shows the deadline.
TEST_P(TimeLeft, ShowsThePageAndKeepsTheLimitItSays)
{
    const TimeLimitCase& test = GetParam();
    TempFile text(NumberedLines(60));
    std::optional<TempFile> dropFile;
    std::vector<std::string> arguments = test.options;
    if (!test.dropFileName.empty()) {
        dropFile.emplace(test.dropFile, test.dropFileName);
        arguments.insert(arguments.end(), {"--dropfile", dropFile->Path()});
    }
    arguments.insert(arguments.end(), {"--no-ansi", text.Path(), "1"});
    PtyChild child(arguments, Feed::Cp437);

    std::optional<std::optional<std::chrono::seconds>> limit;
    ASSERT_TRUE(child.WaitFor([&](const screen::Screen& screen) {
        if (!ShowsPlainPause(screen))
            return false;
        limit = InputWaitLimit(child.Pid());
        return limit.has_value();
    })) << "no pause waiting for a key:\n"
        << child.Screen().Text() << "\n"
        << child.Errors();
    EXPECT_EQ(child.Screen().RowText(1), NumberedLine(1));
    if (test.limit) {
        ASSERT_TRUE(*limit) << "the wait has no limit";
        EXPECT_LE(**limit, *test.limit);
        EXPECT_GE(**limit, *test.limit - Deadline) << "the limit is " << (*limit)->count() << " s";
    } else {
        EXPECT_FALSE(*limit) << "the wait ends in " << (*limit)->count() << " s";
    }

    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0);
    EXPECT_EQ(child.Output().find(TimeUpLine), std::string::npos);
    EXPECT_EQ(child.Errors(), "");
}

using std::chrono::seconds;

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeLeft,
    testing::Values(
        // The first number of minutes whose nanoseconds pass 2^63.
        TimeLimitCase{
            "Door32MinutesPastTheClock", "door32.sys", Door32("153722867", "0"), {"--idle-timeout", "0"}, std::nullopt},
        // Twice that came round to 26 seconds.
        TimeLimitCase{"Door32MinutesTwicePastTheClock",
                      "door32.sys",
                      Door32("307445735", "0"),
                      {"--idle-timeout", "0"},
                      std::nullopt},
        TimeLimitCase{
            "Door32LargestMinutes", "door32.sys", Door32("2147483647", "0"), {"--idle-timeout", "0"}, std::nullopt},
        TimeLimitCase{
            "DoorSysMinutesPastTheClock", "door.sys", DoorSys("", "153722867"), {"--idle-timeout", "0"}, std::nullopt},
        // 68 years: within what is kept, so a limit still.
        TimeLimitCase{"DoorSysLargestSeconds",
                      "door.sys",
                      DoorSys("2147483647", "60"),
                      {"--idle-timeout", "0"},
                      seconds{2147483647}},
        // Over a drop file that sets no limit, which makes the run a door.
        TimeLimitCase{"TimeLeftOptionLargest",
                      "door32.sys",
                      Door32("2147483647", "0"),
                      {"--idle-timeout", "0", "--time-left", "4294967295"},
                      std::nullopt},
        TimeLimitCase{"IdleTimeoutLargest",
                      "door32.sys",
                      Door32("2147483647", "0"),
                      {"--idle-timeout", "4294967295"},
                      std::nullopt},
        TimeLimitCase{"AnHourLeftIsAnHour", "door32.sys", Door32("60", "0"), {"--idle-timeout", "0"}, seconds{3600}},
        TimeLimitCase{"TheIdleTimeoutBoundsAHugeTimeLeft",
                      "door32.sys",
                      Door32("2147483647", "0"),
                      {"--idle-timeout", "600"},
                      seconds{600}}),
    [](const testing::TestParamInfo<TimeLimitCase>& param) { return std::string{param.param.name}; });

// ---- A configuration on a named pipe ----

// Waiting for the path's writer: in a wait that watches a descriptor open
// on the path for input (a named pipe is opened without waiting, and its
// writer waited for at the wait point).
bool WaitingForWriterOf(pid_t pid, const std::string& path)
{
    const auto call = BlockedCallOf(pid);
    if (!call || call->number != SYS_ppoll)
        return false;
    for (const pollfd& entry : WatchedBy(pid, *call)) {
        if (entry.fd < 0 || (entry.events & POLLIN) == 0)
            continue;
        std::error_code error;
        const auto target = std::filesystem::read_symlink(
            "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(entry.fd), error);
        if (!error && target == path)
            return true;
    }
    return false;
}

// Whether the signal was sent to the process and not yet taken.
bool SignalPending(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const unsigned long long bit = 1ULL << (signal - 1);
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("SigPnd:") && !line.starts_with("ShdPnd:"))
            continue;
        if ((std::stoull(line.substr(line.find(':') + 1), nullptr, 16) & bit) != 0)
            return true;
    }
    return false;
}

bool ShowsMore(const screen::Screen& screen)
{
    return screen.RowText(screen.Rows()).find("MoRe") != std::string::npos;
}

enum class Phase {
    Opening, // no writer has opened the pipe yet
    Reading, // the writer has opened it and writes nothing yet
};

struct PipeCase {
    const char* name;
    Phase phase;
    int signal;
    std::optional<int> status; // none: the run goes on, and the writer then writes
};

void PrintTo(const PipeCase& value, std::ostream* out)
{
    *out << value.name;
}

// Every colour key, so that a configuration read whole warns of nothing.
const std::string Colours = "Color1 = 12\nColor2 = 10\nColor3 = 14\nColor4 = 9\nColor5 = 8\nColor6 = 3\nColor7 = 7\n";

// A named pipe in a directory of its own, removed with it.
class NamedPipe {
public:
    explicit NamedPipe(const std::string& name)
    {
        char pattern[] = "/tmp/colourpager-pipe-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp");
        directory_ = pattern;
        path_ = directory_ + "/" + name;
        if (::mkfifo(path_.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo");
    }
    ~NamedPipe()
    {
        CloseWriter();
        ::unlink(path_.c_str());
        ::rmdir(directory_.c_str());
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    const std::string& Path() const { return path_; }

    // Opens the writing end: at once, as a reader waits in its open.
    void OpenWriter() { writer_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC); }

    // Writes everything and closes the writing end: the reader sees the end.
    void WriteAndClose(const std::string& bytes)
    {
        if (writer_ < 0)
            OpenWriter();
        ::signal(SIGPIPE, SIG_IGN);
        ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        CloseWriter();
    }

private:
    void CloseWriter()
    {
        if (writer_ >= 0)
            ::close(writer_);
        writer_ = -1;
    }

    std::string directory_;
    std::string path_;
    int writer_ = -1;
};

class SlowInputFile : public testing::TestWithParam<PipeCase> {};

// The signal comes while colourpager waits for the pipe: a stop ends the
// run at once (a hang-up as the caller leaving), quietly; a window change
// does not, and once the writer writes the session runs on what it wrote.
TEST_P(SlowInputFile, WaitsForItsWriterAndEndsOnlyOnAStop)
{
    const PipeCase& test = GetParam();
    TempFile text(NumberedLines(60));
    NamedPipe pipe("colours.ini");
    PtyChild child({"-c", pipe.Path(), "--charset", "cp437", text.Path(), "1"}, Feed::Cp437);

    ASSERT_TRUE(WaitUntil([&] { return WaitingForWriterOf(child.Pid(), pipe.Path()); }))
        << "never waited for the writer";
    const auto inThePhase = [&] {
        return test.phase == Phase::Opening ? WaitingForWriterOf(child.Pid(), pipe.Path()) : WaitingToRead(child.Pid());
    };
    if (test.phase == Phase::Reading) {
        pipe.OpenWriter();
        ASSERT_TRUE(WaitUntil(inThePhase)) << "never waited to read";
    }

    child.Signal(test.signal);
    if (test.status) {
        EXPECT_EQ(child.WaitForExit(), *test.status);
        EXPECT_EQ(child.Output(), "") << "the terminal was touched";
        EXPECT_EQ(child.Errors(), "");
        return;
    }

    // Taken, and the wait goes on where it was.
    ASSERT_TRUE(
        WaitUntil([&] { return !SignalPending(child.Pid(), test.signal) && (inThePhase() || !child.Running()); }));
    ASSERT_TRUE(child.Running()) << "the signal ended the run with " << child.WaitForExit().value_or(-1) << ": "
                                 << child.Errors();
    pipe.WriteAndClose(Colours);
    ASSERT_TRUE(child.WaitFor(ShowsMore)) << "no first page:\n" << child.Screen().Text() << "\n" << child.Errors();
    EXPECT_EQ(child.Screen().RowText(1), NumberedLine(1));
    EXPECT_EQ(child.Screen().At(1, 1).colour, 12) << "the capital in the configuration's Color1";
    EXPECT_EQ(child.Screen().At(1, 6).colour, 10) << "the small letter in its Color2";
    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0);
    EXPECT_EQ(child.Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, SlowInputFile,
                         testing::Values(PipeCase{"ConfigOpenSigterm", Phase::Opening, SIGTERM, 143},
                                         PipeCase{"ConfigOpenSighup", Phase::Opening, SIGHUP, 0},
                                         PipeCase{"ConfigReadSigterm", Phase::Reading, SIGTERM, 143},
                                         PipeCase{"ConfigReadSighup", Phase::Reading, SIGHUP, 0},
                                         PipeCase{"ConfigOpenWindowChange", Phase::Opening, SIGWINCH, std::nullopt},
                                         PipeCase{"ConfigReadWindowChange", Phase::Reading, SIGWINCH, std::nullopt}),
                         [](const testing::TestParamInfo<PipeCase>& param) { return std::string{param.param.name}; });

// ---- A subnegotiation that goes on and on ----

using namespace telnet;

constexpr char TerminalType = '\x18';

// IAC SB TERMINAL-TYPE, 20 KB of "n" (each one a key that would end the
// session), IAC SE: longer than libtelnet's buffer for one.
std::string LongSubnegotiation()
{
    return std::string{Iac, Sb, TerminalType} + std::string(20 * 1024, 'n') + std::string{Iac, Se};
}

// The caller's screen of 24 rows shows the More prompt below the page that
// starts with the line.
bool ShowsPageFrom(const Caller& caller, int firstLine)
{
    screen::Screen screen(24, 80);
    screen.FeedCp437(caller.Shown());
    return screen.RowText(24).find("MoRe") != std::string::npos && screen.RowText(1) == NumberedLine(firstLine);
}

enum class TelnetSide { Service, SocketDoor };

struct SubnegotiationCase {
    const char* name;
    TelnetSide side;
};

void PrintTo(const SubnegotiationCase& value, std::ostream* out)
{
    *out << value.name;
}

class LongTelnetSubnegotiation : public testing::TestWithParam<SubnegotiationCase> {};

// Sent at the More prompt, the subnegotiation is no key: the session does
// not end on its "n"s, and the "y" after it pages on.
TEST_P(LongTelnetSubnegotiation, IsNoKeysHoweverLong)
{
    TempFile text(NumberedLines(100));
    std::optional<TelnetService> service;
    std::optional<TempFile> dropFile;
    std::optional<PipedChild> door;
    std::optional<Caller> caller;
    if (GetParam().side == TelnetSide::Service) {
        // --ansi: a client that answers no question has the colour display all the same.
        service.emplace(std::vector<std::string>{"--ansi", "--seed", "1", text.Path(), "1"});
        caller.emplace(service->Connect());
        // Refusing every offer: 24 rows, and no need to wait for answers.
        caller->Send(Command(Dont, Echo) + Command(Dont, Sga) + Command(Dont, Binary) + Command(Wont, Binary) +
                     Command(Wont, Naws));
    } else {
        LoopbackConnection connection = ConnectOverLoopback();
        dropFile.emplace(Door32("45", "1", 2, connection.accepted.Get()), "door32.sys");
        // A socket door on the accepted end, named in its DOOR32.SYS.
        door.emplace(std::vector<std::string>{"--dropfile", dropFile->Path(), "--seed", "1", text.Path(), "1"},
                     ChildStart().Inherit(connection.accepted.Get()));
        connection.accepted.Close();
        caller.emplace(std::move(connection.caller));
    }
    ASSERT_TRUE(caller->WaitFor([&](const std::string&) { return ShowsPageFrom(*caller, 1); }))
        << "no first page:\n"
        << RenderedText(caller->Shown());

    caller->Send(LongSubnegotiation() + "y");
    ASSERT_TRUE(caller->WaitFor([&](const std::string&) { return ShowsPageFrom(*caller, 24); }))
        << "the key after the subnegotiation did not page on:\n"
        << RenderedText(caller->Shown());
    caller->Send("n");
    ASSERT_TRUE(caller->WaitForEnd()) << "the session did not end on the key after";
    EXPECT_TRUE(caller->Received().ends_with("\033[0m\r\n")) << "no closing reset last";
    if (door) {
        EXPECT_EQ(door->WaitForExit(), 0);
        EXPECT_EQ(door->Errors(), "");
    } else {
        EXPECT_EQ(service->Errors().find("colourpager:"), std::string::npos) << service->Errors();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LongTelnetSubnegotiation,
                         testing::Values(SubnegotiationCase{"TelnetService", TelnetSide::Service},
                                         SubnegotiationCase{"SocketDoor", TelnetSide::SocketDoor}),
                         [](const testing::TestParamInfo<SubnegotiationCase>& param) {
                             return std::string{param.param.name};
                         });

// ---- C1 control bytes in names and values ----

// A C1 control anywhere in the text: a byte 0x80 to 0x9F that is not part
// of a well-formed UTF-8 character, or U+0080 to U+009F in UTF-8.
bool HoldsC1Control(const std::string& text)
{
    const auto at = [&text](size_t index) { return static_cast<unsigned char>(text[index]); };
    for (size_t index = 0; index < text.size();) {
        const unsigned char lead = at(index);
        const size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                              : lead >= 0xE0 && lead <= 0xEF ? 3
                              : lead >= 0xC2 && lead <= 0xDF ? 2
                                                             : 1;
        bool wellFormed = length > 1 && index + length <= text.size();
        for (size_t next = 1; wellFormed && next < length; ++next)
            wellFormed = at(index + next) >= 0x80 && at(index + next) <= 0xBF;
        if (wellFormed && lead == 0xC2 && at(index + 1) <= 0x9F)
            return true;
        if (!wellFormed && lead >= 0x80 && lead <= 0x9F)
            return true;
        index += wellFormed ? length : 1;
    }
    return false;
}

enum class Named { File, Config, DropFile };

struct C1Case {
    const char* name;
    Named what;
    std::string fileName; // written as it is, in a directory of its own
    bool exists;          // the file is there (with the contents)
    std::string contents;
    std::string escapedName; // as standard error shows the file name
    std::string problem;     // after the quoted path on standard error
    int status;
};

void PrintTo(const C1Case& value, std::ostream* out)
{
    *out << value.name;
}

class C1InMessages : public testing::TestWithParam<C1Case> {};

// Standard error names the file and the value in the \xNN form, C1 controls
// like C0 ones, and the rest of its UTF-8 as it is: no raw C1 control (a CSI
// to many terminals) reaches it.
TEST_P(C1InMessages, AreEscaped)
{
    const C1Case& test = GetParam();
    TempFile file(test.contents, test.fileName);
    const std::string directory = file.Path().substr(0, file.Path().size() - test.fileName.size());
    const std::string path = test.exists ? file.Path() : directory + "missing-" + test.fileName;
    const std::string shownPath = directory + (test.exists ? "" : "missing-") + test.escapedName;
    TempFile text(NumberedLines(3));

    std::vector<std::string> arguments;
    if (test.what == Named::Config)
        arguments = {"-c", path, text.Path()};
    else if (test.what == Named::DropFile)
        arguments = {"--dropfile", path, text.Path()};
    else
        arguments = {path};
    const PipeRun run = RunWithPipes(arguments);
    EXPECT_EQ(run.status, test.status);
    EXPECT_EQ(run.errors, "colourpager: \"" + shownPath + "\"" + test.problem + "\n");
    EXPECT_FALSE(HoldsC1Control(run.errors));
    if (test.what == Named::File) {
        EXPECT_EQ(run.output, "") << "the terminal was touched";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, C1InMessages,
    testing::Values(
        C1Case{"FileNameWithARawCsi", Named::File,
               "news\x9b"
               "2J.txt",
               false, "", "news\\x9b2J.txt", ": No such file or directory", 1},
        C1Case{"FileNameWithAUtf8Csi", Named::File,
               "news\xc2\x9b"
               "2J.txt",
               false, "", "news\\xc2\\x9b2J.txt", ": No such file or directory", 1},
        C1Case{"FileNameWithC1AndOtherUtf8", Named::File, "\xc2\x80\xc2\x9f\xc2\xa0\xc3\xa9.txt", false, "",
               "\\xc2\\x80\\xc2\\x9f\xc2\xa0\xc3\xa9.txt", ": No such file or directory", 1},
        C1Case{"ConfigNameWithARawCsi", Named::Config, "colours\x9b.ini", false, "", "colours\\x9b.ini",
               ": No such file or directory", 2},
        C1Case{"ConfigKeyWithARawCsi", Named::Config, "colours\xc2\x9b.ini", true,
               "Colour\x9b"
               "1 = 3\n",
               "colours\\xc2\\x9b.ini", ":1: unknown key \"Colour\\x9b1\", skipped: the keys are Color1 to Color7", 0},
        C1Case{"DropFileNameAndValue", Named::DropFile, "node\x9b.drop", true,
               "\xc2\x9b"
               "2J\r\n",
               "node\\x9b.drop",
               ": neither DOOR32.SYS nor DOOR.SYS: line 1 \"\\xc2\\x9b2J\" is neither a comm type nor a \"COMn:\" "
               "port",
               2}),
    [](const testing::TestParamInfo<C1Case>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
