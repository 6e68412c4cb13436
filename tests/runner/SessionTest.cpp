// One caller's session, run whole with the real module on a scripted
// connection and a clock of the test's own: each way a session ends, what
// the caller is sent last, the sysop's record and the exit status. Time
// passes only as the session waits, so an idle timeout of minutes costs the
// test nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "module/binding/ModuleBinding.h"
#include "runner/session/Session.h"
#include "runner/wait/WaitPlace.h"

namespace {

using namespace colourpager;
using namespace std::chrono_literals;

constexpr int InputDescriptor = 1000;
constexpr int OutputDescriptor = 1001;

// The caller's side: keys that arrive at set times, an end of the input, a
// write that fails; everything the session sends is kept.
class ScriptedCaller final : public Connection {
public:
    void KeysAt(Clock::duration at, std::string keys) { script_.insert({at, std::move(keys)}); }
    void HangsUpAt(Clock::duration at) { hangsUpAt_ = at; }
    void WritesFailAfter(size_t bytes, int error) { failAfter_ = bytes, failWith_ = error; }
    // The caller types these keys the moment they have been sent the text
    // shown (a pause's prompt, say), and not before.
    void TypesOnSeeing(std::string shown, std::string keys) { onSeeing_ = {std::move(shown), std::move(keys)}; }
    // The first read from then on throws, as a fault deep in a read would.
    void ReadThrowsAt(Clock::duration at, std::string what) { throwsAt_ = at, throwWhat_ = std::move(what); }

    // Makes what has arrived by the time readable; when the next arrival is.
    void ArriveUntil(Clock::duration now)
    {
        while (!script_.empty() && script_.begin()->first <= now) {
            waiting_ += script_.begin()->second;
            script_.erase(script_.begin());
        }
        if (hangsUpAt_ && *hangsUpAt_ <= now)
            ended_ = true;
        if (throwsAt_ && *throwsAt_ <= now)
            throwing_ = true;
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
        sent_.append(bytes);
        if (onSeeing_ && sent_.find(onSeeing_->first) != std::string::npos) {
            waiting_ += onSeeing_->second;
            onSeeing_.reset();
        }
        return {.written = bytes.size()};
    }
    bool MeansCallerGone(int error) const override { return error == EPIPE || error == ECONNRESET; }
    std::string_view OutputName() const override { return "the caller's connection"; }

    const std::string& Sent() const { return sent_; }

private:
    std::multimap<Clock::duration, std::string> script_;
    std::optional<Clock::duration> hangsUpAt_;
    std::optional<std::pair<std::string, std::string>> onSeeing_;
    std::optional<Clock::duration> throwsAt_;
    std::string throwWhat_;
    bool throwing_ = false;
    std::optional<size_t> failAfter_;
    int failWith_ = 0;
    std::string waiting_;
    bool ended_ = false;
    std::string sent_;
};

// The test's clock: a wait ends when the caller's next bytes come (if the
// input is watched), or when its time is up, and the clock moves on to then.
class ScriptedTime final : public WaitPlace {
public:
    explicit ScriptedTime(ScriptedCaller& caller) : caller_(caller) {}

    Clock::time_point Now() override { return Clock::time_point{} + now_; }
    Wake Wait(const WaitRequest& request) override
    {
        ++waits_;
        const bool watchesInput = request.input == InputDescriptor;
        if (request.output == OutputDescriptor)
            return Wake::Output;
        if (watchesInput && caller_.Readable())
            return Wake::Input;
        const std::optional<Clock::duration> next = watchesInput ? caller_.NextArrival() : std::nullopt;
        if (!request.timeout && !next) {
            ADD_FAILURE() << "the session waits for nothing that will ever come";
            errno = EDEADLK;
            return Wake::Failed;
        }
        if (next && (!request.timeout || now_ + *request.timeout >= *next)) {
            now_ = std::max(now_, *next);
            caller_.ArriveUntil(now_);
            return Wake::Input;
        }
        now_ += std::max(*request.timeout, Clock::duration::zero());
        caller_.ArriveUntil(now_);
        return Wake::Timeout;
    }

    Clock::duration Elapsed() const { return now_; }
    int Waits() const { return waits_; }

private:
    ScriptedCaller& caller_;
    Clock::duration now_{};
    int waits_ = 0;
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

// The session of options.file for the caller, run whole; the exit status.
// afterRun sees what the caller was sent before the session, and the
// connection with it, is gone, an exception's way out included.
int RunSession(const Options& options, const CallerProfile& profile, std::unique_ptr<ScriptedCaller> connection,
               SysopLog& log, ScriptedTime& time, const std::function<void(const ScriptedCaller&)>& afterRun = {})
{
    const ScriptedCaller& caller = *connection;
    ResetModule();
    Session session(options,
                    {.config = std::nullopt,
                     .charset = Charset::Cp437,
                     .fileOpenedAhead = std::move(*TextFile::Open(options.file)),
                     .connection = std::move(connection),
                     .caller = profile,
                     .began = {}},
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

    Options options;
    options.file = text.Path();
    options.screenLength = 25;
    options.seed = 1;
    options.pollMicroseconds = 50;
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
                    "\"error: writing the caller's connection: Input/output error\"", 1, ""}),
    [](const testing::TestParamInfo<SessionCase>& param) { return std::string{param.param.name}; });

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
    Options options;
    options.file = text.Path();
    options.seed = 1;
    options.pollMicroseconds = 50;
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
    Options options;
    options.file = text.Path();
    options.screenLength = 25;
    options.seed = 1;
    options.pollMicroseconds = 50;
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

} // namespace
