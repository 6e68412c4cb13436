// One caller's session, run whole with the real module on a scripted
// connection and a clock of the test's own: each way a session ends, what
// the caller is sent last, the sysop's record and the exit status. Time
// passes only as the session waits, so an idle timeout of minutes costs the
// test nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "module/binding/ModuleBinding.h"
#include "runner/session/Session.h"
#include "runner/signals/Signals.h"
#include "runner/trace/Trace.h"
#include "runner/wait/TracedWaitPlace.h"
#include "runner/wait/WaitPlace.h"

namespace {

using namespace colourpager;
using namespace std::chrono_literals;

constexpr int InputDescriptor = 1000;
constexpr int OutputDescriptor = 1001;

// The caller's side: keys that arrive at set times, an end of the input, a
// write that fails, an output that takes nothing for a while; everything the
// session sends is kept. A caller who has hung up is gone on the output too,
// as on a socket or a terminal: a wait for room ends, and a write fails.
class ScriptedCaller final : public Connection {
public:
    void KeysAt(Clock::duration at, std::string keys) { script_.insert({at, std::move(keys)}); }
    void HangsUpAt(Clock::duration at) { hangsUpAt_ = at; }
    void WritesFailAfter(size_t bytes, int error) { failAfter_ = bytes, failWith_ = error; }
    // The output takes nothing from the one moment until the other.
    void NoRoomBetween(Clock::duration from, Clock::duration until) { noRoom_ = {from, until}; }
    void HasRows(int rows) { rows_ = rows; }
    // The caller types these keys the moment they have been sent the text
    // shown (a pause's prompt, say), and not before.
    void TypesOnSeeing(std::string shown, std::string keys) { onSeeing_ = {std::move(shown), std::move(keys)}; }
    // The first read from then on throws, as a fault deep in a read would.
    void ReadThrowsAt(Clock::duration at, std::string what) { throwsAt_ = at, throwWhat_ = std::move(what); }

    // Makes what has arrived by the time readable; when the next arrival is.
    void ArriveUntil(Clock::duration now)
    {
        now_ = now;
        while (!script_.empty() && script_.begin()->first <= now) {
            waiting_ += script_.begin()->second;
            script_.erase(script_.begin());
        }
        if (hangsUpAt_ && *hangsUpAt_ <= now)
            ended_ = true;
        if (throwsAt_ && *throwsAt_ <= now)
            throwing_ = true;
    }
    bool HasRoom() const { return ended_ || !noRoom_ || now_ < noRoom_->first || now_ >= noRoom_->second; }
    // When the output, with no room now, reports again: room, or the hang-up.
    Clock::duration RoomComesAt() const
    {
        return hangsUpAt_ ? std::min(*hangsUpAt_, noRoom_->second) : noRoom_->second;
    }
    std::optional<Clock::duration> NextArrival() const
    {
        std::optional<Clock::duration> next;
        if (!script_.empty())
            next = script_.begin()->first;
        if (hangsUpAt_ && !ended_ && (!next || *hangsUpAt_ < *next))
            next = hangsUpAt_;
        if (throwsAt_ && !throwing_ && (!next || *throwsAt_ < *next))
            next = throwsAt_;
        return next;
    }
    bool Readable() const { return !waiting_.empty() || ended_ || throwing_; }

    int InputDescriptor() const override { return ::InputDescriptor; }
    int OutputDescriptor() const override { return ::OutputDescriptor; }
    ReadResult Read(uint8_t* keys, size_t room) override
    {
        if (throwing_) {
            throwing_ = false;
            throwsAt_.reset();
            throw std::runtime_error(throwWhat_);
        }
        if (waiting_.empty())
            return {.outcome = ended_ ? ReadOutcome::Ended : ReadOutcome::Nothing};
        const size_t count = std::min(room, waiting_.size());
        std::copy_n(waiting_.begin(), count, keys);
        waiting_.erase(0, count);
        return {.outcome = ReadOutcome::Received, .keys = count, .bytes = count};
    }
    WriteOutcome Write(std::string_view bytes) override
    {
        if (failAfter_ && sent_.size() >= *failAfter_)
            return {.error = failWith_};
        if (ended_)
            return {.error = EPIPE};
        if (!HasRoom())
            return {.full = true};
        sent_.append(bytes);
        if (onSeeing_ && sent_.find(onSeeing_->first) != std::string::npos) {
            waiting_ += onSeeing_->second;
            onSeeing_.reset();
        }
        return {.written = bytes.size()};
    }
    bool MeansCallerGone(int error) const override { return error == EPIPE || error == ECONNRESET; }
    std::string_view OutputName() const override { return "the caller's connection"; }
    std::optional<int> Rows() const override { return rows_; }
    void Resume() override { ++resumed_; }

    const std::string& Sent() const { return sent_; }
    int Resumed() const { return resumed_; }

private:
    std::multimap<Clock::duration, std::string> script_;
    std::optional<Clock::duration> hangsUpAt_;
    std::optional<std::pair<std::string, std::string>> onSeeing_;
    std::optional<Clock::duration> throwsAt_;
    std::string throwWhat_;
    bool throwing_ = false;
    std::optional<size_t> failAfter_;
    int failWith_ = 0;
    std::optional<std::pair<Clock::duration, Clock::duration>> noRoom_;
    std::optional<int> rows_;
    Clock::duration now_{};
    std::string waiting_;
    bool ended_ = false;
    std::string sent_;
    int resumed_ = 0;
};

// The test's clock: a wait ends when the caller's next bytes come (if the
// input is watched), when the output has room again (if it is watched), or
// when its time is up, and the clock moves on to then. A wait on another
// descriptor (the log's) is the test's to answer; unanswered, its time passes.
class ScriptedTime final : public WaitPlace {
public:
    using OtherWait = std::function<std::optional<Wake>(const WaitRequest&)>;

    explicit ScriptedTime(ScriptedCaller& caller) : caller_(caller) {}
    void AnswersOtherWaits(OtherWait answer) { otherWait_ = std::move(answer); }

    Clock::time_point Now() override { return Clock::time_point{} + now_; }
    Wake Wait(const WaitRequest& request) override
    {
        ++waits_;
        const bool watchesInput = request.input == InputDescriptor;
        const bool watchesOutput = request.output == OutputDescriptor;
        if (!watchesOutput && request.output >= 0) {
            ++otherWaits_;
            if (otherWait_)
                if (const std::optional<Wake> wake = otherWait_(request))
                    return *wake;
        }
        if (watchesOutput && caller_.HasRoom())
            return Wake::Output;
        if (watchesInput && caller_.Readable())
            return Wake::Input;
        const std::optional<Clock::duration> input = watchesInput ? caller_.NextArrival() : std::nullopt;
        const std::optional<Clock::duration> room = watchesOutput ? std::optional{caller_.RoomComesAt()} : std::nullopt;
        std::optional<Clock::duration> next = input;
        if (room && (!next || *room < *next))
            next = room;
        if (!request.timeout && !next) {
            ADD_FAILURE() << "the session waits for nothing that will ever come";
            errno = EDEADLK;
            return Wake::Failed;
        }
        if (next && (!request.timeout || now_ + *request.timeout >= *next)) {
            now_ = std::max(now_, *next);
            caller_.ArriveUntil(now_);
            return next == input ? Wake::Input : Wake::Output;
        }
        now_ += std::max(*request.timeout, Clock::duration::zero());
        caller_.ArriveUntil(now_);
        return Wake::Timeout;
    }

    Clock::duration Elapsed() const { return now_; }
    int Waits() const { return waits_; }
    int OtherWaits() const { return otherWaits_; }

private:
    ScriptedCaller& caller_;
    OtherWait otherWait_;
    Clock::duration now_{};
    int waits_ = 0;
    int otherWaits_ = 0;
};

std::string NumberedLines(int count)
{
    std::string text;
    for (int line = 1; line <= count; ++line)
        text += "Line " + std::to_string(line) + "\n";
    return text;
}

// A file of the test's own, removed with it.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& contents)
    {
        char name[] = "/tmp/colourpager-session-XXXXXX";
        const int descriptor = ::mkstemp(name);
        path_ = name;
        EXPECT_EQ(::write(descriptor, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
        ::close(descriptor);
    }
    ~ScratchFile() { ::unlink(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& Path() const { return path_; }
    std::string Read() const
    {
        std::ifstream in(path_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string path_;
};

// The options of a scripted session of the file: its seed fixed, and the
// polls paced as a prompt's are.
Options ScriptedOptions(const std::string& file)
{
    Options options;
    options.file = file;
    options.seed = 1;
    options.pollMicroseconds = 50;
    return options;
}

// The session of options.file for the caller, run whole; the exit status.
// afterRun sees what the caller was sent before the session, and the
// connection with it, is gone, an exception's way out included.
int RunSession(const Options& options, const CallerProfile& profile, std::unique_ptr<ScriptedCaller> connection,
               SysopLog& log, WaitPlace& time, const std::function<void(const ScriptedCaller&)>& afterRun = {},
               Trace* trace = nullptr)
{
    const ScriptedCaller& caller = *connection;
    ResetModule();
    Session session(options,
                    {.config = std::nullopt,
                     .charset = Charset::Cp437,
                     .fileOpenedAhead = std::move(*TextFile::Open(options.file)),
                     .connection = std::move(connection),
                     .caller = profile,
                     .began = {},
                     .trace = trace},
                    log, time);
    int status = -1;
    try {
        status = session.Run();
    } catch (...) {
        if (afterRun)
            afterRun(caller);
        throw;
    }
    if (afterRun)
        afterRun(caller);
    return status;
}

struct SessionCase {
    const char* name;
    int lines; // of the file shown, on a screen of 25 rows
    std::function<void(ScriptedCaller&, CallerProfile&)> script;
    int status;
    std::string ended; // as the log writes it
    int pages;
    std::string sentLast; // what the caller is sent at the very end; empty: not the
                          // closing reset, for a caller who is gone
    // When the session ends on the test's clock, from and before, if that
    // is what the case shows; and what the caller must have been sent.
    std::optional<std::pair<Clock::duration, Clock::duration>> endsWithin{};
    std::string sent{};
};

void PrintTo(const SessionCase& value, std::ostream* out)
{
    *out << value.name;
}

class SessionEnds : public testing::TestWithParam<SessionCase> {};

TEST_P(SessionEnds, WithItsRecordAndStatus)
{
    const SessionCase& test = GetParam();
    ScratchFile text(NumberedLines(test.lines));
    ScratchFile log("");
    ::unlink(log.Path().c_str());
    auto connection = std::make_unique<ScriptedCaller>();
    ScriptedCaller& caller = *connection;
    ScriptedTime time(caller);
    CallerProfile profile;
    profile.door = true;
    profile.node = "7";
    profile.callerName = "Ada";
    test.script(caller, profile);

    Options options = ScriptedOptions(text.Path());
    options.screenLength = 25;
    auto opened = *SysopLog::OpenFile(log.Path());
    auto file = TextFile::Open(text.Path());
    ASSERT_TRUE(file) << file.Failure().line;
    ResetModule();
    int status = -1;
    {
        Session session(options,
                        {.config = std::nullopt,
                         .charset = Charset::Cp437,
                         .fileOpenedAhead = std::move(*file),
                         .connection = std::move(connection),
                         .caller = profile,
                         .began = std::chrono::system_clock::now()},
                        opened, time);
        status = session.Run();
        if (test.endsWithin) {
            EXPECT_GE(time.Elapsed(), test.endsWithin->first);
            EXPECT_LT(time.Elapsed(), test.endsWithin->second);
        }
        EXPECT_NE(caller.Sent().find(test.sent), std::string::npos);
        if (test.sentLast.empty())
            EXPECT_FALSE(caller.Sent().ends_with("\033[0m\r\n"));
        else
            EXPECT_TRUE(caller.Sent().ends_with(test.sentLast))
                << caller.Sent().substr(caller.Sent().size() > 60 ? caller.Sent().size() - 60 : 0);
    }
    EXPECT_EQ(status, test.status);
    const std::string logged = log.Read();
    EXPECT_NE(logged.find(" node=7 caller=Ada "), std::string::npos) << logged;
    EXPECT_NE(logged.find(" ended=" + test.ended + " "), std::string::npos) << logged;
    EXPECT_NE(logged.find(" pages=" + std::to_string(test.pages) + " "), std::string::npos) << logged;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionEnds,
    testing::Values(
        SessionCase{"ReadToTheEnd", 30, [](ScriptedCaller& caller, CallerProfile&) { caller.KeysAt(2s, "\r\r"); }, 0,
                    "\"read to the end\"", 2, "\033[0m\r\n"},
        SessionCase{"NAtTheFirstPage", 60, [](ScriptedCaller& caller, CallerProfile&) { caller.KeysAt(2s, "n"); }, 0,
                    "\"n at page 1\"", 1, "\033[0m\r\n"},
        SessionCase{"NAtTheThirdPage", 90,
                    [](ScriptedCaller& caller, CallerProfile&) {
                        caller.KeysAt(2s, "y");
                        caller.KeysAt(4s, "\r");
                        caller.KeysAt(6s, "n");
                    },
                    0, "\"n at page 3\"", 3, "\033[0m\r\n"},
        SessionCase{"HungUpAtAPrompt", 60, [](ScriptedCaller& caller, CallerProfile&) { caller.HangsUpAt(3s); }, 0,
                    "\"hung up\"", 1, ""},
        // A page counts once it is shown: a key the prompt ignores begins
        // none, before a hang-up or a key that does act.
        SessionCase{"AnIgnoredKeyThenAHangUp", 60,
                    [](ScriptedCaller& caller, CallerProfile&) {
                        caller.KeysAt(2s, "x");
                        caller.HangsUpAt(3s);
                    },
                    0, "\"hung up\"", 1, ""},
        SessionCase{"IgnoredKeysAroundAPageThenAHangUp", 60,
                    [](ScriptedCaller& caller, CallerProfile&) {
                        caller.KeysAt(2s, "xyz");
                        caller.HangsUpAt(4s);
                    },
                    0, "\"hung up\"", 2, ""},
        SessionCase{"EnterThenAHangUp", 60,
                    [](ScriptedCaller& caller, CallerProfile&) {
                        caller.KeysAt(2s, "\r");
                        caller.HangsUpAt(4s);
                    },
                    0, "\"hung up\"", 2, ""},
        SessionCase{"IgnoredKeysThenN", 60, [](ScriptedCaller& caller, CallerProfile&) { caller.KeysAt(2s, "xz7n"); },
                    0, "\"n at page 1\"", 1, "\033[0m\r\n"},
        SessionCase{"NIgnoredAtTheLastPromptThenAHangUp", 30,
                    [](ScriptedCaller& caller, CallerProfile&) {
                        caller.KeysAt(2s, "\r");
                        caller.KeysAt(3s, "n");
                        caller.HangsUpAt(4s);
                    },
                    0, "\"hung up\"", 2, ""},
        SessionCase{"Idle", 60,
                    [](ScriptedCaller&, CallerProfile& profile) { profile.idleTimeout = std::chrono::seconds{30}; }, 0,
                    "idle", 1, "\033[0m\r\nNo key for 30 seconds: the session ends. Goodbye!\r\n"},
        SessionCase{"TimeUp", 60,
                    [](ScriptedCaller& caller, CallerProfile& profile) {
                        profile.timeLeft = std::chrono::seconds{90};
                        caller.KeysAt(2s, "y");
                    },
                    0, "\"time up\"", 2, "\033[0m\r\nYour time is up. Goodbye!\r\n"},
        SessionCase{"TheCallerGoneOnAWrite", 60,
                    [](ScriptedCaller& caller, CallerProfile&) { caller.WritesFailAfter(100, EPIPE); }, 0,
                    "\"hung up\"", 1, ""},
        // Keys that came before the first page (a BBS's menu Enter, an n)
        // were typed for the BBS: a door drops them, and the first page's
        // prompt waits for a key of its own. Elsewhere (a local run, a
        // telnet service) they count.
        SessionCase{"TypeAheadDroppedInADoor", 60,
                    [](ScriptedCaller& caller, CallerProfile& profile) {
                        profile.dropTypeAhead = true;
                        caller.KeysAt(0s, "\rn");
                        caller.KeysAt(3s, "n");
                    },
                    0, "\"n at page 1\"", 1, "\033[0m\r\n"},
        // The plain display's first pause: a key that comes once it is
        // shown is the caller's answer, not the BBS's type-ahead.
        SessionCase{"AnAnswerToThePlainDisplaysFirstPauseInADoor", 60,
                    [](ScriptedCaller& caller, CallerProfile& profile) {
                        profile.ansi = false;
                        profile.dropTypeAhead = true;
                        caller.KeysAt(0s, "\r");
                        caller.TypesOnSeeing("-- More (Y/n) --", "n");
                    },
                    0, "\"n at page 1\"", 1, "\r\n"},
        SessionCase{"TypeAheadKept", 60,
                    [](ScriptedCaller& caller, CallerProfile&) {
                        caller.KeysAt(0s, "\rn");
                        caller.HangsUpAt(3s);
                    },
                    0, "\"n at page 2\"", 2, "\033[0m\r\n"},
        SessionCase{"TheOutputFailing", 60,
                    [](ScriptedCaller& caller, CallerProfile&) { caller.WritesFailAfter(100, EIO); }, 1,
                    "\"error: writing the caller's connection: Input/output error\"", 1, ""},
        // The output takes nothing for a while: the session waits for room
        // at its place, on its clock, and nothing it sent is lost (the first
        // page waits half a minute, the n typed meanwhile waits for it); a
        // time limit still ends it at its moment, and the line telling the
        // caller why waits no longer than its grace; a hang-up meanwhile
        // ends the wait at once.
        SessionCase{"RoomComesBack", 60,
                    [](ScriptedCaller& caller, CallerProfile&) {
                        caller.NoRoomBetween(0s, 30s);
                        caller.KeysAt(2s, "n");
                    },
                    0, "\"n at page 1\"", 1, "\033[0m\r\n", std::pair{30s, 31s}, "24\r\n"},
        SessionCase{"TimeRunsOutWhileTheOutputHasNoRoom", 60,
                    [](ScriptedCaller& caller, CallerProfile& profile) {
                        caller.NoRoomBetween(0s, 1h);
                        profile.timeLeft = 10s;
                    },
                    0, "\"time up\"", 1, "", std::pair{11s, 12s}},
        SessionCase{"RoomComesWithinTheClosingLinesGrace", 60,
                    [](ScriptedCaller& caller, CallerProfile& profile) {
                        caller.NoRoomBetween(0s, 10500ms);
                        profile.timeLeft = 10s;
                    },
                    0, "\"time up\"", 1, "\033[0m\r\nYour time is up. Goodbye!\r\n", std::pair{10500ms, 11s}},
        SessionCase{"HungUpWhileTheOutputHasNoRoom", 60,
                    [](ScriptedCaller& caller, CallerProfile&) {
                        caller.NoRoomBetween(0s, 1h);
                        caller.HangsUpAt(5s);
                    },
                    0, "\"hung up\"", 1, "", std::pair{5s, 5100ms}},
        SessionCase{"HungUpWhileTheClosingLineWaits", 60,
                    [](ScriptedCaller& caller, CallerProfile& profile) {
                        caller.NoRoomBetween(0s, 1h);
                        caller.HangsUpAt(10300ms);
                        profile.timeLeft = 10s;
                    },
                    0, "\"time up\"", 1, "", std::pair{10300ms, 10400ms}}),
    [](const testing::TestParamInfo<SessionCase>& param) { return std::string{param.param.name}; });

// A door's verbose line finds the log (standard error here) with no room:
// it waits at the session's place, where the session acts on what the
// signals noted meanwhile, so a new window size or a continuation after a
// stop is not lost. Run in a child process of its own, whose signals,
// handlers and standard error the test may change.
struct NoteCase {
    const char* name;
    int signal;
    bool (*acted)(const ScriptedCaller& caller); // whether the session acted on the note
};

void PrintTo(const NoteCase& value, std::ostream* out)
{
    *out << value.name;
}

// What the child found, as its exit status.
enum LogWaitFinding {
    LogWaitAsExpected = 0,
    NoLogWaitAtThePlace = 1,
    NoteNotActedOn = 2,
    LineNotWritten = 3,
    NoSetUp = 4,
};

LogWaitFinding RunWithTheLogHeld(const NoteCase& test)
{
    BlockFollowedSignals();
    InstallSignalHandlers();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0 || ::dup2(ends[1], STDERR_FILENO) < 0)
        return NoSetUp;
    // Filled through a description of its own, so standard error stays blocking.
    const std::string path = "/proc/self/fd/" + std::to_string(ends[1]);
    const int filler = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string block(4096, 'x');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    ::close(filler);
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    const auto drain = [&ends] {
        char chunk[4096];
        std::string read;
        for (ssize_t count; (count = ::read(ends[0], chunk, sizeof chunk)) > 0;)
            read.append(chunk, static_cast<size_t>(count));
        return read;
    };

    ScratchFile text(NumberedLines(60));
    auto connection = std::make_unique<ScriptedCaller>();
    ScriptedCaller& caller = *connection;
    caller.HasRows(25);
    caller.KeysAt(2s, "n");
    ScriptedTime time(caller);
    bool signalled = false;
    // The first wait on standard error brings the signal, with room.
    time.AnswersOtherWaits([&](const WaitRequest& request) -> std::optional<Wake> {
        if (request.output != STDERR_FILENO)
            return std::nullopt;
        if (signalled)
            return Wake::Output;
        signalled = true;
        drain();
        caller.HasRows(30);
        ::raise(test.signal);
        return WaitFor({.timeout = Clock::duration::zero()});
    });
    CallerProfile profile;
    profile.door = true;
    Options options;
    options.file = text.Path();
    options.verbose = true;
    SysopLog log;
    bool acted = false;
    RunSession(options, profile, std::move(connection), log, time,
               [&](const ScriptedCaller& served) { acted = test.acted(served); });
    if (time.OtherWaits() == 0)
        return NoLogWaitAtThePlace;
    if (!acted)
        return NoteNotActedOn;
    if (drain().find("colourpager: caller: 25 rows") == std::string::npos)
        return LineNotWritten;
    return LogWaitAsExpected;
}

class SessionLogHeld : public testing::TestWithParam<NoteCase> {};

TEST_P(SessionLogHeld, WaitsAtTheSessionsPlaceAndLosesNoNote)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(RunWithTheLogHeld(GetParam()));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), LogWaitAsExpected)
        << "1: the log's wait was not at the session's place, 2: the note was not acted on, "
           "3: the line was not written, 4: no set-up";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionLogHeld,
    testing::Values(
        // The prompt is drawn on the new bottom row.
        NoteCase{"WindowChange", SIGWINCH,
                 [](const ScriptedCaller& caller) { return caller.Sent().find("\033[30;33H") != std::string::npos; }},
        NoteCase{"Continuation", SIGCONT, [](const ScriptedCaller& caller) { return caller.Resumed() > 0; }}),
    [](const testing::TestParamInfo<NoteCase>& param) { return std::string{param.param.name}; });

// The terminal's answer to the door's question about its rows comes among
// keys typed before the first page: the answer is taken (the pages are cut
// for its 30 rows), the keys dropped.
TEST(SessionTypeAhead, DropsTheKeysButTakesTheTerminalsAnswer)
{
    ScratchFile text(NumberedLines(90));
    ScratchFile log("");
    ::unlink(log.Path().c_str());
    auto connection = std::make_unique<ScriptedCaller>();
    ScriptedCaller& caller = *connection;
    caller.KeysAt(0s, "\r\033[30;80Rn");
    caller.KeysAt(3s, "n");
    ScriptedTime time(caller);
    CallerProfile profile;
    profile.door = true;
    profile.dropTypeAhead = true;
    Options options = ScriptedOptions(text.Path());
    auto opened = *SysopLog::OpenFile(log.Path());
    EXPECT_EQ(RunSession(options, profile, std::move(connection), opened, time,
                         [](const ScriptedCaller& served) {
                             EXPECT_NE(served.Sent().find("\033[30;33H"), std::string::npos) << "no prompt on row 30";
                         }),
              0);
    const std::string logged = log.Read();
    EXPECT_NE(logged.find(" rows=30 "), std::string::npos) << logged;
    EXPECT_NE(logged.find(" ended=\"n at page 1\" "), std::string::npos) << logged;
}

// An exception in mid-session (from a read of the caller's input, here)
// goes on to main, but not before the session has put the caller's terminal
// back and logged its line, which says the session failed and why; it was
// not read to the end.
TEST(SessionFault, IsLoggedAsWhatEndedTheSession)
{
    ScratchFile text(NumberedLines(60));
    ScratchFile log("");
    ::unlink(log.Path().c_str());
    auto connection = std::make_unique<ScriptedCaller>();
    connection->ReadThrowsAt(3s, "the input's buffer is gone");
    ScriptedTime time(*connection);
    CallerProfile profile;
    profile.door = true;
    Options options = ScriptedOptions(text.Path());
    options.screenLength = 25;
    auto opened = *SysopLog::OpenFile(log.Path());
    EXPECT_THROW(RunSession(options, profile, std::move(connection), opened, time,
                            [](const ScriptedCaller& served) {
                                EXPECT_TRUE(served.Sent().ends_with("\033[0m\r\n")) << "the terminal not put back";
                            }),
                 std::runtime_error);
    const std::string logged = log.Read();
    EXPECT_NE(logged.find(" ended=fault "), std::string::npos) << logged;
    EXPECT_NE(logged.find(" pages=1 "), std::string::npos) << logged;
    EXPECT_NE(logged.find(" detail=\"the input's buffer is gone\""), std::string::npos) << logged;
}

// An idle timeout of five minutes passes on the test's clock alone, and the
// waiting prompt waits in steps, not once per poll.
TEST(SessionTime, PassesOnlyAsTheSessionWaits)
{
    ScratchFile text(NumberedLines(60));
    auto connection = std::make_unique<ScriptedCaller>();
    ScriptedTime time(*connection);
    CallerProfile profile;
    profile.door = true;
    profile.idleTimeout = std::chrono::seconds{300};
    Options options;
    options.file = text.Path();
    options.screenLength = 25;
    SysopLog log;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunSession(options, profile, std::move(connection), log, time), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "colourpager: session ended: no key from the caller for 300 seconds\n");
    EXPECT_GE(time.Elapsed(), 300s);
    EXPECT_LT(time.Elapsed(), 302s);
    // One wait a frame of the prompt at the most, ten frames a second.
    EXPECT_LT(time.Waits(), 300 * 20);
}

// A session traced on the test's clock, the waits through the traced wait
// place as the program's are.
class TracedSession {
public:
    explicit TracedSession(ScriptedCaller& caller)
        : time_(caller),
          file_(""),
          trace_(OwnedDescriptor(::open(file_.Path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)), time_.Now(),
                 [this] { return time_.Now(); }),
          waits_(time_, trace_)
    {
    }
    ScriptedTime& Time() { return time_; }
    WaitPlace& Waits() { return waits_; }
    Trace* Traced() { return &trace_; }
    std::string Lines() const { return file_.Read(); }

private:
    ScriptedTime time_;
    ScratchFile file_;
    Trace trace_;
    TracedWaitPlace waits_;
};

size_t LineCount(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A door whose caller's terminal answers each question: the questions go
// into the trace with their bytes, and so does each answer, what it
// answered, what the session chose from it, the caller's keys by their
// count and kind alone, the waits and the end, in the order they came.
TEST(SessionTrace, HoldsTheQuestionsTheAnswersAndTheDecisions)
{
    ScratchFile text(NumberedLines(90));
    auto connection = std::make_unique<ScriptedCaller>();
    ScriptedCaller& caller = *connection;
    // The rows (30) and the columns, the one glyph that moved the cursor
    // one column on (UTF-8), what the terminal is; then keys the prompt
    // ignores and an n.
    caller.KeysAt(10ms, "\033[30;100R\033[1;2R\033[?62;22c");
    caller.KeysAt(2s, "xkcd");
    caller.KeysAt(3s, "n");
    TracedSession traced(caller);
    CallerProfile profile;
    profile.door = true;
    profile.askAnsi = true;
    profile.askCharset = true;
    Options options = ScriptedOptions(text.Path());
    SysopLog log;
    EXPECT_EQ(RunSession(options, profile, std::move(connection), log, traced.Waits(), {}, traced.Traced()), 0);

    const std::string lines = traced.Lines();
    const std::string pid = " [" + std::to_string(::getpid()) + "] ";
    size_t at = 0;
    for (const std::string& expected : {
             "+0.000000" + pid + "rows: 24, from the default\n",
             pid + "probe: ask rows: \\r\\x1b7\\x1b[999;999H\\x1b[?6n\\x1b[6n\\x1b8\n",
             pid + "probe: ask charset: \\r\\xe2\\x94\\x80\\x1b[?6n\\x1b[6n\n",
             pid + "probe: ask device attributes: \\x1b[c\n",
             "+0.010000" + pid + "wait: for input, up to 1 s: ended by input after 0.010000 s\n",
             pid + "reply: \\x1b[30;100R\n",
             pid + "probe: answers rows\n",
             pid + "reply: \\x1b[1;2R\n",
             pid + "probe: answers charset\n",
             pid + "reply: \\x1b[?62;22c\n",
             pid + "probe: answers device attributes\n",
             pid + "input: 24 bytes read, 0 keys\n",
             pid + "rows: 30, from the terminal's answer\n",
             pid + "first page: caller: 30 rows (the terminal's answer), ANSI (the terminal's answer), charset utf8 "
                   "(the terminal's answer), device attributes ?62;22\n",
             pid + "display: the module's, in colour (ANSI yes, FILE an ANSI screen no, a narrow screen no)\n",
             "+2.000000" + pid + "input: 4 bytes read, 4 keys: 4 printable\n",
             "+3.000000" + pid + "input: 1 byte read, 1 key: 1 printable\n",
             pid + "end: n at page 1\n",
             pid + "finish: exit status 0, pages 1, bytes sent ",
         }) {
        const size_t found = lines.find(expected, at);
        ASSERT_NE(found, std::string::npos) << "no " << expected << " after\n"
                                            << lines.substr(0, at) << "in\n"
                                            << lines;
        at = found + expected.size();
    }
    // What the caller typed is no business of the trace.
    EXPECT_EQ(lines.find("xkcd"), std::string::npos) << lines;
}

// A caller who sits an hour at a prompt costs the trace a few lines: the
// prompt's waits, one a frame, are counted, not written one by one.
TEST(SessionTrace, StaysSmallThroughAnHourAtAPrompt)
{
    ScratchFile text(NumberedLines(60));
    auto connection = std::make_unique<ScriptedCaller>();
    ScriptedCaller& caller = *connection;
    TracedSession traced(caller);
    CallerProfile profile;
    profile.door = true;
    profile.idleTimeout = std::chrono::seconds{3600};
    Options options;
    options.file = text.Path();
    options.screenLength = 25;
    SysopLog log;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunSession(options, profile, std::move(connection), log, traced.Waits(), {}, traced.Traced()), 0);
    testing::internal::GetCapturedStderr();

    EXPECT_GE(traced.Time().Elapsed(), 3600s);
    ASSERT_GT(traced.Time().Waits(), 3600) << "the prompt did not wait once a frame";
    const std::string lines = traced.Lines();
    EXPECT_LT(LineCount(lines), 20u) << lines;
    EXPECT_NE(lines.find("wait: " + std::to_string(traced.Time().Waits()) + " ended by their time, to +3600"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("end: idle\n"), std::string::npos) << lines;
}

} // namespace
