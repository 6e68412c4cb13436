// A door's waits under the keys that once turned them into spins: a NUL at
// the plain display's pause (typed, sent over a socket door or a telnet
// service, or the second byte of a telnet client's Enter in a stdio door on
// a socket), a key held back by a huge --key-delay-polls, keys that fill the
// queue before a telnet client answers the offers, and bursts of ignored keys
// that must not hold back the idle clock. Every such wait costs next to no
// CPU and still answers a stop signal, the time limits and a hang-up.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/DropFiles.h"
#include "tests/e2e/Loopback.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace telnet;

constexpr std::string_view PausePrompt = "-- More (Y/n) --";

// How long the door is watched waiting, once the keys are sent.
constexpr auto Window = 500ms;

// A DOOR32.SYS for a telnet caller with ANSI on the socket, an hour left.
std::string Door32ForSocket(int socket)
{
    return "2\r\n" + std::to_string(socket) +
           "\r\n115200\r\nAmber Glow BBS\r\n42\r\nAda Lovelace\r\nada\r\n100\r\n60\r\n1\r\n3\r\n";
}

// The client refuses every offer of a telnet service: the negotiation is
// settled at once.
const std::string Refusals = Command(Dont, Echo) + Command(Dont, Sga) + Command(Dont, Binary) + Command(Wont, Binary) +
                             Command(Wont, Naws);

// The time the process has run on a processor so far: its user and system
// time, as its record in /proc counts them (in clock ticks).
std::chrono::milliseconds ProcessorTimeOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::stringstream record;
    record << file.rdbuf();
    const std::string text = record.str();
    // The command's name, in parentheses, may hold blanks: the fields count
    // from after it, the state being the third.
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string field;
    for (int number = 3; number <= 13; ++number)
        fields >> field;
    long long user = 0, system = 0;
    fields >> user >> system;
    return std::chrono::milliseconds{(user + system) * 1000 / ::sysconf(_SC_CLK_TCK)};
}

// The caller's side of a running door, however it is connected.
class CallerLine {
public:
    virtual ~CallerLine() = default;
    virtual void Send(std::string_view keys) = 0;
    // Takes what the door sends, waiting at most the time given.
    virtual void Pump(std::chrono::milliseconds most) = 0;
    // What the caller has been sent, as it came and as the caller is shown it.
    virtual const std::string& Raw() const = 0;
    virtual std::string Shown() const = 0;
    virtual void HangUp() = 0;
    virtual pid_t Pid() const = 0;
    // The exit status once the door has ended, without waiting.
    virtual std::optional<int> Ended() = 0;
    // What the door wrote on standard error; once it has ended.
    virtual std::string Errors() = 0;
};

// A local terminal, or a stdio door on a pseudo-terminal.
class PtyLine : public CallerLine {
public:
    explicit PtyLine(const std::vector<std::string>& arguments) : child_(arguments, Feed::Cp437) {}

    // As fast as the terminal takes them.
    void Send(std::string_view keys) override
    {
        const auto end = Clock::now() + Deadline;
        while (!keys.empty() && Clock::now() < end) {
            keys.remove_prefix(child_.TypeWithoutWaiting(keys));
            if (!keys.empty())
                child_.Pump(1ms);
        }
    }

    void Pump(std::chrono::milliseconds most) override { child_.Pump(most); }
    const std::string& Raw() const override { return child_.Output(); }
    std::string Shown() const override { return child_.Output(); }
    void HangUp() override { child_.HangUp(); }
    pid_t Pid() const override { return child_.Pid(); }

    std::optional<int> Ended() override
    {
        if (child_.Running())
            return std::nullopt;
        // Takes what is left of its output.
        return child_.WaitForExit();
    }

    std::string Errors() override { return child_.Errors(); }

private:
    PtyChild child_;
};

enum class Line {
    Pty,           // a pseudo-terminal, 80 by 25
    SocketDoor,    // the caller's socket inherited and named in DOOR32.SYS; telnet data
    StdioSocket,   // standard input and output on the caller's socket, plain bytes
    TelnetService, // standard input and output on a raw telnet connection, as inetd hands it: --telnet
};

// A door on a loopback TCP connection, the test at the caller's end.
class SocketLine : public CallerLine {
public:
    SocketLine(Line line, const std::vector<std::string>& options, const std::string& file)
        : telnet_(line != Line::StdioSocket)
    {
        LoopbackConnection connection = ConnectOverLoopback();
        const int socket = connection.accepted.Get();
        std::vector<std::string> arguments;
        if (line == Line::SocketDoor) {
            dropFile_.emplace(Door32ForSocket(socket), "door32.sys");
            arguments = {"--dropfile", dropFile_->Path()};
        } else if (line == Line::TelnetService) {
            arguments = {"--telnet"};
        } else {
            // A stdio door is one by its drop file.
            dropFile_.emplace(AnsiCallerDoorSys, "door.sys");
            arguments = {"--dropfile", dropFile_->Path()};
        }
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(file);

        // Standard output is the socket, or /dev/null for a socket door.
        door_.emplace(arguments,
                      line == Line::SocketDoor ? ChildStart().Inherit(socket)
                                               : ChildStart().Input(socket).Output(socket),
                      Piped::ErrorsOnly);
        // The door has its own copy: the caller sees the end when the door's goes.
        connection.accepted.Close();
        caller_.emplace(std::move(connection.caller));
    }

    SocketLine(const SocketLine&) = delete;
    SocketLine& operator=(const SocketLine&) = delete;

    void Send(std::string_view keys) override { caller_->Send(keys); }

    void Pump(std::chrono::milliseconds most) override
    {
        const auto end = Clock::now() + most;
        caller_->WaitFor([&](const std::string&) { return Clock::now() >= end; });
        // Once the door has closed the connection nothing more comes; the
        // time passes all the same, so a caller of Pump never spins.
        if (const auto now = Clock::now(); now < end)
            ::poll(nullptr, 0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count()));
    }

    const std::string& Raw() const override { return caller_->Received(); }
    std::string Shown() const override { return telnet_ ? caller_->Shown() : caller_->Received(); }
    void HangUp() override { caller_->HangUp(); }
    pid_t Pid() const override { return door_->Pid(); }

    std::optional<int> Ended() override
    {
        if (door_->Running())
            return std::nullopt;
        // Takes what is left of its standard error.
        return door_->WaitForExit();
    }

    std::string Errors() override { return door_->Errors(); }

private:
    bool telnet_;
    std::optional<TempFile> dropFile_;
    std::optional<Caller> caller_;
    std::optional<PipedChild> door_; // killed, if need be, before the caller hangs up
};

std::unique_ptr<CallerLine> Start(Line line, const std::vector<std::string>& options, const std::string& file)
{
    if (line == Line::Pty) {
        std::vector<std::string> arguments = options;
        arguments.push_back(file);
        return std::make_unique<PtyLine>(arguments);
    }
    return std::make_unique<SocketLine>(line, options, file);
}

// What the caller has been shown so far, judged.
using Sight = std::function<bool(const CallerLine&)>;

Sight Shows(const std::string& text)
{
    return [text](const CallerLine& line) { return line.Shown().find(text) != std::string::npos; };
}

// The offers of a telnet service have come: it is negotiating.
Sight Offered()
{
    return [](const CallerLine& line) { return line.Raw().find(Command(Do, Naws)) != std::string::npos; };
}

// The first page of the colour display is on a screen of that many rows,
// the More prompt below it.
Sight FirstPageOn(int rows)
{
    return [rows](const CallerLine& line) {
        screen::Screen screen(rows, 80);
        screen.FeedCp437(line.Shown());
        return screen.RowText(rows - 1) == NumberedLine(rows - 1) &&
               screen.RowText(rows).find("MoRe") != std::string::npos;
    };
}

bool WaitToSee(CallerLine& line, const Sight& sight)
{
    const auto end = Clock::now() + Deadline;
    while (!sight(line) && Clock::now() < end)
        line.Pump(20ms);
    return sight(line);
}

// The exit status, reading what the door sends all the while; nothing when
// the deadline passed first.
std::optional<int> WaitForEnd(CallerLine& line)
{
    const auto end = Clock::now() + Deadline;
    while (!line.Ended() && Clock::now() < end)
        line.Pump(10ms);
    return line.Ended();
}

// What ends the session once the door has been watched waiting: nothing,
// for a time limit, or what the caller or the system does.
using Ending = std::function<void(CallerLine&)>;

Ending Signal(int signal)
{
    return [signal](CallerLine& line) { ::kill(line.Pid(), signal); };
}

Ending HangUp()
{
    return [](CallerLine& line) { line.HangUp(); };
}

Ending Type(const std::string& keys)
{
    return [keys](CallerLine& line) { line.Send(keys); };
}

struct Bounds {
    Clock::duration least = 0s;
    Clock::duration most = Deadline;
};

struct WaitCase {
    std::string name{};
    Line line = Line::Pty;
    std::vector<std::string> options{}; // before FILE
    std::string atStart{};              // sent as soon as the door runs
    Sight ready{};                      // the caller has seen this when the keys go
    std::string keys{};
    Sight answer{};         // then sees this (none: nothing awaited)
    Bounds answeredAfter{}; // that long after the keys were sent
    Ending ending{};        // none: a time limit ends the session
    int status = 0;
    // From when the keys were sent for a time limit, else from the ending.
    Bounds endsAfter{};
    std::vector<std::string> shown{}; // every one of them came to the caller
    std::string notShown{};           // and this did not (empty: not checked)
    std::string errors{};             // standard error, exactly
};

// Failures name the case, not its bytes.
void PrintTo(const WaitCase& value, std::ostream* out)
{
    *out << value.name;
}

std::string Milliseconds(Clock::duration length)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(length).count()) + " ms";
}

class DoorWait : public testing::TestWithParam<WaitCase> {};

TEST_P(DoorWait, CostsLittleAndStillEnds)
{
    const WaitCase& wait = GetParam();
    TempFile text(NumberedLines(60));
    const auto line = Start(wait.line, wait.options, text.Path());
    line->Send(wait.atStart);
    ASSERT_TRUE(WaitToSee(*line, wait.ready)) << "not ready for the keys:\n" << RenderedText(line->Shown());

    const auto processorBefore = ProcessorTimeOf(line->Pid());
    const auto start = Clock::now();
    line->Send(wait.keys);
    const auto keysSent = Clock::now();
    // The door waits while the window lasts: for a key it would take, for a
    // key held back, for its polls' time, or for a client's answers.
    while (Clock::now() < keysSent + Window)
        line->Pump(std::chrono::duration_cast<std::chrono::milliseconds>(keysSent + Window - Clock::now()));
    const auto watched = Clock::now() - start;
    const auto processor = ProcessorTimeOf(line->Pid()) - processorBefore;
    // A wait that spins takes the whole processor (a busier machine only
    // gives it less, so this cannot fail for want of one).
    EXPECT_LT(processor, watched / 4) << "colourpager ran " << Milliseconds(processor) << " of "
                                      << Milliseconds(watched);
    if (wait.answer) {
        EXPECT_TRUE(WaitToSee(*line, wait.answer)) << "the keys were not answered:\n" << RenderedText(line->Shown());
        const auto answered = Clock::now() - keysSent;
        EXPECT_GE(answered, wait.answeredAfter.least) << "answered after " << Milliseconds(answered);
        EXPECT_LE(answered, wait.answeredAfter.most) << "answered after " << Milliseconds(answered);
    }

    auto endingFrom = keysSent;
    if (wait.ending) {
        endingFrom = Clock::now();
        wait.ending(*line);
    }
    const auto status = WaitForEnd(*line);
    const auto ended = Clock::now();
    const auto took = ended - endingFrom;
    ASSERT_EQ(status, wait.status) << (status ? "standard error: " + line->Errors() : "still running");
    // The least is counted from the first moment its cause could come: the
    // door may read the last of the keys (and restart its idle clock) before
    // the test's write of them returns.
    const auto tookAtMost = ended - (wait.ending ? endingFrom : start);
    EXPECT_GE(tookAtMost, wait.endsAfter.least) << "ended after " << Milliseconds(tookAtMost);
    EXPECT_LE(took, wait.endsAfter.most) << "ended after " << Milliseconds(took);
    for (const auto& expected : wait.shown)
        EXPECT_NE(line->Shown().find(expected), std::string::npos) << "not shown: " << expected;
    if (!wait.notShown.empty()) {
        EXPECT_EQ(line->Shown().find(wait.notShown), std::string::npos) << "shown: " << wait.notShown;
    }
    EXPECT_EQ(line->Errors(), wait.errors);
}

std::string IdleLine(int seconds)
{
    return "No key for " + std::to_string(seconds) + " seconds: the session ends. Goodbye!";
}

std::string IdleNote(int seconds)
{
    return "colourpager: session ended: no key from the caller for " + std::to_string(seconds) + " seconds\n";
}

// Ignored keys answered one per poll take seconds; the idle clock counts
// from when they came.
std::vector<WaitCase> IdleClockCases()
{
    const Bounds afterBurst{.least = 2s, .most = 4500ms};
    return {
        {.name = "TwentyThousandKeysThenSilence",
         .line = Line::SocketDoor,
         .options = {"--idle-timeout", "2"},
         .ready = FirstPageOn(24),
         .keys = std::string(20000, 'x'),
         .endsAfter = afterBurst,
         .shown = {IdleLine(2)},
         .errors = IdleNote(2)},
        {.name = "HundredThousandKeysThenSilence",
         .line = Line::SocketDoor,
         .options = {"--idle-timeout", "2"},
         .ready = FirstPageOn(24),
         .keys = std::string(100000, 'x'),
         .endsAfter = afterBurst,
         .shown = {IdleLine(2)},
         .errors = IdleNote(2)},
    };
}

// More keys than the queue holds before a telnet client's answers, or
// instead of them: the answers cannot be read before the first page, which
// comes all the same.
std::vector<WaitCase> NegotiationCases()
{
    return {
        {.name = "FortyThousandKeysBeforeTheTelnetAnswers",
         .line = Line::TelnetService,
         .options = {"--ansi"},
         .ready = Offered(),
         .keys = std::string(40000, 'x') + Refusals,
         .answer = FirstPageOn(24),
         .ending = Signal(SIGTERM),
         .status = 128 + SIGTERM},
        {.name = "TwentyThousandKeysAndNoTelnetAnswers",
         .line = Line::TelnetService,
         .options = {"--ansi"},
         .ready = Offered(),
         .keys = std::string(20000, 'x'),
         .answer = FirstPageOn(24),
         .ending = HangUp()},
    };
}

const std::string NoAnsi = "--no-ansi";
const std::string Nul{"\0", 1};
const std::string Pause{PausePrompt};
const std::string PauseErased = Pause + "\r                \r";

std::vector<std::string> With(std::vector<std::string> options, std::initializer_list<std::string> more)
{
    options.insert(options.end(), more);
    return options;
}

// A NUL at the plain display's pause, on each kind of line, then each way
// the session ends. The pause ignores it like any other key it does not
// know: it comes after 24 lines on the terminal of 25 rows, after 23 on a
// door's screen of 24, and the next line is never shown.
std::vector<WaitCase> NulCases()
{
    struct LineOf {
        std::string name;
        Line line;
        std::vector<std::string> options;
        std::string atStart;
        std::string nextLine; // the first of the next page
    };
    const std::vector<LineOf> lines{
        {"Pty", Line::Pty, {"--charset", "cp437", NoAnsi}, "", NumberedLine(25)},
        {"SocketDoor", Line::SocketDoor, {NoAnsi}, "", NumberedLine(24)},
        {"TelnetService", Line::TelnetService, {NoAnsi}, Refusals, NumberedLine(24)},
    };
    std::vector<WaitCase> cases;
    for (const auto& on : lines) {
        const WaitCase nul{.line = on.line,
                           .options = on.options,
                           .atStart = on.atStart,
                           .ready = Shows(Pause),
                           .keys = Nul,
                           .shown = {Pause},
                           .notShown = on.nextLine};
        WaitCase sigterm = nul;
        sigterm.name = "NulThenSigtermOn" + on.name;
        sigterm.ending = Signal(SIGTERM);
        sigterm.status = 128 + SIGTERM;
        WaitCase idle = nul;
        idle.name = "NulThenIdleTimeoutOn" + on.name;
        idle.options = With(on.options, {"--idle-timeout", "1"});
        idle.endsAfter = {.least = 1s};
        idle.shown.push_back(IdleLine(1));
        idle.errors = IdleNote(1);
        WaitCase hangUp = nul;
        hangUp.name = "NulThenHangUpOn" + on.name;
        hangUp.ending = HangUp();
        cases.insert(cases.end(), {sigterm, idle, hangUp});
    }
    const std::vector<std::string> plainPty{"--charset", "cp437", NoAnsi};
    const std::vector<WaitCase> more{
        // The pause still answers after the NUL, and the other stops and
        // limits still end it.
        {.name = "NulThenStopKeyOnPty",
         .line = Line::Pty,
         .options = plainPty,
         .ready = Shows(Pause),
         .keys = Nul,
         .ending = Type("n"),
         .shown = {PauseErased},
         .notShown = NumberedLine(25)},
        {.name = "NulThenCtrlCOnPty",
         .line = Line::Pty,
         .options = plainPty,
         .ready = Shows(Pause),
         .keys = Nul,
         .ending = Type("\x03"),
         .status = 128 + SIGINT,
         .notShown = NumberedLine(25)},
        {.name = "NulThenTimeLeftOnSocketDoor",
         .line = Line::SocketDoor,
         .options = {NoAnsi, "--time-left", "2"},
         .ready = Shows(Pause),
         .keys = Nul,
         .shown = {"Your time is up. Goodbye!"},
         .notShown = NumberedLine(24),
         .errors = "colourpager: session ended: the caller's time ran out\n"},
        // CR NUL is a telnet client's Enter: the CR pages on, the NUL waits at
        // the next pause.
        {.name = "CrNulInAStdioDoorOnASocket",
         .line = Line::StdioSocket,
         .options = {NoAnsi, "--idle-timeout", "1"},
         .ready = Shows(Pause),
         .keys = std::string{"\r\0", 2},
         .answer = Shows(NumberedLine(46) + "\r\n" + Pause),
         .endsAfter = {.least = 1s},
         .shown = {IdleLine(1)},
         .notShown = NumberedLine(47),
         .errors = IdleNote(1)},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

// A key held back at the pause for longer than anyone waits: its polls'
// time is waited at the wait point.
std::vector<WaitCase> HeldKeyCases()
{
    const std::vector<std::string> plainPty{"--charset", "cp437", NoAnsi};
    const std::string longest = "4294967295";
    return {
        {.name = "HeldKeyThenSigterm",
         .line = Line::Pty,
         .options = With(plainPty, {"--key-delay-polls", longest}),
         .ready = Shows(Pause),
         .keys = "y",
         .ending = Signal(SIGTERM),
         .status = 128 + SIGTERM,
         .notShown = NumberedLine(25)},
        {.name = "HeldKeyThenIdleTimeout",
         .line = Line::Pty,
         .options = With(plainPty, {"--key-delay-polls", longest, "--idle-timeout", "1"}),
         .ready = Shows(Pause),
         .keys = "y",
         .endsAfter = {.least = 1s},
         .shown = {IdleLine(1)},
         .notShown = NumberedLine(25),
         .errors = IdleNote(1)},
        {.name = "HeldKeyThenHangUp",
         .line = Line::Pty,
         .options = With(plainPty, {"--key-delay-polls", longest}),
         .ready = Shows(Pause),
         .keys = "y",
         .ending = HangUp(),
         .notShown = NumberedLine(25)},
        // 5000 polls of 200 us: a second, less the slice the polls may run
        // ahead; then the key pages on.
        {.name = "HeldKeyIsTakenAfterItsPolls",
         .line = Line::Pty,
         .options = With(plainPty, {"--key-delay-polls", "5000"}),
         .ready = Shows(Pause),
         .keys = "y",
         .answer = Shows(NumberedLine(25)),
         .answeredAfter = {.least = 900ms},
         .ending = Type("n"),
         .shown = {PauseErased + NumberedLine(25)},
         .notShown = NumberedLine(49)},
    };
}

std::vector<WaitCase> AllCases()
{
    std::vector<WaitCase> cases;
    for (auto part : {NulCases(), HeldKeyCases(), NegotiationCases(), IdleClockCases()})
        cases.insert(cases.end(), part.begin(), part.end());
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, DoorWait, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<WaitCase>& param) { return param.param.name; });

} // namespace
} // namespace e2e
