// --check: what a run would decide, printed for the sysop, and nothing sent
// to or taken from the caller's connection, nothing connected.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/DropFiles.h"
#include "tests/e2e/Loopback.h"

namespace e2e {
namespace {

// What a case's run is given: its files, and the caller's end that the test
// keeps (a socket's other end, a pipe's writing end, a listening port).
struct CheckFixture {
    // Every TempFile makes a directory of its own, so files here can share a base name: three of
    // them are called door32.sys.
    TempFile text{"Aa4\r\n", "news.txt"};
    TempFile badConfig{"Color1 = 1\nColor2 = 2\nColor3 = x\nColor4 = 4\nColor5 = 5\nColor6 = 6\nColor7 = 7\nwords\n",
                       "colours.ini"};
    // Two lines where the format has eleven; the refusal is expected to report both counts.
    TempFile badDropFile{"2\r\nnot a handle\r\n", "door32.sys"};
    TempFile doorSys{AnsiCallerDoorSys, "door.sys"};
    // The program inherits the accepted end, while the test writes and reads at the caller's end.
    LoopbackConnection connection = ConnectOverLoopback();
    // Nothing here accepts a connection, so an attempt would stay in the queue, where the test can
    // see it after the run.
    Descriptor listener = ListenOnLoopback();
    // Both ends stay -1 if the pipe cannot be made, and the test asserts on that before it uses
    // them.
    int keysRead = -1;  // the pipe's reading end, given as standard input
    int keysWrite = -1; // the caller's keys, written before the check
    // Optional because the contents include the accepted socket's number, so the file is written
    // in the constructor's body, once the connection exists.
    std::optional<TempFile> door32;
    std::optional<TempFile> door32Local; // comm type 0, the socket's number on line 2

    // The drop files carry the test's own descriptor number. It names the same socket in the
    // program because fork keeps descriptor numbers, provided the run is started with Inherit for
    // that descriptor.
    CheckFixture()
    {
        int keys[2];
        // O_NONBLOCK matters for the read after the run: the fixture still holds the writing end,
        // so reading an emptied pipe would otherwise block instead of failing the test.
        if (::pipe2(keys, O_CLOEXEC | O_NONBLOCK) == 0) {
            keysRead = keys[0];
            keysWrite = keys[1];
        }
        // Eleven lines: comm type 2 (telnet) first, the socket's number second, and 45 minutes
        // left on the ninth. The door case expects that time in seconds: 45 * 60 = 2700.
        door32.emplace("2\r\n" + std::to_string(connection.accepted.Get()) +
                           "\r\n115200\r\nAmber Glow BBS\r\n42\r\nAda Lovelace\r\nada\r\n100\r\n45\r\n1\r\n3\r\n",
                       "door32.sys");
        // The same contents as the file above except for the first line, so what differs between
        // their runs can be put down to the comm type.
        door32Local.emplace("0\r\n" + std::to_string(connection.accepted.Get()) +
                                "\r\n115200\r\nAmber Glow BBS\r\n42\r\nAda Lovelace\r\nada\r\n100\r\n45\r\n1\r\n3\r\n",
                            "door32.sys");
    }
    // The pipe's ends are plain integers and have to be closed by hand. On -1, close merely
    // returns an error.
    ~CheckFixture()
    {
        ::close(keysRead);
        ::close(keysWrite);
    }
    // A copy would close the same two descriptors a second time, perhaps after their numbers had
    // been given to something else.
    CheckFixture(const CheckFixture&) = delete;
    CheckFixture& operator=(const CheckFixture&) = delete;

    // NAME in an argument is the fixture's path or number of that name.
    std::string Filled(std::string argument) const
    {
        // The order counts: DOOR32LOCAL stands before DOOR32, which is its prefix. The other way
        // round, "DOOR32LOCAL" would turn into the path of the comm type 2 file followed by
        // "LOCAL".
        const std::vector<std::pair<std::string, std::string>> names = {
            {"TEXT", text.Path()},
            {"BADCONFIG", badConfig.Path()},
            {"BADDROP", badDropFile.Path()},
            {"DOORSYS", doorSys.Path()},
            {"DOOR32LOCAL", door32Local->Path()},
            {"DOOR32", door32->Path()},
            {"PORT", std::to_string(BoundPort(listener))},
            {"SOCKET", std::to_string(connection.accepted.Get())},
        };
        // The search starts again from the beginning after each replacement. A value must
        // therefore not contain its own name, or the loop would not end, nor a name further down
        // the list, which would then be replaced inside it.
        for (const auto& [name, value] : names)
            for (size_t at; (at = argument.find(name)) != std::string::npos;)
                argument.replace(at, name.size(), value);
        return argument;
    }
};

// One row of the table below. The last two members have defaults, so a case that succeeds with
// nothing on standard error can leave them out.
struct CheckCase {
    // Becomes the last part of the test's name, so it must be unique in the table and consist of
    // letters, digits or underscores.
    const char* name;
    std::vector<std::string> arguments; // after --check; names filled from the fixture
    std::vector<std::string> lines;     // on standard output, in this order, among others
    // Compared whole, unlike the lines above, and BADDROP is the one fixture name that is filled
    // in here.
    std::string errors{};               // all of standard error
    int status = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase. Without it, a failure would print the object's raw bytes.
void PrintTo(const CheckCase& value, std::ostream* out)
{
    *out << value.name;
}

// Supplies only the parameter type. The CheckFixture is a local of the test body, so each case
// gets fresh files, sockets and keys.
class Check : public testing::TestWithParam<CheckCase> {};

// Every case runs with the caller's keys waiting on standard input (a pipe)
// and on the socket: after the check, they are all still there to be read,
// nothing came the other way, and no one connected to the listening port.
TEST_P(Check, SaysWhatTheRunWouldDecideAndTouchesNoCaller)
{
    const CheckCase& checked = GetParam();
    CheckFixture fixture;
    ASSERT_GE(fixture.keysRead, 0);
    // Both inputs are filled before the program starts, so a check that read from either would
    // find keys at once. The reads at the end count these same two bytes.
    ASSERT_EQ(::write(fixture.keysWrite, "yy", 2), 2);
    ASSERT_EQ(::send(fixture.connection.caller.Get(), "nn", 2, 0), 2);
    std::vector<std::string> arguments{"--check"};
    for (const std::string& argument : checked.arguments)
        arguments.push_back(fixture.Filled(argument));

    // Without Inherit the socket would be closed at exec, and the number in the drop file would no
    // longer name the caller's connection.
    PipedChild child(arguments, ChildStart().Input(fixture.keysRead).Inherit(fixture.connection.accepted.Get()));
    // This also collects both pipes, which the comparisons below rely on. A run that outlives the
    // deadline gives an empty optional, which equals no status and so fails here.
    EXPECT_EQ(child.WaitForExit(), checked.status);

    // Moves forward only when a line is found, so one missing line does not make the later ones
    // fail with it.
    size_t from = 0;
    for (const std::string& line : checked.lines) {
        // The added line feed ties the match to the end of an output line: "ANSI: yes" alone would
        // not match "ANSI: yes (the default)".
        const size_t at = child.Output().find(fixture.Filled(line) + "\n", from);
        EXPECT_NE(at, std::string::npos) << "no line " << fixture.Filled(line) << " after byte " << from << " in\n"
                                         << child.Output();
        if (at != std::string::npos)
            from = at + line.size();
    }
    // No question to a terminal, no telnet negotiation on standard output.
    EXPECT_EQ(child.Output().find_first_of("\033\xff"), std::string::npos) << child.Output();
    // The refused cases list no lines, so the loop above checks nothing for them; here standard
    // output must be empty.
    if (checked.status != 0) {
        EXPECT_EQ(child.Output(), "");
    }
    // Filled is not used on this text because the message itself says "DOOR32.SYS", and its
    // "DOOR32" would be replaced by a path. Only BADDROP is swapped, 7 characters long, for the
    // path in the quotes the program prints around it.
    std::string errors = checked.errors;
    if (const size_t at = errors.find("BADDROP"); at != std::string::npos)
        errors.replace(at, 7, "\"" + fixture.badDropFile.Path() + "\"");
    EXPECT_EQ(child.Errors(), errors);

    // Larger than the two bytes expected, so surplus input would show in the count as well.
    char keys[8];
    EXPECT_EQ(::read(fixture.keysRead, keys, sizeof keys), 2) << "standard input's keys were read";
    // The test's descriptor and the program's inherited one refer to the same socket, so a byte
    // the program had taken would be missing here.
    EXPECT_EQ(::recv(fixture.connection.accepted.Get(), keys, sizeof keys, MSG_DONTWAIT), 2)
        << "the socket's keys were read";
    // -1 means that nothing is waiting. A result of 0 would mean the program had shut the
    // connection down, and that fails too; its mere exit does not, since the test still holds the
    // accepted end.
    EXPECT_EQ(::recv(fixture.connection.caller.Get(), keys, sizeof keys, MSG_DONTWAIT), -1)
        << "the caller was sent something";
    const int port = BoundPort(fixture.listener);
    // A listening socket becomes readable once a connection waits to be accepted. The kernel
    // completes the handshake by itself, so even a brief connection attempt is noticed without an
    // accept.
    pollfd connected{.fd = fixture.listener.Get(), .events = POLLIN, .revents = 0};
    EXPECT_EQ(::poll(&connected, 1, 0), 0) << "port " << port << " was connected to";
}

// The order is that of the ColorN settings, as the configuration case shows: Color1 is capitals,
// Color3 digits and Color7 bytes above 127. The Local case expects the lines in this order.
const std::vector<std::string> DefaultColours = {
    "colour of capitals: 7 light grey (the default)",
    "colour of small letters: 15 white (the default)",
    "colour of digits: 11 light cyan (the default)",
    "colour of full stops and commas: 9 light blue (the default)",
    "colour of brackets: 8 dark grey (the default)",
    "colour of other characters: 3 cyan (the default)",
    "colour of bytes above 127: 7 light grey (the default)",
};

// Joins up to three parts, so that a case can place a shared list such as DefaultColours between
// lines of its own. The first part is taken by value, extended and returned.
std::vector<std::string> Lines(std::vector<std::string> first, const std::vector<std::string>& then = {},
                               const std::vector<std::string>& last = {})
{
    first.insert(first.end(), then.begin(), then.end());
    first.insert(first.end(), last.begin(), last.end());
    return first;
}

// Standard input is a pipe in all of these, which is why the DOORSYS cases expect a stdio door on
// a pipe. A doubtful setting that the run could live with is a warning line with status 0; a
// refused option, configuration or drop file gives 2, and a missing text file 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Check,
    testing::Values(
        CheckCase{"Local",
                  {"TEXT"},
                  Lines({"mode: local", "connection: local, standard output a pipe", "file: \"TEXT\"",
                         "rows: 24 (the default)", "ANSI: yes (the default)", "charset: cp437 (the default)",
                         "byte 0xFF: as it is", "keys before the first page: kept"},
                        DefaultColours,
                        {"time left: none", "idle timeout: never (the default)", "log: none: no session line",
                         "notices: standard error", "trace: none"})},
        CheckCase{"SocketDoorOfDoor32",
                  {"--dropfile", "DOOR32", "--log", "/var/log/colourpager.log", "TEXT"},
                  {"mode: door", "connection: socket door FD SOCKET, telnet data",
                   "rows: asked of the terminal; without an answer 24 (the default)", "ANSI: yes (the drop file)",
                   "charset: asked of the terminal; without an answer cp437",
                   "byte 0xFF: doubled, as telnet data; the no-break space if the terminal shows UTF-8",
                   "keys before the first page: dropped (typed for the BBS)", "time left: 2700 seconds (the drop file)",
                   "idle timeout: 300 seconds (the default)", "log: file \"/var/log/colourpager.log\"",
                   "notices: standard error"}},
        CheckCase{"ALogTheRunWouldRefuseIsAWarning",
                  {"--dropfile", "DOORSYS", "--log", "/tmp", "TEXT"},
                  {"log: the system log, in place of file \"/tmp\"",
                   "warning: --log \"/tmp\": Is a directory: the session's line goes to the system log"}},
        CheckCase{"ATraceTheRunWouldRefuseIsAWarning",
                  {"--trace", "/tmp", "TEXT"},
                  {"trace: none, in place of file \"/tmp\"",
                   "warning: --trace \"/tmp\": is not a regular file: refused: the run goes on without a trace"}},
        CheckCase{"StdioDoorOfDoorSysWithPageLength",
                  {"--dropfile", "DOORSYS", "--time-left", "90", "--idle-timeout", "0", "TEXT"},
                  {"mode: door", "connection: stdio door on a pipe",
                   "rows: asked of the terminal; without an answer 24 (the drop file)", "ANSI: yes (the drop file)",
                   "charset: cp437 (the default)", "byte 0xFF: a space, through the BBS's bridge (--keep-ff keeps it)",
                   "keys before the first page: dropped (typed for the BBS)",
                   "time left: 90 seconds (the command line)", "idle timeout: never (the command line)"}},
        CheckCase{"StdioDoorKeepingFFAndScriptedKeys",
                  {"--dropfile", "DOORSYS", "--keep-ff", "--key-delay-polls", "5", "TEXT"},
                  {"connection: stdio door on a pipe", "byte 0xFF: as it is (--keep-ff)",
                   "keys before the first page: kept (--key-delay-polls)"}},
        // Standard input carries a caller (a pipe): a local DOOR32.SYS's line 2 is not looked at.
        CheckCase{
            "LocalDoor32WithACallerOnStandardInput",
            {"--dropfile", "DOOR32LOCAL", "TEXT"},
            {"connection: stdio door on a pipe", "byte 0xFF: a space, through the BBS's bridge (--keep-ff keeps it)"}},
        CheckCase{"KeepFFLocally",
                  {"--keep-ff", "TEXT"},
                  {},
                  "colourpager: --keep-ff without a door option: a local run sends 0xFF as it is (see --help)\n",
                  2},
        CheckCase{"DropFileSaysNoAnsiSoNothingIsAsked",
                  {"--dropfile", "DOORSYS", "--no-ansi", "--screen-length", "40", "--syslog", "TEXT"},
                  {"rows: 40 (the command line)", "ANSI: no (the command line)", "log: the system log"}},
        CheckCase{"TelnetService",
                  {"--telnet", "TEXT"},
                  {"mode: door", "connection: telnet service on standard input and output",
                   "rows: the client's window size if it reports one, else asked of the terminal; without an answer "
                   "24 (the default)",
                   "ANSI: the terminal's answer (without one: no ANSI)",
                   "charset: asked of the terminal; without an answer cp437",
                   "byte 0xFF: doubled, as telnet data; the no-break space if the terminal shows UTF-8",
                   "keys before the first page: kept"}},
        CheckCase{"ConnectSaysWhereButDoesNotConnect",
                  {"--connect", "127.0.0.1:PORT", "TEXT"},
                  {"mode: door", "connection: --connect 127.0.0.1:PORT, raw data (not connected by --check)",
                   "charset: asked of the terminal; without an answer cp437"}},
        CheckCase{"BadConfigurationLinesAreWarnings",
                  {"--config", "BADCONFIG", "TEXT", "fast"},
                  {"colour of capitals: 1 blue (Color1, line 1)", "colour of digits: 0 black (Color3, line 3)",
                   "colour of bytes above 127: 7 light grey (Color7, line 7)",
                   "warning: SPEED \"fast\" is not a number: the prompts take 5",
                   "warning: \"BADCONFIG\":8: not a \"Key = Value\" line, a comment or a [section], skipped",
                   "warning: \"BADCONFIG\":3: Color3 \"x\" is not a colour number 0 to 15: it reads as 0, so digits "
                   "show black"}},
        CheckCase{"UnreadableConfiguration",
                  {"--config", "/nonexistent/colours.ini", "TEXT"},
                  {},
                  "colourpager: \"/nonexistent/colours.ini\": No such file or directory\n",
                  2},
        CheckCase{"BadDropFile",
                  {"--dropfile", "BADDROP", "TEXT"},
                  {},
                  "colourpager: BADDROP: 2 lines, but DOOR32.SYS has 11\n",
                  2},
        CheckCase{"MissingFile",
                  {"/nonexistent/news.txt"},
                  {},
                  "colourpager: \"/nonexistent/news.txt\": No such file or directory\n",
                  1},
        CheckCase{"SocketThatIsNoCallers",
                  {"--socket", "0", "TEXT"},
                  {},
                  "colourpager: --socket 0: a pipe, not a socket\n",
                  2}),
    [](const testing::TestParamInfo<CheckCase>& param) { return std::string{param.param.name}; });

// A local DOOR32.SYS whose line 2 is the caller's connected socket, and
// nothing on standard input: the socket door the run would serve, and how
// it was found.
TEST(CheckOfALocalDoor32, NamesTheSocketOnItsLineTwo)
{
    // Only the files and the socket are used here. The key pipe is not passed on, so standard
    // input is /dev/null, as the expected message says; with a pipe there, the same drop file
    // gives a stdio door in the table above.
    CheckFixture fixture;
    const std::string socket = std::to_string(fixture.connection.accepted.Get());
    PipedChild child({"--check", "--dropfile", fixture.door32Local->Path(), fixture.text.Path()},
                     ChildStart().Inherit(fixture.connection.accepted.Get()));
    EXPECT_EQ(child.WaitForExit(), 0) << child.Errors();
    // Both lines are searched for as one string, so the explanation has to follow the connection
    // line directly.
    EXPECT_NE(child.Output().find("connection: socket door FD " + socket + ", telnet data\nconnection found: \"" +
                                  fixture.door32Local->Path() +
                                  "\" says comm type 0 (local), but standard input is /dev/null and descriptor " +
                                  socket + " on its line 2 is a connected socket: the caller is served on socket " +
                                  socket + "\n"),
              std::string::npos)
        << child.Output();
    // How the socket was found is part of the report, so it must not appear as a notice on
    // standard error.
    EXPECT_EQ(child.Errors(), "");
}

// A stdio door on a pseudo-terminal, the sysop's own: the terminal is left
// in its mode and asked nothing, the window's rows stand behind the answer.
TEST(CheckOnATerminal, AsksNothingAndLeavesTheModeAsItWas)
{
    TempFile text("Aa4\r\n", "news.txt");
    TempFile doorSys(AnsiCallerDoorSys, "door.sys");
    PtySetup setup;
    // Chosen to differ from the 24 rows that the same drop file gives on a pipe, so the expected
    // 30 can only have come from the window.
    setup.rows = 30;
    PtyChild child({"--check", "--dropfile", doorSys.Path(), text.Path()}, Feed::Cp437, setup);
    EXPECT_EQ(child.WaitForExit(), 0) << child.Errors();
    // The program writes a bare line feed; the terminal's output processing turns it into CR LF,
    // hence the endings here that the pipe cases do not have.
    EXPECT_NE(child.Output().find("connection: stdio door on a pseudo-terminal\r\n"), std::string::npos)
        << child.Output();
    EXPECT_NE(child.Output().find("rows: asked of the terminal; without an answer 30 (the window size)\r\n"),
              std::string::npos)
        << child.Output();
    // A question to the terminal would begin with an escape character, so its absence shows that
    // none was sent.
    EXPECT_EQ(child.Output().find('\033'), std::string::npos) << child.Output();
    // Read through the terminal end that the test keeps open, so the mode can still be inspected
    // after the program has exited. It is compared with the one recorded before the start.
    const termios after = child.Mode();
    const termios& before = child.ModeBefore();
    // Local flags cover echo, line editing and signal keys; the input and output flags after them
    // cover the translation of line ends.
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
}

} // namespace
} // namespace e2e
