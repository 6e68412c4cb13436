// The sysop's log: one line per session, saying who, what and how it ended,
// with nothing secret from the drop file in it; and the sysop's notices kept
// off a caller's screen when standard error is the caller's own terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <pty.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/e2e/Child.h"
#include "tests/e2e/DropFiles.h"
#include "tests/e2e/LogChecks.h"
#include "tests/e2e/Loopback.h"
#include "tests/e2e/ScreenChecks.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

// What the drop file holds that must never be logged or shown.
constexpr std::string_view DropFilePassword = "SECRET";

struct EndCase {
    const char* name;
    bool door;                          // started as a door, with a DOOR.SYS
    std::vector<std::string> options;   // before FILE
    int lines;                          // of the file shown
    std::function<void(PtyChild&)> end; // after the first More prompt shows
    int status;
    std::string ended; // as the log writes it
    int pages;
};

void PrintTo(const EndCase& value, std::ostream* out)
{
    *out << value.name;
}

class SessionLogLine : public testing::TestWithParam<EndCase> {};

TEST_P(SessionLogLine, SaysHowTheSessionEnded)
{
    const EndCase& test = GetParam();
    TempFile dropFile(AnsiCallerDoorSys, "DOOR.SYS");
    TempFile text(NumberedLines(test.lines));
    LogFile log;
    std::vector<std::string> arguments{"--log", log.Path(), "--poll-us", "50"};
    if (test.door)
        arguments.insert(arguments.end(), {"--dropfile", dropFile.Path()});
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    arguments.insert(arguments.end(), {text.Path(), "1"});
    PtyChild child(arguments, Feed::Cp437);
    ASSERT_TRUE(child.WaitFor(ShowsMore)) << child.Screen().Text();
    test.end(child);
    EXPECT_EQ(child.WaitForExit(), test.status);

    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u) << ReadFile(log.Path());
    const std::string& line = lines.front();
    EXPECT_NE(line.find(" colourpager[" + std::to_string(child.Pid()) + "]: event=session began="), std::string::npos)
        << line;
    EXPECT_EQ(Field(line, "ended"), test.ended) << line;
    EXPECT_EQ(Field(line, "pages"), std::to_string(test.pages)) << line;
    EXPECT_EQ(Field(line, "file"), text.Path()) << line;
    EXPECT_EQ(Field(line, "rows"), "25") << line;
    EXPECT_EQ(Field(line, "ansi"), "yes") << line;
    EXPECT_EQ(Field(line, "charset"), "cp437") << line;
    EXPECT_EQ(Field(line, "node"), test.door ? "1" : "-") << line;
    // A door on a pseudo-terminal, a local run: no socket, no peer.
    EXPECT_EQ(Field(line, "peer"), "-") << line;
    EXPECT_EQ(Field(line, "caller"), test.door ? "\"Ada Lovelace\"" : "-") << line;
    EXPECT_FALSE(Field(line, "seconds").empty()) << line;
    EXPECT_EQ(Field(line, "bytes"), std::to_string(child.Output().size())) << line;
    EXPECT_EQ(line.find(DropFilePassword), std::string::npos) << line;
    EXPECT_EQ(child.Output().find(DropFilePassword), std::string::npos);
    EXPECT_EQ(child.Errors().find(DropFilePassword), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionLogLine,
    testing::Values(
        EndCase{"ReadToTheEnd", true, {}, 30, [](PtyChild& child) { child.Type("\r\r"); }, 0, "\"read to the end\"", 2},
        EndCase{"NAtTheFirstPage", true, {}, 60, [](PtyChild& child) { child.Type("n"); }, 0, "\"n at page 1\"", 1},
        EndCase{"NAtTheThirdPage", true, {}, 90, [](PtyChild& child) { child.Type("y\rn"); }, 0, "\"n at page 3\"", 3},
        EndCase{"HungUp", true, {}, 60, [](PtyChild& child) { child.HangUp(); }, 0, "\"hung up\"", 1},
        EndCase{"HangUpSignal", true, {}, 60, [](PtyChild& child) { child.Signal(SIGHUP); }, 0, "\"hung up\"", 1},
        EndCase{"Idle", true, {"--idle-timeout", "1"}, 60, [](PtyChild&) {}, 0, "idle", 1},
        EndCase{"TimeUp", true, {"--time-left", "1"}, 60, [](PtyChild&) {}, 0, "\"time up\"", 1},
        EndCase{"Terminated", true, {}, 60, [](PtyChild& child) { child.Signal(SIGTERM); }, 143, "\"signal 15\"", 1},
        EndCase{"CtrlCOnALocalTerminal",
                false,
                {"--charset", "cp437"},
                60,
                [](PtyChild& child) { child.Type("\x03"); },
                130,
                "\"signal 2\"",
                1}),
    [](const testing::TestParamInfo<EndCase>& param) { return std::string{param.param.name}; });

// The host's plain display counts its pages too: for a caller without ANSI,
// and for a screen drawn in ANSI, which ends at its own pause.
struct PlainCase {
    const char* name;
    std::string text;
    std::vector<std::string> options;
    std::string awaited; // on the screen before the keys
    std::string keys;
    std::string ended;
    int pages;
    std::string ansi;
};

void PrintTo(const PlainCase& value, std::ostream* out)
{
    *out << value.name;
}

class PlainDisplayLogLine : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainDisplayLogLine, CountsThePagesShown)
{
    const PlainCase& test = GetParam();
    TempFile text(test.text);
    LogFile log;
    std::vector<std::string> arguments{"--log", log.Path(), "--charset", "cp437"};
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    arguments.push_back(text.Path());
    PtyChild child(arguments, Feed::Cp437);
    ASSERT_TRUE(child.WaitFor([&](const screen::Screen& screen) {
        return screen.Text().find(test.awaited) != std::string::npos;
    })) << child.Screen().Text();
    child.Type(test.keys);
    EXPECT_EQ(child.WaitForExit(), 0);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u) << ReadFile(log.Path());
    EXPECT_EQ(Field(lines.front(), "ended"), test.ended) << lines.front();
    EXPECT_EQ(Field(lines.front(), "pages"), std::to_string(test.pages)) << lines.front();
    EXPECT_EQ(Field(lines.front(), "ansi"), test.ansi) << lines.front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainDisplayLogLine,
    testing::Values(
        PlainCase{
            "NAtTheSecondPage", NumberedLines(80), {"--no-ansi"}, "-- More (Y/n) --", "yn", "\"n at page 2\"", 2, "no"},
        PlainCase{
            "ReadToTheEnd", NumberedLines(30), {"--no-ansi"}, "-- More (Y/n) --", "y", "\"read to the end\"", 2, "no"},
        PlainCase{"AnAnsiScreenToItsPause",
                  "\033[1;33mYellow\033[0m\r\n",
                  {},
                  "-- Press Enter --",
                  "\r",
                  "\"read to the end\"",
                  1,
                  "yes"}),
    [](const testing::TestParamInfo<PlainCase>& param) { return std::string{param.param.name}; });

// A run that ends before its session begins is logged too, with what went wrong.
struct EarlyEndCase {
    const char* name;
    std::function<std::vector<std::string>(const std::string& directory)> arguments;
    int status;
    std::function<std::string(const std::string& directory)> ended;
};

void PrintTo(const EarlyEndCase& value, std::ostream* out)
{
    *out << value.name;
}

class EarlyEndLogLine : public testing::TestWithParam<EarlyEndCase> {};

TEST_P(EarlyEndLogLine, SaysWhatWentWrong)
{
    TempFile place("");
    const std::string directory = place.Path().substr(0, place.Path().rfind('/'));
    LogFile log;
    std::vector<std::string> arguments{"--log", log.Path()};
    const std::vector<std::string> more = GetParam().arguments(directory);
    arguments.insert(arguments.end(), more.begin(), more.end());
    const PipeRun run = RunWithPipes(arguments);
    EXPECT_EQ(run.status, GetParam().status) << run.errors;
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u) << ReadFile(log.Path());
    EXPECT_EQ(Field(lines.front(), "ended"), GetParam().ended(directory)) << lines.front();
    EXPECT_EQ(Field(lines.front(), "pages"), "0") << lines.front();
    EXPECT_EQ(Field(lines.front(), "bytes"), "0") << lines.front();
    // The sysop's standard error is not the caller's: the problem is named there too.
    EXPECT_NE(run.errors.find("colourpager: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyEndLogLine,
    testing::Values(
        EarlyEndCase{"FileMissing",
                     [](const std::string& directory) { return std::vector<std::string>{directory + "/none"}; }, 1,
                     [](const std::string& directory) {
                         return "\"error: \\\"" + directory + "/none\\\": No such file or directory\"";
                     }},
        EarlyEndCase{
            "DropFileTooShort",
            [](const std::string& directory) {
                std::ofstream(directory + "/door.sys") << "COM1:\r\n38400\r\n";
                std::ofstream(directory + "/news.txt") << "News\n";
                return std::vector<std::string>{"--dropfile", directory + "/door.sys", directory + "/news.txt"};
            },
            2,
            [](const std::string& directory) {
                return "\"error: \\\"" + directory + "/door.sys\\\": 2 lines, but DOOR.SYS has at least 31\"";
            }}),
    [](const testing::TestParamInfo<EarlyEndCase>& param) { return std::string{param.param.name}; });

TEST(SessionLog, IsCreatedForOwnerAndGroupAndAppendedTo)
{
    TempFile text(NumberedLines(3));
    LogFile log;
    const mode_t mask = ::umask(0);
    for (int run = 0; run < 2; ++run) {
        const PipeRun ran = RunWithPipes({"--log", log.Path(), "--poll-us", "0", text.Path()}, "\r");
        EXPECT_EQ(ran.status, 0) << ran.errors;
    }
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::stat(log.Path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_EQ(Field(line, "ended"), "\"read to the end\"") << line;
}

// A file name can hold anything: the line stays one line, the name escaped.
TEST(SessionLog, EscapesWhatItLogs)
{
    TempFile text(NumberedLines(3), "odd \"name\"\n\x1b[2J.txt");
    LogFile log;
    const PipeRun run = RunWithPipes({"--log", log.Path(), "--poll-us", "0", text.Path()}, "\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u) << ReadFile(log.Path());
    const std::string directory = text.Path().substr(0, text.Path().rfind('/'));
    EXPECT_EQ(Field(lines.front(), "file"), "\"" + directory + "/odd \\\"name\\\"\\n\\x1b[2J.txt\"");
    EXPECT_EQ(lines.front().find('\x1b'), std::string::npos);
}

TEST(SessionLog, NamesAnAnsiScreenShownAsItStands)
{
    TempFile text("\033[1;33mYellow\033[0m\r\n");
    LogFile log;
    const PipeRun run = RunWithPipes({"--log", log.Path(), "--poll-us", "0", text.Path()}, "\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Field(lines.front(), "detail"), "\"an ANSI screen: shown as it stands\"") << lines.front();
    EXPECT_EQ(run.errors, "");
}

// A UTF-8 file's characters that code page 437 has no form for are
// transliterated, and the log says how many.
TEST(SessionLog, CountsTheCharactersTransliterated)
{
    TempFile text("caf\xc3\xa9 \xe2\x80\x94 \xe2\x82\xac 5 \xf0\x9f\x98\x80\n");
    LogFile log;
    const PipeRun run = RunWithPipes({"--log", log.Path(), "--poll-us", "0", text.Path()}, "\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Field(lines.front(), "detail"), "\"3 characters transliterated\"") << lines.front();
}

// A log that cannot be written is no reason to turn the caller away: the
// sysop is told, and the line goes to the system log.
TEST(SessionLog, ThatCannotBeOpenedIsNamedAndTheSessionRuns)
{
    TempFile text(NumberedLines(3));
    const std::string missing = text.Path() + ".d/session.log";
    const PipeRun run = RunWithPipes({"--log", missing, "--poll-us", "0", text.Path()}, "\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    // What follows depends on whether this machine has a system log.
    EXPECT_TRUE(run.errors.starts_with("colourpager: --log \"" + missing +
                                       "\": No such file or directory: the session's line goes to the system log\n"))
        << run.errors;
    EXPECT_NE(RenderedText(run.output).find("L03 Hello"), std::string::npos) << RenderedText(run.output);
}

TEST(SessionLog, CannotGoWithTheSystemLog)
{
    const PipeRun run = RunWithPipes({"--log", "/tmp/x.log", "--syslog", "file.txt"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "colourpager: --log and --syslog together: each names where the session's line goes "
                          "(see --help)\n");
}

// A door whose standard error is the caller's own terminal, as a BBS may
// start it: the caller sees the page and no notice; the log has them.
class CallersTerminal {
public:
    CallersTerminal()
    {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    }
    ~CallersTerminal()
    {
        ::close(master_);
        ::close(slave_);
    }
    CallersTerminal(const CallersTerminal&) = delete;
    CallersTerminal& operator=(const CallersTerminal&) = delete;

    // A child's start with the terminal on all three standard descriptors
    // and as its controlling terminal, as a BBS starts a stdio door.
    ChildStart OnAllStandardDescriptors() const
    {
        return ChildStart().Input(slave_).Output(slave_).Errors(slave_).ControllingTerminal(slave_);
    }

    // Everything the caller's terminal shows until the child ends.
    std::string ReadUntilExit(pid_t pid, std::optional<int>& status)
    {
        ::close(slave_);
        slave_ = -1;
        const std::string shown = ReadUntilEnd(master_);
        status = WaitForExitOf(pid);
        return shown;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

// A door's command line that is wrong, on a BBS that shows the door's
// standard error to no one: the log the line names takes the error, and
// the caller sees nothing of it.
TEST(SessionLog, TakesADoorsUsageErrorKeptOffTheCallersTerminal)
{
    LogFile log;
    CallersTerminal terminal;
    const pid_t pid = StartColourPager({"--log", log.Path(), "--dropfile", "door.sys", "--charset", "c", "news.txt"},
                                       terminal.OnAllStandardDescriptors());
    std::optional<int> status;
    const std::string shown = terminal.ReadUntilExit(pid, status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(shown, "");
    const std::vector<std::string> lines = log.Lines();
    EXPECT_TRUE(HasNotice(NoticesOf(lines), "problem", "--charset: \"c\" is not cp437, utf8 or auto (see --help)"))
        << ReadFile(log.Path());
}

TEST(SessionLog, KeepsNoticesOffTheCallersTerminal)
{
    TempFile config("Color1 = 14\nnot a setting\n", "colourpager.ini");
    TempFile text(NumberedLines(60));
    TempFile dropFile(AnsiCallerDoorSys, "door.sys");
    LogFile log;
    CallersTerminal terminal;
    const pid_t pid = StartColourPager({"--log", log.Path(), "--config", config.Path(), "--verbose", "--dropfile",
                                        dropFile.Path(), "--idle-timeout", "1", "--poll-us", "50", text.Path(), "1"},
                                       terminal.OnAllStandardDescriptors());
    std::optional<int> status;
    const std::string shown = terminal.ReadUntilExit(pid, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(shown.find("No key for 1 seconds: the session ends. Goodbye!"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("colourpager"), std::string::npos) << shown;

    const std::string logged = ReadFile(log.Path());
    const std::vector<std::string> lines = LinesOf(logged);
    for (const std::string& notice : {"\"" + config.Path() + "\":2: not a \"Key = Value\" line",
                                      std::string{"caller: 25 rows (the window size, no answer)"},
                                      std::string{"session ended: no key from the caller for 1 seconds"}})
        EXPECT_TRUE(HasNotice(NoticesOf(lines), "note", notice)) << notice << " not in:\n" << logged;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Field(lines.back(), "ended"), "idle") << lines.back();
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// A super-server such as inetd puts the caller's connection on all three
// standard descriptors: a notice there would reach the caller, as bare
// line feeds inside the telnet stream.
TEST(SessionLog, KeepsNoticesOffTheCallersSocket)
{
    TempFile text(NumberedLines(60));
    LogFile log;
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    const pid_t pid = StartColourPager(
        {"--log", log.Path(), "--telnet", "--ansi", "--charset", "cp437", "--idle-timeout", "1", text.Path(), "1"},
        ChildStart().Input(sockets[1]).Output(sockets[1]).Errors(sockets[1]));
    ::close(sockets[1]);
    const std::string shown = ReadUntilEnd(sockets[0]);
    ::close(sockets[0]);
    EXPECT_EQ(WaitForExitOf(pid), 0);
    EXPECT_NE(shown.find("No key for 1 seconds: the session ends. Goodbye!"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("colourpager"), std::string::npos) << shown;
    const std::string logged = ReadFile(log.Path());
    EXPECT_NE(logged.find(": event=notice level=note text=\"session ended: no key from the caller for 1 seconds\"\n"),
              std::string::npos)
        << logged;
}

// Who called: for a caller on a socket, the log names the far end's address
// and port, on a real TCP connection over the loopback interface.
struct PeerCase {
    const char* name;
    // The door's options before FILE, given the connection's accepted end
    // (the door's socket) or, for a door that connects to the BBS, the BBS's
    // listening port; and how the door is started on it.
    std::function<std::vector<std::string>(int socket, const std::string& dropFile)> options;
    std::function<ChildStart(int socket)> start;
    bool connects = false; // the door opens the connection to the BBS (the peer is the BBS's port)
};

void PrintTo(const PeerCase& value, std::ostream* out)
{
    *out << value.name;
}

class SessionLogPeer : public testing::TestWithParam<PeerCase> {};

TEST_P(SessionLogPeer, NamesTheCallersAddressAndPort)
{
    const PeerCase& test = GetParam();
    TempFile text(NumberedLines(60));
    LogFile log;
    LoopbackConnection connection = ConnectOverLoopback();
    const Descriptor bbsPort = ListenOnLoopback();
    const int socket = test.connects ? BoundPort(bbsPort) : connection.accepted.Get();
    TempFile dropFile("2\r\n" + std::to_string(socket) +
                          "\r\n115200\r\nAmber Glow BBS\r\n42\r\nAda Lovelace\r\nada\r\n"
                          "100\r\n60\r\n1\r\n3\r\n",
                      "door32.sys");
    std::vector<std::string> arguments{"--log", log.Path()};
    const std::vector<std::string> options = test.options(socket, dropFile.Path());
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"--seed", "1", text.Path(), "1"});
    const pid_t pid = StartColourPager(arguments, test.start(socket));
    connection.accepted.Close();

    // The far end the door sees: the caller's, or the BBS's port it connected to.
    std::string peer = "127.0.0.1:" + std::to_string(BoundPort(connection.caller));
    std::optional<Caller> caller;
    if (test.connects) {
        std::optional<Descriptor> accepted = AcceptWithin(bbsPort);
        ASSERT_TRUE(accepted) << "the door never connected";
        caller.emplace(std::move(*accepted));
        peer = "127.0.0.1:" + std::to_string(BoundPort(bbsPort));
    } else {
        caller.emplace(std::move(connection.caller));
    }
    ASSERT_TRUE(caller->WaitFor([](const std::string& received) { return !received.empty(); }));
    caller->HangUp();
    EXPECT_EQ(WaitForExitOf(pid), 0);

    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Field(lines.back(), "peer"), peer) << lines.back();
    EXPECT_EQ(Field(lines.back(), "ended"), "\"hung up\"") << lines.back();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionLogPeer,
    testing::Values(
        // A super-server puts the caller's connection on standard input and output.
        PeerCase{"TelnetService", [](int, const std::string&) { return std::vector<std::string>{"--telnet"}; },
                 [](int socket) { return ChildStart().Input(socket).Output(socket); }},
        PeerCase{"SocketDoor",
                 [](int socket, const std::string&) {
                     return std::vector<std::string>{"--socket", std::to_string(socket)};
                 },
                 [](int socket) { return ChildStart().Inherit(socket); }},
        PeerCase{"SocketNamedInTheDropFile",
                 [](int, const std::string& dropFile) {
                     return std::vector<std::string>{"--dropfile", dropFile};
                 },
                 [](int socket) { return ChildStart().Inherit(socket); }},
        PeerCase{"DoorConnectingToTheBbs",
                 [](int port, const std::string&) {
                     return std::vector<std::string>{"--connect", "127.0.0.1:" + std::to_string(port)};
                 },
                 [](int) { return ChildStart(); }, true}),
    [](const testing::TestParamInfo<PeerCase>& param) { return std::string{param.param.name}; });

// A run that ends before its session (its FILE missing) still names the
// caller where the command line says which socket is theirs.
class EarlyEndPeer : public testing::TestWithParam<PeerCase> {};

TEST_P(EarlyEndPeer, IsNamedWhenTheCommandLineNamesTheSocket)
{
    TempFile place("");
    LogFile log;
    LoopbackConnection connection = ConnectOverLoopback();
    const int socket = connection.accepted.Get();
    std::vector<std::string> arguments{"--log", log.Path()};
    const std::vector<std::string> options = GetParam().options(socket, "");
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(place.Path() + ".missing");
    const pid_t pid = StartColourPager(arguments, GetParam().start(socket));
    connection.accepted.Close();
    EXPECT_EQ(WaitForExitOf(pid), 1);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Field(lines.back(), "peer"), "127.0.0.1:" + std::to_string(BoundPort(connection.caller))) << lines.back();
    EXPECT_TRUE(Field(lines.back(), "ended").starts_with("\"error: ")) << lines.back();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyEndPeer,
    testing::Values(PeerCase{"TelnetService",
                             [](int, const std::string&) { return std::vector<std::string>{"--telnet"}; },
                             [](int socket) { return ChildStart().Input(socket).Output(socket); }},
                    PeerCase{"SocketDoor",
                             [](int socket, const std::string&) {
                                 return std::vector<std::string>{"--socket", std::to_string(socket)};
                             },
                             [](int socket) { return ChildStart().Inherit(socket); }}),
    [](const testing::TestParamInfo<PeerCase>& param) { return std::string{param.param.name}; });

// A relative FILE is logged by its absolute path, so the line names the file
// whatever the directory its reader is in; a run that ends before its
// session does the same.
struct RelativeFileCase {
    const char* name;
    std::string file;   // as the command line gives it, in the text's directory
    std::string logged; // after the directory
    int status;
};

void PrintTo(const RelativeFileCase& value, std::ostream* out)
{
    *out << value.name;
}

class SessionLogRelativeFile : public testing::TestWithParam<RelativeFileCase> {};

TEST_P(SessionLogRelativeFile, IsLoggedAbsolute)
{
    TempFile text(NumberedLines(3));
    const std::string directory = text.Path().substr(0, text.Path().rfind('/'));
    char* real = ::realpath(directory.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string realDirectory = real;
    std::free(real);
    LogFile log;
    int keys[2];
    ASSERT_EQ(::pipe2(keys, O_CLOEXEC), 0);
    ASSERT_EQ(::write(keys[1], "\r", 1), 1);
    ::close(keys[1]);
    PipedChild child({"--log", log.Path(), "--poll-us", "0", GetParam().file},
                     ChildStart().Input(keys[0]).Under({"env", "-C", directory}));
    ::close(keys[0]);
    EXPECT_EQ(child.WaitForExit(), GetParam().status) << child.Errors();
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty()) << child.Errors();
    EXPECT_EQ(Field(lines.back(), "file"), realDirectory + GetParam().logged) << lines.back();
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionLogRelativeFile,
                         testing::Values(RelativeFileCase{"InTheWorkingDirectory", "text.txt", "/text.txt", 0},
                                         RelativeFileCase{"AfterADot", "./text.txt", "/text.txt", 0},
                                         RelativeFileCase{"Missing", "none.txt", "/none.txt", 1}),
                         [](const testing::TestParamInfo<RelativeFileCase>& param) {
                             return std::string{param.param.name};
                         });

TEST(SystemLog, TakesTheSessionsLine)
{
    if (!CanStandInForTheSystemLog())
        GTEST_SKIP() << "needs root and unshare for a system log of the test's own";
    SystemLogStandIn systemLog;
    TempFile text(NumberedLines(3));
    const std::vector<std::string> command = systemLog.Command(
        {"--syslog", "--seed", "1", "--poll-us", "0", text.Path()});
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::write(input[1], "\r", 1), 1);
    ::close(input[1]);
    const pid_t pid = StartProgram(command, ChildStart().Input(input[0]));
    ::close(input[0]);
    EXPECT_EQ(WaitForExitOf(pid), 0);
    const std::string messages = systemLog.AwaitMessage("ended=");
    // The user facility at the informational level, under colourpager's name and process id.
    EXPECT_NE(messages.find("<14>"), std::string::npos) << messages;
    EXPECT_NE(messages.find("colourpager["), std::string::npos) << messages;
    EXPECT_NE(messages.find("]: event=session began="), std::string::npos) << messages;
    EXPECT_NE(messages.find(" file=" + text.Path() + " "), std::string::npos) << messages;
    EXPECT_NE(messages.find(" ended=\"read to the end\" "), std::string::npos) << messages;
}

// With no log named, a notice that must not reach the caller goes to the system log.
TEST(SystemLog, TakesTheNoticesKeptOffTheCallersTerminal)
{
    if (!CanStandInForTheSystemLog())
        GTEST_SKIP() << "needs root and unshare for a system log of the test's own";
    SystemLogStandIn systemLog;
    TempFile text(NumberedLines(60));
    TempFile dropFile(AnsiCallerDoorSys, "door.sys");
    CallersTerminal terminal;
    const pid_t pid = StartProgram(systemLog.Command({"--seed", "1", "--dropfile", dropFile.Path(), "--idle-timeout",
                                                      "1", "--poll-us", "50", text.Path(), "1"}),
                                   terminal.OnAllStandardDescriptors());
    std::optional<int> status;
    const std::string shown = terminal.ReadUntilExit(pid, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(shown.find("colourpager"), std::string::npos) << shown;
    const std::string messages = systemLog.AwaitMessage("session ended:");
    EXPECT_NE(messages.find("<13>"), std::string::npos) << messages;
    // As a line of the log, beside the sessions'.
    EXPECT_NE(messages.find("]: event=notice level=note text=\"session ended: no key from the caller for 1 seconds\""),
              std::string::npos)
        << messages;
    // No log was asked for: no session line.
    EXPECT_EQ(messages.find("ended="), std::string::npos) << messages;
}

// A door's command line that is wrong is the sysop's to read, not the
// caller's: before the log option is even read, it goes to the system log.
TEST(SystemLog, TakesADoorsUsageErrorKeptOffTheCallersTerminal)
{
    if (!CanStandInForTheSystemLog())
        GTEST_SKIP() << "needs root and unshare for a system log of the test's own";
    SystemLogStandIn systemLog;
    CallersTerminal terminal;
    const pid_t pid = StartProgram(systemLog.Command({"--dropfile", "door.sys", "--bogus", "news.txt"}),
                                   terminal.OnAllStandardDescriptors());
    std::optional<int> status;
    const std::string shown = terminal.ReadUntilExit(pid, status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(shown, "");
    const std::string messages = systemLog.AwaitMessage("--bogus");
    EXPECT_NE(messages.find("<11>"), std::string::npos) << messages;
    EXPECT_NE(messages.find("(see --help)"), std::string::npos) << messages;
}

} // namespace
} // namespace e2e
