// colourpager as the door of a BBS that bridges the caller itself, over
// real loopback TCP: the BBS listens on a door port and passes it with
// --connect; the door connects, and the test, accepting, plays the BBS.
// What the BBS passes on is plain data: the door sends every byte as itself
// and takes every byte as a key. A port nobody answers on, or a malformed
// one, ends the run with one line and the usage status.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/DropFiles.h"
#include "tests/e2e/Loopback.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

using namespace telnet;

// 60 numbered lines, the first holding a 0xFF.
const std::string Text = [] {
    std::string text = NumberedLines(60);
    text.replace(text.find("ok!"), 1, "\xff");
    return text;
}();

const std::string FirstLine = std::string{NumberedLine(1)}.replace(NumberedLine(1).find("ok!"), 1, "\xff");

const std::string& DoorSys = AnsiCallerDoorSys;

// How the BBS's side reads what the door sent.
enum class Reading {
    Raw,    // every byte as itself
    Telnet, // telnet data: IAC IAC is one 0xFF, commands taken out
};

// A row of the caller's screen of the rows given.
std::string RowOf(const std::string& received, Reading reading, int rows, int row)
{
    screen::Screen screen(rows, 80);
    screen.FeedCp437(reading == Reading::Raw ? received : TelnetData(received));
    return screen.RowText(row);
}

bool MoreOnRow(const std::string& received, Reading reading, int rows)
{
    return RowOf(received, reading, rows, rows).find("MoRe") != std::string::npos;
}

// The BBS waits until the condition holds of what has come, then sends.
struct Step {
    const char* awaited; // for the failure message
    std::function<bool(const std::string& received)> until;
    std::string sent;
};

enum class End {
    DoorEnds,   // the BBS waits for the door to close the connection
    BbsHangsUp, // the BBS closes the connection after the conversation
};

struct ConnectCase {
    const char* name;
    std::vector<std::string> arguments; // before FILE; "<dropfile>" stands for the drop file's path
    std::string dropFile;               // DOOR.SYS's contents; empty: no drop file
    std::vector<Step> conversation;
    End end;
    int status;
    std::string errors; // all of standard error
    std::function<void(const std::string& received)> seen;
};

// Failures name the case, not its bytes.
void PrintTo(const ConnectCase& value, std::ostream* out)
{
    *out << value.name;
}

class ConnectedDoor : public testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectedDoor, ServesTheCallerThroughTheBbs)
{
    const ConnectCase& connectCase = GetParam();
    TempFile text(Text);
    std::optional<TempFile> dropFile;
    if (!connectCase.dropFile.empty())
        dropFile.emplace(connectCase.dropFile, "door.sys");
    const Descriptor doorPort = ListenOnLoopback();

    std::vector<std::string> arguments{"--connect", "127.0.0.1:" + std::to_string(BoundPort(doorPort))};
    for (std::string argument : connectCase.arguments)
        arguments.push_back(argument == "<dropfile>" ? dropFile->Path() : argument);
    arguments.insert(arguments.end(), {"--seed", "1", text.Path(), "1"});
    PipedChild door(arguments, ChildStart());

    std::optional<Descriptor> accepted = AcceptWithin(doorPort);
    ASSERT_TRUE(accepted) << "the door never connected: " << door.Errors();
    Caller bbs(std::move(*accepted));
    for (const Step& step : connectCase.conversation) {
        ASSERT_TRUE(bbs.WaitFor(step.until)) << "the BBS never got " << step.awaited << ":\n"
                                             << RenderedText(bbs.Received());
        bbs.Send(step.sent);
    }
    if (connectCase.end == End::BbsHangsUp)
        bbs.HangUp();
    else
        EXPECT_TRUE(bbs.WaitForEnd()) << "the door did not close the connection";

    EXPECT_EQ(door.WaitForExit(), connectCase.status);
    EXPECT_EQ(door.Output(), "") << "the door wrote to standard output, not to the BBS";
    EXPECT_EQ(door.Errors(), connectCase.errors);
    connectCase.seen(bbs.Received());
}

const Step FirstPageRaw{"the first page, its 0xFF once, and the More prompt on row 24",
                        [](const std::string& received) {
                            return MoreOnRow(received, Reading::Raw, 24) &&
                                   RowOf(received, Reading::Raw, 24, 1) == FirstLine;
                        },
                        ""};

// Step with what the BBS sends.
Step Sending(Step step, std::string sent)
{
    step.sent = std::move(sent);
    return step;
}

const Step SecondPageRaw{"the second page and its More prompt",
                         [](const std::string& received) {
                             return MoreOnRow(received, Reading::Raw, 24) &&
                                    RowOf(received, Reading::Raw, 24, 1) == NumberedLine(24);
                         },
                         "n"};

void SawRawData(const std::string& received)
{
    EXPECT_EQ(std::count(received.begin(), received.end(), '\xff'), 1) << "the file's one 0xFF did not come once";
    EXPECT_TRUE(received.ends_with("\033[0m\r\n")) << "no closing reset last";
}

void SawTheFirstPageOnly(const std::string& received)
{
    EXPECT_EQ(RenderedText(received).find(NumberedLine(24)), std::string::npos) << "the door paged on by itself";
}

void SawTelnetData(const std::string& received)
{
    EXPECT_NE(received.find("\xff\xff"), std::string::npos) << "the file's 0xFF byte did not come doubled";
    EXPECT_EQ(std::count(received.begin(), received.end(), '\xff'), 2) << "a lone 0xFF or a command went out";
    EXPECT_TRUE(received.ends_with("\033[0m\r\n")) << "no closing reset last";
}

void SawTheIdleTimeout(const std::string& received)
{
    EXPECT_TRUE(received.ends_with("\033[0m\r\nNo key for 1 seconds: the session ends. Goodbye!\r\n"))
        << "the caller was not told why the session ended, after the closing reset";
}

// Each row: the name, the arguments and the drop file; the BBS's
// conversation and how it ends; the status, standard error, and what the
// BBS got.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectedDoor,
    testing::Values(
        // IAC y is a telnet command to a telnet reader; here the 0xFF is a
        // key the prompt ignores, and y pages on.
        ConnectCase{"PlainDataPagesOnAndEndsOnN",
                    {"--dropfile", "<dropfile>"},
                    DoorSys,
                    {Sending(FirstPageRaw, std::string{Iac} + "y"), SecondPageRaw},
                    End::DoorEnds,
                    0,
                    "",
                    SawRawData},
        ConnectCase{"WithoutDropFileTheBbsHangingUpEndsIt",
                    {},
                    "",
                    {FirstPageRaw},
                    End::BbsHangsUp,
                    0,
                    "",
                    SawTheFirstPageOnly},
        // The window-size report is taken out of the keys: its 110 columns
        // would read as n.
        ConnectCase{"TelnetDataWhenAsked",
                    {"--socket-data", "telnet"},
                    "",
                    {{"the More prompt on row 24",
                      [](const std::string& received) { return MoreOnRow(received, Reading::Telnet, 24); },
                      Command(Will, Naws) + WindowSize(110, 30) + "y"},
                     {"the second page, cut for 30 rows",
                      [](const std::string& received) {
                          return MoreOnRow(received, Reading::Telnet, 30) &&
                                 RowOf(received, Reading::Telnet, 30, 1) == NumberedLine(24);
                      },
                      "n"}},
                    End::DoorEnds,
                    0,
                    "",
                    SawTelnetData},
        // The BBS reports no window size to the door: the terminal's answers
        // give the rows (30) and the charset (the line's one character took
        // three columns: code page 437), passed through as plain data.
        ConnectCase{
            "TheTerminalsAnswersGiveTheRows",
            {"--verbose"},
            "",
            {{"the size question",
              [](const std::string& received) { return received.find("\033[6n") != std::string::npos; }, "\033[30;80R"},
             {"the charset question",
              [](const std::string& received) {
                  const size_t first = received.find("\033[6n");
                  return received.find("\033[6n", first + 1) != std::string::npos;
              },
              "\033[30;4R"},
             {"the first page, cut for 30 rows",
              [](const std::string& received) {
                  return MoreOnRow(received, Reading::Raw, 30) && RowOf(received, Reading::Raw, 30, 1) == FirstLine &&
                         RowOf(received, Reading::Raw, 30, 29) == NumberedLine(29);
              },
              "n"}},
            End::DoorEnds,
            0,
            "colourpager: caller: 30 rows (the terminal's answer), ANSI (the default), charset cp437 (the "
            "terminal's answer)\n",
            SawRawData},
        // A BBS that passes telnet through while the door reads plain data:
        // the commands stay keys (110 columns read as n), and the sysop is
        // told once what to use.
        ConnectCase{"TelnetPassedThroughIsToldOnce",
                    {},
                    "",
                    {Sending(FirstPageRaw, Command(Will, Naws) + WindowSize(110, 30))},
                    End::DoorEnds,
                    0,
                    "colourpager: the connection carries telnet commands (IAC): if the BBS passes telnet through, "
                    "use --socket-data telnet\n",
                    SawTheFirstPageOnly},
        ConnectCase{"IdleTimeoutEndsTheSession",
                    {"--idle-timeout", "1"},
                    "",
                    {FirstPageRaw},
                    End::DoorEnds,
                    0,
                    "colourpager: session ended: no key from the caller for 1 seconds\n",
                    SawTheIdleTimeout}),
    [](const testing::TestParamInfo<ConnectCase>& param) { return std::string{param.param.name}; });

TEST(ConnectDoor, APortNobodyListensOnIsAUsageError)
{
    TempFile text(Text);
    const std::string target = "127.0.0.1:" + std::to_string(FreeLoopbackPort());
    const PipeRun run = RunWithPipes({"--connect", target, text.Path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "colourpager: --connect " + target + ": Connection refused\n");
}

struct UnansweredCase {
    const char* name;
    int signal; // sent once the door waits for the connection; 0: none
    int status;
    std::string errors; // "<target>" stands for HOST:PORT
};

void PrintTo(const UnansweredCase& value, std::ostream* out)
{
    *out << value.name;
}

class UnansweredConnect : public testing::TestWithParam<UnansweredCase> {};

TEST_P(UnansweredConnect, EndsInTime)
{
    TempFile text(Text);
    const UnansweringPort port = ListenWithFullBacklog();
    const std::string target = "127.0.0.1:" + std::to_string(port.port);
    PipedChild door({"--connect", target, text.Path()}, ChildStart());
    if (GetParam().signal != 0) {
        ASSERT_TRUE(WaitUntil([&] { return BlockedInWait(door.Pid()); })) << "the door never waited";
        ::kill(door.Pid(), GetParam().signal);
    }
    EXPECT_EQ(door.WaitForExit(), GetParam().status);
    EXPECT_EQ(door.Output(), "");
    std::string errors = GetParam().errors;
    if (const size_t at = errors.find("<target>"); at != std::string::npos)
        errors.replace(at, 8, target);
    EXPECT_EQ(door.Errors(), errors);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnansweredConnect,
    testing::Values(UnansweredCase{"AfterAFewSeconds", 0, 2,
                                   "colourpager: --connect <target>: no answer within 5 seconds\n"},
                    UnansweredCase{"OnAStopSignal", SIGTERM, 143, ""}),
    [](const testing::TestParamInfo<UnansweredCase>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
