// A door whose caller's connection is set up wrongly, or unusually, seen from
// outside over real loopback sockets: a descriptor that can carry no caller
// (a listening or datagram socket, a file, /dev/null) is refused in one line
// with the usage status before anything is sent; a caller's socket on
// standard input is served as telnet data; a caller who reset the connection
// before the door started is a hang-up.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <ostream>
#include <sys/socket.h>

#include "tests/e2e/Child.h"
#include "tests/e2e/DropFiles.h"
#include "tests/e2e/Loopback.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

using namespace telnet;

// What the descriptor named on the command line or in the drop file ("<fd>")
// is when the door starts.
enum class Named {
    Nothing,         // no descriptor is handed over
    ListeningTcp,    // a TCP socket listening on loopback
    UnconnectedUdp,  // a UDP socket, bound to nothing, connected to nothing
    RegularFile,     // the text file, open for reading
    ResetConnection, // the accepted end of a connection the caller reset
};

// The door's standard input; standard output is a pipe, except when standard
// input is the caller's socket: then the socket is both, as a BBS hands it.
enum class Input {
    DevNull,
    RegularFile,  // the text file
    CallerSocket, // the accepted end of a loopback connection, the test the caller
    Named,        // the named descriptor itself
};

// The caller waits until the condition holds of what has come, then sends.
struct Step {
    const char* awaited; // for the failure message
    std::function<bool(const std::string& raw)> until;
    std::string sent;
};

struct DoorConnectionCase {
    const char* name;
    Named named;
    Input input;
    // Before FILE; "<fd>" and "<dropfile>" stand for the two, "<dropfolder>"
    // for the drop file's folder.
    std::vector<std::string> arguments;
    std::string dropFileName; // empty: no drop file
    std::string dropFile;     // "<fd>" stands for the named descriptor
    std::vector<Step> conversation;
    int status;
    std::string errors; // all of standard error; "<dropfile>" is the drop file's quoted path
    // Checks what the caller got: the socket's bytes, else standard output's.
    std::function<void(const std::string& seen)> seen;
};

// Failures name the case, not its bytes.
void PrintTo(const DoorConnectionCase& value, std::ostream* out)
{
    *out << value.name;
}

std::string Replaced(std::string text, const std::string& placeholder, const std::string& value)
{
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

// A DOOR32.SYS for a telnet caller with ANSI on socket handle "<fd>".
const std::string Door32 =
    "2\r\n<fd>\r\n115200\r\nAmber Glow BBS\r\n42\r\nAda Lovelace\r\nada\r\n100\r\n60\r\n1\r\n3\r\n";

// The same of a local caller (comm type 0), with "<fd>" where the handle goes.
const std::string Door32Local = "0" + Door32.substr(1);

const std::string& DoorSys = AnsiCallerDoorSys;

// 60 numbered lines, the first holding a 0xFF, which telnet must double.
const std::string Text = [] {
    std::string text = NumberedLines(60);
    text.replace(text.find("ok!"), 1, "\xff");
    return text;
}();

// A row of the caller's screen of the rows given, from the telnet data that came.
std::string RowOf(const std::string& raw, int rows, int row)
{
    screen::Screen screen(rows, 80);
    screen.FeedCp437(TelnetData(raw));
    return screen.RowText(row);
}

bool MoreOnRow(const std::string& raw, int rows)
{
    return RowOf(raw, rows, rows).find("MoRe") != std::string::npos;
}

// Every 0xFF the door sent is the first of a doubled pair.
bool EveryIacDoubled(std::string raw)
{
    for (size_t at = raw.find("\xff\xff"); at != std::string::npos; at = raw.find("\xff\xff", at))
        raw.erase(at, 2);
    return raw.find('\xff') == std::string::npos;
}

// The descriptor the case names, kept by the test until the door has its copy.
Descriptor NamedDescriptor(Named named, const std::string& textPath)
{
    switch (named) {
    case Named::Nothing:
        return {};
    case Named::ListeningTcp:
        return ListenOnLoopback();
    case Named::UnconnectedUdp:
        return Descriptor{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    case Named::RegularFile:
        return Descriptor{::open(textPath.c_str(), O_RDONLY | O_CLOEXEC)};
    case Named::ResetConnection: {
        LoopbackConnection connection = ConnectOverLoopback();
        const linger abort{1, 0}; // closing sends a reset, not an orderly end
        ::setsockopt(connection.caller.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        connection.caller.Close();
        const int accepted = connection.accepted.Get();
        const bool reset = WaitUntil([accepted] {
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            return ::getpeername(accepted, reinterpret_cast<sockaddr*>(&peer), &length) != 0 && errno == ENOTCONN;
        });
        EXPECT_TRUE(reset) << "the reset did not reach the accepted end";
        return std::move(connection.accepted);
    }
    }
    return {};
}

// colourpager started as the case's BBS starts it: the named descriptor
// inherited under its own number, standard output and error into pipes,
// except that the caller's socket as standard input is standard output too.
PipedChild StartDoor(const std::vector<std::string>& arguments, Input input, int named, int callerSocket,
                     const std::string& textPath)
{
    // Open only until the door has its own copy.
    const Descriptor file{input == Input::RegularFile ? ::open(textPath.c_str(), O_RDONLY | O_CLOEXEC) : -1};
    const int stdinFrom = input == Input::DevNull       ? ChildStart::DevNull
                          : input == Input::RegularFile ? file.Get()
                          : input == Input::Named       ? named
                                                        : callerSocket;
    ChildStart start = ChildStart().Input(stdinFrom);
    if (named >= 0)
        start.Inherit(named);
    if (input == Input::CallerSocket)
        return PipedChild(arguments, start.Output(callerSocket), Piped::ErrorsOnly);
    return PipedChild(arguments, start);
}

class DoorConnection : public testing::TestWithParam<DoorConnectionCase> {};

TEST_P(DoorConnection, IsServedOrRefusedInOneLine)
{
    const DoorConnectionCase& doorCase = GetParam();
    TempFile text(Text);
    Descriptor named = NamedDescriptor(doorCase.named, text.Path());
    ASSERT_TRUE(doorCase.named == Named::Nothing || named.Get() >= 0) << "the named descriptor could not be made";
    const std::string fd = std::to_string(named.Get());

    std::optional<TempFile> dropFile;
    if (!doorCase.dropFileName.empty())
        dropFile.emplace(Replaced(doorCase.dropFile, "<fd>", fd), doorCase.dropFileName);
    const std::string dropFilePath = dropFile ? dropFile->Path() : "";
    const std::string dropFolder = dropFilePath.substr(0, dropFilePath.rfind('/') + 1);
    std::vector<std::string> arguments;
    for (const std::string& argument : doorCase.arguments)
        arguments.push_back(
            Replaced(Replaced(Replaced(argument, "<fd>", fd), "<dropfile>", dropFilePath), "<dropfolder>", dropFolder));
    arguments.insert(arguments.end(), {"--seed", "1", text.Path(), "1"});

    std::optional<LoopbackConnection> connection;
    if (doorCase.input == Input::CallerSocket)
        connection.emplace(ConnectOverLoopback());
    PipedChild door = StartDoor(arguments, doorCase.input, named.Get(), connection ? connection->accepted.Get() : -1,
                                text.Path());
    // The door has its own copies: the caller sees the end when the door's go.
    named.Close();
    std::optional<Caller> caller;
    if (connection) {
        connection->accepted.Close();
        caller.emplace(std::move(connection->caller));
    }

    for (const Step& step : doorCase.conversation) {
        ASSERT_TRUE(caller->WaitFor(step.until)) << "the caller never got " << step.awaited << ":\n"
                                                 << RenderedText(caller->Shown());
        caller->Send(step.sent);
    }
    if (caller) {
        EXPECT_TRUE(caller->WaitForEnd()) << "the door did not close the connection";
    }
    EXPECT_EQ(door.WaitForExit(), doorCase.status);

    const std::string output = door.Output();
    const std::string seen = caller ? caller->Received() : output;
    doorCase.seen(seen);
    EXPECT_EQ(output, caller ? "" : seen) << "the door wrote to standard output, not to the caller";
    const std::string errors = Replaced(doorCase.errors, "<fd>", fd);
    EXPECT_EQ(door.Errors(), Replaced(Replaced(errors, "<dropfile>", "\"" + dropFilePath + "\""), "<dropfolder>",
                                      "\"" + dropFolder + "\""));
}

// The client reports its window size, 110 and then 121 columns wide (bytes
// that read as the keys n and y), then 30 rows, and pages on once; the second
// page is cut for 30 rows, and the caller stops there.
const std::vector<Step> ResizedAndPagedOnce = {
    {"the More prompt on row 24", [](const std::string& raw) { return MoreOnRow(raw, 24); },
     Command(Will, Naws) + WindowSize(110, 24) + WindowSize(121, 24) + WindowSize(121, 30) + "y"},
    {"the second page, cut for 30 rows",
     [](const std::string& raw) {
         return MoreOnRow(raw, 30) && RowOf(raw, 30, 1) == NumberedLine(24) && RowOf(raw, 30, 29) == NumberedLine(52);
     },
     "n"},
};

// Refused before anything is sent.
void SawNothing(const std::string& seen)
{
    EXPECT_TRUE(seen.empty()) << "the caller got " << seen.size() << " bytes:\n" << RenderedText(seen);
}

void SawTwoPagesInTelnetData(const std::string& raw)
{
    EXPECT_NE(raw.find("\xff\xff"), std::string::npos) << "the file's 0xFF byte did not come doubled";
    EXPECT_TRUE(EveryIacDoubled(raw)) << "a lone 0xFF went out: the client takes it for a command";
    EXPECT_EQ(TelnetData(raw).find(NumberedLine(53)), std::string::npos) << "a window-size report paged on";
    EXPECT_TRUE(raw.ends_with("\033[0m\r\n")) << "no closing reset last";
}

void SawTheFirstPage(const std::string& output)
{
    EXPECT_NE(RenderedText(output).find(NumberedLine(23)), std::string::npos) << "no first page";
}

const std::string NoSocketNamed = "no socket is named (--socket FD, or DOOR32.SYS comm type 2)";

// Each row: the name; what is named, what standard input is, the arguments;
// the drop file, the caller's conversation, the status; standard error, and
// what the caller saw.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoorConnection,
    testing::Values(
        DoorConnectionCase{"SocketIsListening",
                           Named::ListeningTcp,
                           Input::DevNull,
                           {"--socket", "<fd>"},
                           "",
                           "",
                           {},
                           2,
                           "colourpager: --socket <fd>: a listening socket, not a caller's connection\n",
                           SawNothing},
        DoorConnectionCase{"Door32HandleIsListening",
                           Named::ListeningTcp,
                           Input::DevNull,
                           {"--dropfile", "<dropfile>"},
                           "door32.sys",
                           Door32,
                           {},
                           2,
                           "colourpager: <dropfile>: socket handle <fd> is a listening socket, not a caller's "
                           "connection\n",
                           SawNothing},
        DoorConnectionCase{"SocketIsUnconnectedUdp",
                           Named::UnconnectedUdp,
                           Input::DevNull,
                           {"--socket", "<fd>"},
                           "",
                           "",
                           {},
                           2,
                           "colourpager: --socket <fd>: a datagram socket, not a caller's connection\n",
                           SawNothing},
        DoorConnectionCase{"SocketIsARegularFile",
                           Named::RegularFile,
                           Input::DevNull,
                           {"--socket", "<fd>"},
                           "",
                           "",
                           {},
                           2,
                           "colourpager: --socket <fd>: a regular file, not a socket\n",
                           SawNothing},
        // Not the sysop's mistake: a caller who left at once ends the door as a hang-up does.
        DoorConnectionCase{"SocketTheCallerReset",
                           Named::ResetConnection,
                           Input::DevNull,
                           {"--socket", "<fd>"},
                           "",
                           "",
                           {},
                           0,
                           "",
                           SawNothing},
        DoorConnectionCase{"StdioDoorOnTheCallersSocket",
                           Named::Nothing,
                           Input::CallerSocket,
                           {"--dropfile", "<dropfile>"},
                           "door.sys",
                           DoorSys,
                           ResizedAndPagedOnce,
                           0,
                           "",
                           SawTwoPagesInTelnetData},
        DoorConnectionCase{"StdioDoorOnAListeningSocket",
                           Named::ListeningTcp,
                           Input::Named,
                           {"--dropfile", "<dropfile>"},
                           "door.sys",
                           DoorSys,
                           {},
                           2,
                           "colourpager: standard input is a listening socket, not a caller's connection\n",
                           SawNothing},
        DoorConnectionCase{"DoorSysWithStandardInputDevNull",
                           Named::Nothing,
                           Input::DevNull,
                           {"--dropfile", "<dropfile>"},
                           "door.sys",
                           DoorSys,
                           {},
                           2,
                           "colourpager: the door has no caller connection: standard input is /dev/null, and " +
                               NoSocketNamed + "\n",
                           SawNothing},
        DoorConnectionCase{"Door32HandleGoneAndStandardInputAFile",
                           Named::Nothing,
                           Input::RegularFile,
                           {"--dropfile", "<dropfile>"},
                           "door32.sys",
                           Replaced(Door32, "<fd>", "250"),
                           {},
                           2,
                           "colourpager: the door has no caller connection: standard input is a regular file, and "
                           "<dropfile> names socket handle 250, which is not open\n",
                           SawNothing},
        // Found in the folder given: the problem names the file read.
        DoorConnectionCase{"Door32InAFolderHandleGoneAndStandardInputAFile",
                           Named::Nothing,
                           Input::RegularFile,
                           {"--dropfile", "<dropfolder>"},
                           "door32.sys",
                           Replaced(Door32, "<fd>", "250"),
                           {},
                           2,
                           "colourpager: --dropfile <dropfolder> is a directory: read <dropfile> in it\n"
                           "colourpager: the door has no caller connection: standard input is a regular file, and "
                           "<dropfile> names socket handle 250, which is not open\n",
                           SawNothing},
        DoorConnectionCase{"Door32HandleAFileAndStandardInputDevNull",
                           Named::RegularFile,
                           Input::DevNull,
                           {"--dropfile", "<dropfile>"},
                           "door32.sys",
                           Door32,
                           {},
                           2,
                           "colourpager: the door has no caller connection: standard input is /dev/null, and "
                           "<dropfile> names socket handle <fd>, which is a regular file, not a socket\n",
                           SawNothing},
        // A local DOOR32.SYS's line 2 names a socket only when it is one.
        DoorConnectionCase{"Door32LocalHandleAFileAndStandardInputDevNull",
                           Named::RegularFile,
                           Input::DevNull,
                           {"--dropfile", "<dropfile>"},
                           "door32.sys",
                           Door32Local,
                           {},
                           2,
                           "colourpager: the door has no caller connection: standard input is /dev/null, and " +
                               NoSocketNamed + "\n",
                           SawNothing},
        DoorConnectionCase{"Door32LocalHandleListeningAndStandardInputDevNull",
                           Named::ListeningTcp,
                           Input::DevNull,
                           {"--dropfile", "<dropfile>"},
                           "door32.sys",
                           Door32Local,
                           {},
                           2,
                           "colourpager: the door has no caller connection: standard input is /dev/null, and " +
                               NoSocketNamed + "\n",
                           SawNothing},
        DoorConnectionCase{"TelnetWithStandardInputDevNull",
                           Named::Nothing,
                           Input::DevNull,
                           {"--telnet"},
                           "",
                           "",
                           {},
                           2,
                           "colourpager: the door has no caller connection: standard input is /dev/null, and "
                           "--telnet expects the client's connection there\n",
                           SawNothing},
        // A local run reads what it is given, /dev/null too: the file, up to the first pause.
        DoorConnectionCase{"LocalRunWithStandardInputDevNull",
                           Named::Nothing,
                           Input::DevNull,
                           {},
                           "",
                           "",
                           {},
                           0,
                           "",
                           SawTheFirstPage}),
    [](const testing::TestParamInfo<DoorConnectionCase>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
