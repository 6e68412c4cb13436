// A door's waits under the keys that once turned them into spins or held
// them up: keys that fill the queue before a telnet client answers the
// offers, and bursts of ignored keys that must not hold back the idle clock.
// Every such wait costs next to no CPU and still ends as it should.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/Loopback.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace telnet;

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
const std::string Refusals = Command(Dont, Echo) + Command(Dont, Sga) + Command(Dont, Binary) +
                             Command(Wont, Binary) + Command(Wont, Naws);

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

std::string ReadAll(int descriptor)
{
    std::string bytes;
    char chunk[4096];
    ssize_t count;
    while ((count = ::read(descriptor, chunk, sizeof chunk)) > 0 || (count < 0 && errno == EINTR))
        if (count > 0)
            bytes.append(chunk, static_cast<size_t>(count));
    return bytes;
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
        }
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(file);

        int err[2];
        if (::pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2");
        pid_ = ::fork();
        if (pid_ == 0) {
            if (line == Line::SocketDoor) {
                ::fcntl(socket, F_SETFD, 0);
                const int nothing = ::open("/dev/null", O_RDWR);
                ::dup2(nothing, STDIN_FILENO);
                ::dup2(nothing, STDOUT_FILENO);
            } else {
                ::dup2(socket, STDIN_FILENO);
                ::dup2(socket, STDOUT_FILENO);
            }
            ::dup2(err[1], STDERR_FILENO);
            ExecColourPager(arguments);
        }
        ::close(err[1]);
        errors_ = Descriptor{err[0]};
        // The door has its own copy: the caller sees the end when the door's goes.
        connection.accepted.Close();
        caller_.emplace(std::move(connection.caller));
    }

    ~SocketLine() override
    {
        if (!status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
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
    pid_t Pid() const override { return pid_; }

    std::optional<int> Ended() override
    {
        int waitStatus = 0;
        if (!status_ && ::waitpid(pid_, &waitStatus, WNOHANG) == pid_)
            status_ = ShellStatus(waitStatus);
        return status_;
    }

    std::string Errors() override { return ReadAll(errors_.Get()); }

private:
    bool telnet_;
    std::optional<TempFile> dropFile_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    Descriptor errors_;
    std::optional<Caller> caller_;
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
    Sight answer{};                     // then sees this (none: nothing awaited)
    Bounds answeredAfter{};             // that long after the keys were sent
    Ending ending{};                    // none: a time limit ends the session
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
        EXPECT_TRUE(WaitToSee(*line, wait.answer)) << "the keys were not answered:\n"
                                                   << RenderedText(line->Shown());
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
    const auto took = Clock::now() - endingFrom;
    ASSERT_EQ(status, wait.status) << (status ? "standard error: " + line->Errors() : "still running");
    EXPECT_GE(took, wait.endsAfter.least) << "ended after " << Milliseconds(took);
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
        {.name = "TwentyThousandKeysThenSilence", .line = Line::SocketDoor, .options = {"--idle-timeout", "2"},
         .ready = FirstPageOn(24), .keys = std::string(20000, 'x'), .endsAfter = afterBurst,
         .shown = {IdleLine(2)}, .errors = IdleNote(2)},
        {.name = "HundredThousandKeysThenSilence", .line = Line::SocketDoor, .options = {"--idle-timeout", "2"},
         .ready = FirstPageOn(24), .keys = std::string(100000, 'x'), .endsAfter = afterBurst,
         .shown = {IdleLine(2)}, .errors = IdleNote(2)},
    };
}

// More keys than the queue holds before a telnet client's answers, or
// instead of them: the answers cannot be read before the first page, which
// comes all the same.
std::vector<WaitCase> NegotiationCases()
{
    return {
        {.name = "FortyThousandKeysBeforeTheTelnetAnswers", .line = Line::TelnetService, .ready = Offered(),
         .keys = std::string(40000, 'x') + Refusals, .answer = FirstPageOn(24), .ending = Signal(SIGTERM),
         .status = 128 + SIGTERM},
        {.name = "TwentyThousandKeysAndNoTelnetAnswers", .line = Line::TelnetService, .ready = Offered(),
         .keys = std::string(20000, 'x'), .answer = FirstPageOn(24), .ending = HangUp()},
    };
}

std::vector<WaitCase> AllCases()
{
    std::vector<WaitCase> cases;
    for (auto part : {NegotiationCases(), IdleClockCases()})
        cases.insert(cases.end(), part.begin(), part.end());
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, DoorWait, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<WaitCase>& param) { return param.param.name; });

} // namespace
} // namespace e2e
