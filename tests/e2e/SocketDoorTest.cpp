// colourpager as a socket door over a real loopback TCP connection: the BBS
// leaves the caller's socket open in the door and names it in DOOR32.SYS;
// the test plays the caller's telnet client on the other end, and the BBS
// that goes on with the caller once the door is done.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/LogChecks.h"
#include "tests/e2e/Loopback.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

using namespace telnet;

// A DOOR32.SYS for a telnet caller with ANSI on the socket, an hour left;
// comm type 2 (telnet), or 0 as a BBS writes it that calls the caller local
// all the same.
std::string Door32ForSocket(int socket, int commType = 2)
{
    return std::to_string(commType) + "\r\n" + std::to_string(socket) +
           "\r\n115200\r\nAmber Glow BBS\r\n42\r\nAda Lovelace\r\nada\r\n100\r\n60\r\n1\r\n3\r\n";
}

// The screen the caller's terminal shows of what came, with the rows given.
std::string BottomRow(const Caller& caller, int rows)
{
    screen::Screen screen(rows, 80);
    screen.FeedCp437(caller.Shown());
    return screen.RowText(rows);
}

// Every 0xFF the door sent is the first of a doubled pair: nothing the
// caller's client reads as a telnet command.
bool EveryIacDoubled(std::string raw)
{
    for (size_t at = raw.find("\xff\xff"); at != std::string::npos; at = raw.find("\xff\xff", at))
        raw.erase(at, 2);
    return raw.find('\xff') == std::string::npos;
}

// Whether the BBS keeps its own copy of the caller's socket while the door runs.
enum class BbsCopy { Closed, Kept };

class SocketDoorSession : public testing::Test {
protected:
    // The door runs on the accepted end; the test keeps the caller's.
    // "<fd>" in the arguments stands for the socket's number.
    void StartDoor(const std::string& text, const std::vector<std::string>& more = {},
                   BbsCopy bbsCopy = BbsCopy::Closed, int commType = 2)
    {
        text_.emplace(text);
        accepted_ = connection_.accepted.Get();
        const std::string socket = std::to_string(connection_.accepted.Get());
        dropFile_.emplace(Door32ForSocket(connection_.accepted.Get(), commType), "door32.sys");
        std::vector<std::string> arguments{"--dropfile", dropFile_->Path()};
        for (const std::string& argument : more)
            arguments.push_back(argument == "<fd>" ? socket : argument);
        arguments.insert(arguments.end(), {"--seed", "1", text_->Path(), "1"});
        // Started as a BBS starts a socket door: the caller's socket
        // inherited under its own number, standard input on /dev/null.
        door_.emplace(arguments, ChildStart().Inherit(connection_.accepted.Get()));
        // The door has its own copy: the caller sees the end when the door's
        // goes, unless the BBS keeps one to go on with the caller after the door.
        if (bbsCopy == BbsCopy::Kept)
            bbsCopy_ = std::move(connection_.accepted);
        connection_.accepted.Close();
        caller_.emplace(std::move(connection_.caller));
    }

    LoopbackConnection connection_ = ConnectOverLoopback();
    int accepted_ = -1; // the socket's number, as the door inherits it
    std::optional<TempFile> text_;
    std::optional<TempFile> dropFile_;
    std::optional<PipedChild> door_;
    std::optional<Caller> caller_;
    Descriptor bbsCopy_;
};

TEST_F(SocketDoorSession, PagesForTheCallerOverTelnetData)
{
    // 60 lines: 23 on the first page of 24 rows, 29 on the second once the
    // client reports 30 rows, the last 8 above the press-Enter prompt.
    std::string text = NumberedLines(60);
    text.replace(text.find("ok!"), 1, "\xff");
    StartDoor(text);

    ASSERT_TRUE(caller_->WaitFor([&](const std::string&) {
        return BottomRow(*caller_, 24).find("MoRe") != std::string::npos;
    })) << "no More prompt on row 24:\n"
        << RenderedText(caller_->Shown());
    EXPECT_NE(caller_->Received().find("\xff\xff"), std::string::npos) << "the file's 0xFF byte did not come doubled";
    EXPECT_TRUE(EveryIacDoubled(caller_->Received()));
    EXPECT_EQ(RenderedText(caller_->Shown()).substr(0, NumberedLine(1).size()),
              std::string{NumberedLine(1)}.replace(NumberedLine(1).find("ok!"), 1, "\xff"));

    // The BBS's client answers a negotiation and reports its size among the keys.
    caller_->Send(Command(Will, Naws) + WindowSize(80, 30) + "y");
    ASSERT_TRUE(caller_->WaitFor([&](const std::string&) {
        return BottomRow(*caller_, 30).find("MoRe") != std::string::npos;
    })) << "no More prompt on row 30 of the next page";
    {
        screen::Screen screen(30, 80);
        screen.FeedCp437(caller_->Shown());
        EXPECT_EQ(screen.RowText(1), NumberedLine(24));
        EXPECT_EQ(screen.RowText(29), NumberedLine(52));
    }

    caller_->Send(std::string{"\r\0", 2});
    ASSERT_TRUE(caller_->WaitFor([](const std::string& raw) {
        return raw.find("\033[30;1H\033[30;1H") != std::string::npos;
    })) << "no press-Enter prompt on row 30";
    caller_->Send(std::string{"\r\0", 2});

    EXPECT_EQ(door_->WaitForExit(), 0);
    ASSERT_TRUE(caller_->WaitForEnd()) << "the door did not close the connection";
    EXPECT_TRUE(caller_->Received().ends_with("\033[0m\r\n")) << "no closing reset last";
    EXPECT_EQ(door_->Output(), "") << "the door wrote to standard output, not to the caller";
    EXPECT_EQ(door_->Errors(), "");
}

// A BBS in between that escapes 0xFF itself: the door sends the file's 0xFF
// once, and takes IAC as a key like any other (then y pages on).
TEST_F(SocketDoorSession, SendsRawSocketDataAsItStands)
{
    std::string text = NumberedLines(60);
    text.replace(text.find("ok!"), 1, "\xff");
    StartDoor(text, {"--socket", "<fd>", "--socket-data", "raw"});
    const auto row = [&](int number) {
        screen::Screen screen(24, 80);
        screen.FeedCp437(caller_->Received());
        return screen.RowText(number);
    };
    const std::string firstLine = std::string{NumberedLine(1)}.replace(NumberedLine(1).find("ok!"), 1, "\xff");
    ASSERT_TRUE(caller_->WaitFor([&](const std::string&) {
        return row(24).find("MoRe") != std::string::npos && row(1) == firstLine;
    })) << "no first page with its 0xFF once:\n"
        << RenderedText(caller_->Received());
    EXPECT_EQ(caller_->Received().find("\xff\xff"), std::string::npos) << "the file's 0xFF came doubled";

    caller_->Send(std::string{Iac} + "y");
    ASSERT_TRUE(caller_->WaitFor([&](const std::string&) {
        return row(24).find("MoRe") != std::string::npos && row(1) == NumberedLine(24);
    })) << "IAC y did not page on";
    caller_->Send("n");
    EXPECT_EQ(door_->WaitForExit(), 0);
    ASSERT_TRUE(caller_->WaitForEnd()) << "the door did not close the connection";
    EXPECT_TRUE(caller_->Received().ends_with("\033[0m\r\n")) << "no closing reset last";
    EXPECT_EQ(door_->Errors(), "");
}

// A BBS that hands its chain the caller's socket but writes comm type 0
// (WWIV): with standard input on /dev/null, the connected socket on line 2
// is the caller's, served as telnet data, and the sysop hears of it once.
TEST_F(SocketDoorSession, ServesTheSocketOnLineTwoOfALocalDoor32)
{
    const LogFile log;
    std::string text = NumberedLines(60);
    text.replace(text.find("ok!"), 1, "\xff");
    StartDoor(text, {"--log", log.Path()}, BbsCopy::Closed, 0);
    ASSERT_TRUE(caller_->WaitFor([&](const std::string&) {
        return BottomRow(*caller_, 24).find("MoRe") != std::string::npos;
    })) << "no More prompt on row 24 of the socket:\n"
        << RenderedText(caller_->Shown());
    EXPECT_NE(caller_->Received().find("\xff\xff"), std::string::npos) << "the file's 0xFF did not come doubled";
    caller_->Send("n");
    EXPECT_EQ(door_->WaitForExit(), 0);
    ASSERT_TRUE(caller_->WaitForEnd()) << "the door did not close the connection";
    EXPECT_EQ(door_->Output(), "") << "the door wrote to standard output, not to the caller";

    const std::string socket = std::to_string(accepted_);
    const std::string notice = "\"" + dropFile_->Path() +
                               "\" says comm type 0 (local), but standard input is /dev/null and descriptor " + socket +
                               " on its line 2 is a connected socket: the caller is served on socket " + socket;
    // Standard error is the sysop's here, not the caller's: the notice goes there.
    EXPECT_EQ(door_->Errors(), "colourpager: " + notice + "\n");
    EXPECT_NE(ReadFile(log.Path()).find(" peer=127.0.0.1:"), std::string::npos) << ReadFile(log.Path());
    EXPECT_NE(ReadFile(log.Path()).find(" ended=\"n at page 1\" "), std::string::npos) << ReadFile(log.Path());
}

// What the caller's client sent before the door's first page: its window
// size is taken (the page is cut for 30 rows), the keys typed for the BBS
// (an Enter and an n) are dropped, and the first prompt waits for the n the
// caller types once it is drawn.
TEST_F(SocketDoorSession, DropsKeysTypedBeforeTheFirstPageButTakesTheWindowSize)
{
    const LogFile log;
    const std::string ahead = Command(Will, Naws) + WindowSize(80, 30) + "\r\0n";
    ASSERT_EQ(::send(connection_.caller.Get(), ahead.data(), ahead.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(ahead.size()));
    StartDoor(NumberedLines(90), {"--log", log.Path()});
    ASSERT_TRUE(caller_->WaitFor([&](const std::string&) {
        return BottomRow(*caller_, 30).find("MoRe") != std::string::npos;
    })) << "no More prompt on row 30:\n"
        << RenderedText(caller_->Shown());
    caller_->Send("n");
    EXPECT_EQ(door_->WaitForExit(), 0);
    const std::string logged = ReadFile(log.Path());
    EXPECT_NE(logged.find(" rows=30 "), std::string::npos) << logged;
    EXPECT_NE(logged.find(" ended=\"n at page 1\" "), std::string::npos) << logged;
    EXPECT_NE(logged.find(" pages=1 "), std::string::npos) << logged;
    EXPECT_EQ(door_->Errors(), "");
}

TEST_F(SocketDoorSession, ACallerWhoHangsUpEndsTheDoor)
{
    StartDoor(NumberedLines(60));
    ASSERT_TRUE(caller_->WaitFor([](const std::string& raw) { return raw.find("\033[24;33H") != std::string::npos; }));
    caller_->HangUp();
    EXPECT_EQ(door_->WaitForExit(), 0);
    EXPECT_EQ(door_->Errors(), "");
}

struct KeptSocketCase {
    const char* name;
    std::vector<std::string> arguments;
};

// Failures name the case, not its arguments.
void PrintTo(const KeptSocketCase& value, std::ostream* out)
{
    *out << value.name;
}

class SocketKeptByTheBbs : public SocketDoorSession, public testing::WithParamInterface<KeptSocketCase> {};

// The BBS goes on with its caller once the door is done: the door's end
// leaves the connection as it was, and the BBS's next screen comes on it.
TEST_P(SocketKeptByTheBbs, StaysTheBbssAfterTheDoor)
{
    StartDoor(NumberedLines(60), GetParam().arguments, BbsCopy::Kept);
    ASSERT_TRUE(caller_->WaitFor([](const std::string& raw) { return raw.find("\033[24;33H") != std::string::npos; }));
    caller_->Send("n");
    EXPECT_EQ(door_->WaitForExit(), 0);
    const std::string menu = "Main menu\r\n";
    ASSERT_EQ(::send(bbsCopy_.Get(), menu.data(), menu.size(), MSG_NOSIGNAL), static_cast<ssize_t>(menu.size()))
        << "the door ended the BBS's connection";
    EXPECT_TRUE(caller_->WaitFor([&](const std::string& raw) { return raw.ends_with("\033[0m\r\n" + menu); }))
        << RenderedText(caller_->Shown());
    EXPECT_EQ(door_->Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SocketKeptByTheBbs,
    testing::Values(KeptSocketCase{"DropFileHandle", {}},
                    KeptSocketCase{"SocketOfPlainData", {"--socket", "<fd>", "--socket-data", "raw"}}),
    [](const testing::TestParamInfo<KeptSocketCase>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
