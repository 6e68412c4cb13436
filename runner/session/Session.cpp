// One caller's session: its life from the call table filled to the terminal
// handed back, the signals it follows, and the host's simple operations.
#include "runner/session/Session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "module/binding/HostServices.h"
#include "module/binding/HostVariables.h"
#include "module/binding/ModuleBinding.h"
#include "runner/operations/CallTable.h"
#include "runner/signals/Signals.h"
#include "runner/text/Quoted.h"
#include "runner/text/Utf8Text.h"

namespace colourpager {

namespace {

// A waiting prompt makes one system call per slice, not one per poll.
constexpr std::chrono::milliseconds WaitSlice{4};

// Puts the caller's terminal back in its usual colour, at the left of a line
// of its own, so the shell's prompt (or the BBS's menu) comes up as it should.
constexpr std::string_view SessionEnd = "\033[0m\r\n";

// How long the line telling the caller why the session ends may wait for room.
constexpr std::chrono::seconds ClosingLineGrace{1};

uint32_t SeedOf(const Options& options)
{
    if (options.seed)
        return *options.seed;
    std::random_device source;
    return source();
}

} // namespace

Session::Session(const Options& options, std::optional<ConfigFile> config, Charset charset,
                 std::unique_ptr<TextFile> fileOpenedAhead, std::unique_ptr<Connection> connection,
                 const CallerProfile& caller, SysopLog& log, std::chrono::system_clock::time_point began)
    : options_(options),
      caller_(caller),
      config_(std::move(config)),
      connection_(std::move(connection)),
      output_(*connection_, charset, [this] { FlushOutput(); }),
      keys_(*connection_, options.keyDelayPolls, &probe_.Replies()),
      pace_(std::chrono::microseconds{options.pollMicroseconds}, WaitSlice, keys_),
      random_(SeedOf(options)),
      files_(options.file, std::move(fileOpenedAhead), [this](int descriptor) { return AwaitFileData(descriptor); }),
      charset_(charset),
      deadlines_(caller.timeLeft, caller.idleTimeout, Clock::now()),
      log_(log),
      began_(began),
      startedAt_(Clock::now())
{
}

Session::~Session()
{
    Finish(ExitNormal);
}

int Session::Run()
{
    InstallModuleHost(*this);
    std::memset(HostVariableBlock, 0, sizeof HostVariableBlock);
    StoreUserRecordAddress(userRecord_);
    StorePaceValue(options_.pace);
    FollowWindowSize();
    CheckTimeLimits();
    // The caller's idle time starts with the first page, once the client has
    // answered (or not) what it was asked.
    AwaitNegotiation();
    InspectFile();
    StoreUserFlags(userRecord_, caller_.ansi && !ansiFileShownPlainly_ ? UserFlagAnsiDisplay : 0);

    // Element 0 the configuration name, 1 the file, 2 the speed when given;
    // the count is of the elements after element 0.
    std::vector<std::string> texts{options_.configPath.value_or(""), options_.file};
    if (options_.speed)
        texts.push_back(*options_.speed);
    std::vector<char*> vector;
    for (auto& text : texts)
        vector.push_back(text.data());
    vector.push_back(nullptr);

    ModuleStartUp();
    ModuleMain(static_cast<int16_t>(texts.size() - 1), vector.data());
    ModuleExit();
    moduleReturned_ = true;
    return Finish(ExitNormal);
}

int Session::Finish(int status)
{
    if (finished_)
        return finalStatus_;
    finishing_ = true;
    // A stop cuts the page short: what the caller has not taken yet is
    // dropped, and the closing reset goes out only if it can at once.
    const bool stopped = StopSignal() != 0;
    const bool timeUp = !closingLine_.empty();
    if (stopped || timeUp)
        output_.Discard();
    else
        FlushOutput();
    // A door's caller goes back to the BBS, a local user to the shell: either
    // way the terminal is left in its usual colour at the start of a line. A
    // caller without the colour display never gets an escape sequence.
    const bool closes = (caller_.door || connection_->OutputIsTerminal()) && !fileNotOpened_ && !callerGone_ &&
                        !outputFailed_;
    if (closes) {
        output_.SendRaw(caller_.ansi ? SessionEnd : SessionEnd.substr(SessionEnd.find('\r')));
        if (timeUp)
            output_.SendRaw(closingLine_ + "\r\n");
        if (stopped)
            FlushWithoutWaiting();
        else if (timeUp)
            FlushWithin(ClosingLineGrace);
        else
            FlushOutput();
    }
    output_.Discard();
    connection_->Restore();
    files_.CloseAll();
    for (const auto& note : notes_)
        log_.Notice(SysopLog::Severity::Note, note);
    for (const auto& problem : problems_)
        log_.Notice(SysopLog::Severity::Problem, problem);
    log_.Record(Record());
    if (!problems_.empty() && status == ExitNormal)
        status = ExitFileProblem;
    // A stop that came while the log took the session's line ends the run as
    // a stop all the same.
    if (const int signal = StopSignal(); signal != 0)
        status = ExitStatusAfter(signal);
    finished_ = true;
    finalStatus_ = status;
    return status;
}

SessionRecord Session::Record() const
{
    SessionRecord record;
    record.began = began_;
    record.node = caller_.node;
    record.caller = caller_.callerName;
    record.file = options_.file;
    record.charset = charset_ == Charset::Utf8 ? "utf8" : "cp437";
    record.rows = ScreenLength();
    record.ansi = caller_.ansi;
    // The first reason that holds, from what cut the session short to the
    // module's own end.
    if (const int signal = StopSignal(); signal != 0) {
        EndBySignal(record, signal);
    } else if (timeLimitEnded_) {
        record.ending = *timeLimitEnded_;
    } else if (!problems_.empty()) {
        record.ending = Ending::Error;
        record.error = problems_.front();
    } else if (callerGone_ || inputEnded_) {
        record.ending = Ending::HungUp;
    } else if (stoppedAtPage_ > 0) {
        record.ending = Ending::Stopped;
        record.stoppedAtPage = stoppedAtPage_;
    } else if (moduleReturned_) {
        record.ending = Ending::ReadToEnd;
    } else {
        record.ending = Ending::Error;
        record.error = "the session broke off";
    }
    record.lasted = Clock::now() - startedAt_;
    record.pages = pagesShown_;
    record.bytes = output_.BytesWritten();
    record.detail = detail_;
    return record;
}

// The module's prompts return only on a key, so a session that must end in
// mid-prompt (the caller gone, a stop signal) cannot return to Run. It ends
// the process here, through Finish, the same path as every other end. A
// longjmp back to Run would skip the module's frames, which is safe only as
// long as no object with a destructor lives in them, something the module's
// code does not promise; throwing through them would need them built with
// unwinding. Ending the process needs neither, and what Finish leaves
// behind (memory, open files) the process's end releases.
void Session::Leave(int status)
{
    std::exit(Finish(status));
}

void Session::HandleSignalNotes()
{
    if (const int signal = StopSignal(); signal != 0 && !finishing_)
        Leave(ExitStatusAfter(signal));
    if (TakeSuspendRequest())
        Suspend();
    if (TakeContinuation())
        connection_->Resume();
    if (TakeWindowChange())
        FollowWindowSize();
}

// The terminal is handed back before the process stops, and taken again
// when it goes on, so a shell in between finds it as it left it.
void Session::Suspend()
{
    FlushWithoutWaiting();
    connection_->Suspend();
    SuspendProcess();
    TakeContinuation();
    connection_->Resume();
    FollowWindowSize();
}

// The screen length, first to last: the command line's, the rows the
// terminal or the telnet client reports, the rows the terminal answered, the
// drop file's, 24.
void Session::FollowWindowSize()
{
    int lines = DefaultScreenLength;
    if (options_.screenLength)
        lines = *options_.screenLength;
    else if (const auto rows = connection_->Rows())
        lines = *rows;
    else if (answeredRows_)
        lines = *answeredRows_;
    else if (caller_.pageLength)
        lines = *caller_.pageLength;
    StoreScreenLength(userRecord_, static_cast<int16_t>(std::clamp(lines, 0, static_cast<int>(INT16_MAX))));
}

void Session::InspectFile()
{
    TextFile* file = files_.OpenedAhead();
    if (file == nullptr)
        return;
    const std::string_view head = file->Head(Utf8DetectionWindow);
    const bool utf8 = options_.fileCharset == FileCharset::Utf8 ||
                      (options_.fileCharset == FileCharset::Auto && IsUtf8Text(head));
    if (utf8)
        file->ReadAsUtf8();
    // A screen drawn in ANSI already would have its sequences cut apart by
    // the module's colours: the host's display shows it as it stands.
    if (caller_.ansi && !options_.recolour && head.find("\033[") != std::string_view::npos) {
        ansiFileShownPlainly_ = true;
        detail_ = "an ANSI screen: shown as it stands";
    }
}

int16_t Session::Random()
{
    // The generator's top 15 bits: 0 to 32767.
    return static_cast<int16_t>(random_() >> 17);
}

void Session::ReadConfig(const char* /*configName*/, const char* key, char* buffer, int16_t limit)
{
    const std::string value = config_ ? config_->Value(key).value_or("") : "";
    const size_t length = std::min(value.size(), static_cast<size_t>(std::max<int16_t>(limit, 0)));
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
}

void Session::MenuFunction(int16_t number, const char* text)
{
    if (number == PlainDisplayMenuFunction)
        ShowPlainly(text);
}

} // namespace colourpager
