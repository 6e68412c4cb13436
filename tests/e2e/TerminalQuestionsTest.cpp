// What a door asks the caller's terminal when nothing else tells its rows,
// ANSI or charset: a socket door over real loopback TCP and a telnet
// service behind socat, each with the test as a client that answers as a
// UTF-8 terminal, as a code page 437 terminal, or not at all; terminals that
// answer otherwise (rows no screen has, in pieces, slowly, after keys that
// look like answers, with their device attributes or without, libvterm
// itself); and answers that come late or twice, which are never keys.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/Loopback.h"
#include "tests/e2e/ScreenChecks.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

using namespace telnet;

constexpr std::string_view CursorQuestion = "\033[6n";
constexpr std::string_view DeviceAttributesQuestion = "\033[c";
constexpr std::string_view PlainPausePrompt = "-- More (Y/n) --";

// The refusal of every telnet offer: the client reports no window size.
const std::string Refusals = Command(Dont, Echo) + Command(Dont, Sga) + Command(Dont, Binary) + Command(Wont, Binary) +
                             Command(Wont, Naws);

// A DOOR32.SYS for a telnet caller with ANSI on the socket, an hour left.
std::string Door32ForSocket(int socket)
{
    return "2\r\n" + std::to_string(socket) +
           "\r\n115200\r\nAmber Glow BBS\r\n42\r\nAda Lovelace\r\nada\r\n100\r\n60\r\n1\r\n3\r\n";
}

size_t Count(std::string_view text, std::string_view piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

enum class Host {
    SocketDoor,    // the caller's socket inherited and named in DOOR32.SYS, the BBS having negotiated
    TelnetService, // colourpager --telnet behind socat, without a drop file
};

// The caller's end of a door of either kind, started with the options.
class Door {
public:
    Door(Host host, const std::vector<std::string>& options, const std::string& file)
    {
        std::vector<std::string> arguments = options;
        arguments.push_back(file);
        arguments.push_back("1");
        if (host == Host::TelnetService) {
            service_.emplace(arguments);
            caller_.emplace(service_->Connect());
            caller_->Send(Refusals);
            return;
        }
        LoopbackConnection connection = ConnectOverLoopback();
        dropFile_.emplace(Door32ForSocket(connection.accepted.Get()), "door32.sys");
        arguments.insert(arguments.begin(), {"--dropfile", dropFile_->Path()});
        door_.emplace(arguments, ChildStart().Inherit(connection.accepted.Get()), Piped::OutputAndErrors);
        connection.accepted.Close();
        caller_.emplace(std::move(connection.caller));
    }

    Caller& Client() { return *caller_; }

    // What the door wrote on standard error so far (socat's too, for a service).
    std::string Errors()
    {
        if (service_)
            return service_->Errors();
        return door_->Errors();
    }

    // The door's standard error once it has ended.
    std::string ErrorsAtTheEnd()
    {
        if (door_)
            door_->WaitForExit();
        return Errors();
    }

private:
    std::optional<TelnetService> service_;
    std::optional<TempFile> dropFile_;
    std::optional<PipedChild> door_;
    std::optional<Caller> caller_;
};

enum class Answers { None, Utf8Terminal, Cp437Terminal };

struct QuestionCase {
    const char* name;
    Host host;
    Answers answers;
    int rows;          // the screen length the first page is cut for
    bool colour;       // the colour display, else the plain one
    bool utf8;         // the file's bytes go out as UTF-8
    std::string found; // the verbose line's findings
};

void PrintTo(const QuestionCase& value, std::ostream* out)
{
    *out << value.name;
}

// The terminal's answers to the questions that came: its rows (30), and
// where one glyph written from the left left the cursor.
std::string AnswersOf(Answers answers, size_t questions)
{
    if (answers == Answers::None)
        return "";
    std::string reply = "\033[30;80R";
    if (questions == 2)
        reply += answers == Answers::Utf8Terminal ? "\033[30;2R" : "\033[30;4R";
    return reply;
}

// The first page, once it has come: cut for the rows, in the colour display
// or the plain one, in the charset decided, with nothing the questions drew
// left on it.
void ExpectFirstPage(Caller& client, int rows, bool colour, bool utf8)
{
    const std::string pause = colour ? "\033[" + std::to_string(rows) + ";33H" : std::string{PlainPausePrompt};
    ASSERT_TRUE(client.WaitFor([&](const std::string&) { return client.Shown().find(pause) != std::string::npos; }))
        << "no pause on row " << rows << ":\n"
        << RenderedText(client.Shown());
    const std::string page = client.Shown();
    EXPECT_EQ(page.find("MoRe") != std::string::npos, colour);
    EXPECT_EQ(page.find("\xc3\xa9\xe2\x94\x80") != std::string::npos, utf8) << "not the charset decided";
    EXPECT_EQ(page.find("\x82\xc4") != std::string::npos, !utf8) << "not the charset decided";

    // What the questions drew is gone: the page's lines stand from the left.
    screen::Screen screen(rows, 80);
    if (utf8)
        screen.FeedUtf8(page);
    else
        screen.FeedCp437(page);
    for (int row = 1; row < rows; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(screen.RowText(row), NumberedLine(row));
    }
}

class TerminalQuestions : public testing::TestWithParam<QuestionCase> {};

TEST_P(TerminalQuestions, DecideTheFirstPage)
{
    const QuestionCase& c = GetParam();
    TempFile text(NumberedLines(100));
    Door door(c.host, {"--verbose", "--seed", "1"}, text.Path());
    Caller& client = door.Client();

    // The questions come once, the size question first, then the charset's.
    ASSERT_TRUE(client.WaitFor([](const std::string& raw) { return Count(raw, CursorQuestion) == 2; }))
        << "no two questions:\n"
        << RenderedText(client.Shown());
    const std::string shown = client.Shown();
    EXPECT_NE(shown.find("\0337\033[999;999H\033[?6n\033[6n\0338"), std::string::npos) << "no size question";
    EXPECT_NE(shown.find("\r\xe2\x94\x80\033[?6n\033[6n"), std::string::npos) << "no charset question";
    client.Send(AnswersOf(c.answers, 2));

    ASSERT_NO_FATAL_FAILURE(ExpectFirstPage(client, c.rows, c.colour, c.utf8));

    client.Send("n");
    ASSERT_TRUE(client.WaitForEnd()) << "the session did not end";
    const std::string errors = door.ErrorsAtTheEnd();
    EXPECT_NE(errors.find("colourpager: caller: " + c.found + "\n"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalQuestions,
    testing::Values(
        QuestionCase{"SocketDoorNoAnswer", Host::SocketDoor, Answers::None, 24, true, false,
                     "24 rows (the default, no answer), ANSI (the drop file), charset cp437 (no answer)"},
        QuestionCase{"SocketDoorUtf8Terminal", Host::SocketDoor, Answers::Utf8Terminal, 30, true, true,
                     "30 rows (the terminal's answer), ANSI (the drop file), charset utf8 (the terminal's answer)"},
        QuestionCase{"SocketDoorCp437Terminal", Host::SocketDoor, Answers::Cp437Terminal, 30, true, false,
                     "30 rows (the terminal's answer), ANSI (the drop file), charset cp437 (the terminal's answer)"},
        QuestionCase{"TelnetServiceNoAnswer", Host::TelnetService, Answers::None, 24, false, false,
                     "24 rows (the default, no answer), no ANSI (no answer), charset cp437 (no answer)"},
        QuestionCase{"TelnetServiceUtf8Terminal", Host::TelnetService, Answers::Utf8Terminal, 30, true, true,
                     "30 rows (the terminal's answer), ANSI (the terminal's answer), charset utf8 (the terminal's "
                     "answer)"},
        QuestionCase{"TelnetServiceCp437Terminal", Host::TelnetService, Answers::Cp437Terminal, 30, true, false,
                     "30 rows (the terminal's answer), ANSI (the terminal's answer), charset cp437 (the terminal's "
                     "answer)"}),
    [](const testing::TestParamInfo<QuestionCase>& param) { return std::string{param.param.name}; });

// What a terminal sends, a piece at a time, each a moment after the last.
struct Piece {
    std::chrono::milliseconds after;
    std::string bytes;
};

// The text as a terminal sends it at 300 bps: a byte every 33 ms.
std::vector<Piece> At300Bps(const std::string& text)
{
    std::vector<Piece> pieces;
    for (const char byte : text)
        pieces.push_back({33ms, std::string(1, byte)});
    return pieces;
}

struct AnsweringCase {
    const char* name;
    std::vector<Piece> answers; // none: libvterm answers, as a screen of 30 rows
    int rows;
    bool utf8;
    std::string found; // the verbose line's findings
};

void PrintTo(const AnsweringCase& value, std::ostream* out)
{
    *out << value.name;
}

class AnsweringTerminals : public testing::TestWithParam<AnsweringCase> {};

// Terminals that answer otherwise than the usual ones: rows no screen has,
// answers in pieces or slowly, keys typed before the answers that look like
// one, the device attributes answered or not. A socket door, with ANSI from
// its drop file, asks them its questions.
TEST_P(AnsweringTerminals, GetTheFirstPageTheirAnswersDecide)
{
    const AnsweringCase& c = GetParam();
    TempFile text(NumberedLines(100));
    Door door(Host::SocketDoor, {"--verbose", "--seed", "1"}, text.Path());
    Caller& client = door.Client();
    ASSERT_TRUE(client.WaitFor([](const std::string& raw) {
        return raw.find(DeviceAttributesQuestion) != std::string::npos;
    })) << "no questions:\n"
        << RenderedText(client.Shown());
    if (c.answers.empty()) {
        screen::Screen terminal(30, 80);
        terminal.FeedUtf8(client.Shown());
        client.Send(terminal.TakeReplies());
    }
    // Each piece goes at its moment from the first, however late the one
    // before it went.
    auto due = std::chrono::steady_clock::now();
    for (const Piece& piece : c.answers) {
        due += piece.after;
        std::this_thread::sleep_until(due);
        client.Send(piece.bytes);
    }

    ASSERT_NO_FATAL_FAILURE(ExpectFirstPage(client, c.rows, true, c.utf8));

    client.Send("n");
    ASSERT_TRUE(client.WaitForEnd()) << "the session did not end";
    const std::string errors = door.ErrorsAtTheEnd();
    EXPECT_NE(errors.find("colourpager: caller: " + c.found + "\n"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsweringTerminals,
    testing::Values(
        AnsweringCase{"NoRows",
                      {{0ms, "\033[0;80R\033[1;2R"}},
                      24,
                      true,
                      "24 rows (the default, no answer), ANSI (the drop file), charset utf8 (the terminal's answer)"},
        AnsweringCase{"OneRow",
                      {{0ms, "\033[1;80R\033[1;2R"}},
                      24,
                      true,
                      "24 rows (the default, no answer), ANSI (the drop file), charset utf8 (the terminal's answer)"},
        AnsweringCase{"TwoRows",
                      {{0ms, "\033[2;80R\033[2;4R"}},
                      24,
                      false,
                      "24 rows (the default, no answer), ANSI (the drop file), charset cp437 (the terminal's answer)"},
        AnsweringCase{"RowsNoScreenHas",
                      {{0ms, "\033[99999;80R\033[30;2R"}},
                      24,
                      true,
                      "24 rows (the default, no answer), ANSI (the drop file), charset utf8 (the terminal's answer)"},
        AnsweringCase{"AnAnswerSplitBy120ms",
                      {{0ms, "\033[3"}, {120ms, "0;80R\033[30;2R"}},
                      30,
                      true,
                      "30 rows (the terminal's answer), ANSI (the drop file), charset utf8 (the terminal's answer)"},
        AnsweringCase{"At300Bps", At300Bps("\033[30;80R\033[30;4R"), 30, false,
                      "30 rows (the terminal's answer), ANSI (the drop file), charset cp437 (the terminal's answer)"},
        AnsweringCase{"ShiftF3BeforeTheAnswers",
                      {{0ms, "\033[1;2R"}, {20ms, "\033[30;80R\033[30;4R"}},
                      30,
                      false,
                      "30 rows (the terminal's answer), ANSI (the drop file), charset cp437 (the terminal's answer)"},
        AnsweringCase{"DeviceAttributesAnswered",
                      {{0ms, "\033[30;80R\033[30;2R\033[?1;2c"}},
                      30,
                      true,
                      "30 rows (the terminal's answer), ANSI (the drop file), charset utf8 (the terminal's answer), "
                      "device attributes ?1;2"},
        AnsweringCase{"DeviceAttributesNotAnswered",
                      {{0ms, "\033[30;80R\033[30;2R"}},
                      30,
                      true,
                      "30 rows (the terminal's answer), ANSI (the drop file), charset utf8 (the terminal's answer)"},
        AnsweringCase{"AnXterm",
                      {{0ms, "\033[?30;80;1R\033[30;80R\033[?30;4;1R\033[30;4R\033[?64;1;2;6;9;15;16;17;18;21;22;28c"}},
                      30,
                      false,
                      "30 rows (the terminal's answer), ANSI (the drop file), charset cp437 (the terminal's answer), "
                      "device attributes ?64;1;2;6;9;15;16;17;18;21;22;28"},
        AnsweringCase{"Libvterm",
                      {},
                      30,
                      true,
                      "30 rows (the terminal's answer), ANSI (the drop file), charset utf8 (the terminal's answer), "
                      "device attributes ?1;2"}),
    [](const testing::TestParamInfo<AnsweringCase>& param) { return std::string{param.param.name}; });

struct LateAnswerCase {
    const char* name;
    std::vector<std::string> pieces; // sent one after another at the More prompt
};

void PrintTo(const LateAnswerCase& value, std::ostream* out)
{
    *out << value.name;
}

class LateAnswers : public testing::TestWithParam<LateAnswerCase> {};

// Answers that come after the first page began, at the More prompt, neither
// page on nor stop: the prompt still waits, and the next y pages once.
TEST_P(LateAnswers, AreNoKeysAtTheMorePrompt)
{
    TempFile text(NumberedLines(100));
    Door door(Host::SocketDoor, {"--seed", "1"}, text.Path());
    Caller& client = door.Client();
    ASSERT_TRUE(client.WaitFor([](const std::string& raw) { return Count(raw, CursorQuestion) == 2; }));
    // Only the size is answered in time: the first page is cut for 30 rows.
    client.Send("\033[30;2R");
    const auto pageFrom = [&](int line) {
        return client.WaitFor([&](const std::string&) {
            screen::Screen screen(30, 80);
            screen.FeedCp437(client.Shown());
            return ShowsMore(screen) && screen.RowText(1) == NumberedLine(line) &&
                   screen.RowText(29) == NumberedLine(line + 28);
        });
    };
    ASSERT_TRUE(pageFrom(1)) << RenderedText(client.Shown(), 30);

    for (const std::string& piece : GetParam().pieces)
        client.Send(piece);
    client.Send("y");
    ASSERT_TRUE(pageFrom(30)) << "the late answers acted as keys:\n" << RenderedText(client.Shown(), 30);
    client.Send("y");
    ASSERT_TRUE(pageFrom(59)) << "the prompt no longer pages on:\n" << RenderedText(client.Shown(), 30);
    client.Send("n");
    ASSERT_TRUE(client.WaitForEnd());
    EXPECT_EQ(door.ErrorsAtTheEnd(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, LateAnswers,
                         testing::Values(LateAnswerCase{"TheCharsetAnswer", {"\033[30;2R"}},
                                         LateAnswerCase{"RepeatedAnswers", {"\033[30;80R\033[30;80R\033[12;1R"}},
                                         LateAnswerCase{"ASplitAnswer", {"\033[3", "0;8", "0R"}},
                                         LateAnswerCase{"AnswerAmongAnEscape", {"\033\033[30;80R"}}),
                         [](const testing::TestParamInfo<LateAnswerCase>& param) {
                             return std::string{param.param.name};
                         });

// A local run never asks, whatever its output is: a capture holds exactly
// the module's bytes.
TEST(TerminalQuestionsLocally, AreNeverAsked)
{
    TempFile text(NumberedLines(5));
    const PipeRun run = RunWithPipes({"--poll-us", "0", "--seed", "1", text.Path(), "1"}, "\r");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output.find(CursorQuestion), std::string::npos);
    EXPECT_TRUE(run.output.starts_with("\033[2J\033[H")) << RenderedText(run.output);
}

} // namespace
} // namespace e2e
