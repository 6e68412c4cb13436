#include "runner/session/Session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/ModuleEntry.h"
#include "host/HostServices.h"
#include "host/HostVariables.h"
#include "runner/cli/Quoted.h"
#include "runner/operations/HostOperations.h"
#include "runner/session/PlainPager.h"
#include "runner/text/Utf8Text.h"
#include "runner/signals/Signals.h"

namespace colourpager {

namespace {

// A waiting prompt makes one system call per slice, not one per poll.
constexpr std::chrono::milliseconds WaitSlice{4};

// The longest wait through the quiet polls before a prompt's next frame.
constexpr std::chrono::seconds LongestQuietWait{1};

// The caller's screen length when nothing tells it.
constexpr int16_t DefaultScreenLength = 24;

// Puts the caller's terminal back in its usual colour, at the left of a line
// of its own, so the shell's prompt (or the BBS's menu) comes up as it should.
constexpr std::string_view SessionEnd = "\033[0m\r\n";

// A plain display looks at the signals' notes after this many bytes.
constexpr size_t PlainDisplayPiece = 4096;

// The plain display's pause between pages: no escape sequence, since its
// caller may have none; erased with blanks once answered.
constexpr std::string_view PlainPausePrompt = "-- More (Y/n) --";
constexpr std::string_view PlainPauseErase = "\r                \r";

// A telnet client that answers at all answers within this.
constexpr std::chrono::seconds NegotiationWait{1};

// How long the line telling the caller why the session ends may wait for room.
constexpr std::chrono::seconds ClosingLineGrace{1};

// Writes in a row that take nothing, without the output saying it is full,
// before the output is given up as broken.
constexpr uint32_t MostEmptyWrites = 16;

uint32_t SeedOf(const Options& options)
{
    if (options.seed)
        return *options.seed;
    std::random_device source;
    return source();
}

} // namespace

int ExitStatusAfter(int signal)
{
    return signal == SIGHUP ? ExitNormal : 128 + signal;
}

Session::Session(const Options& options, std::optional<ConfigFile> config, Charset charset,
                 std::unique_ptr<TextFile> fileOpenedAhead, std::unique_ptr<Connection> connection,
                 const CallerProfile& caller)
    : options_(options),
      caller_(caller),
      config_(std::move(config)),
      connection_(std::move(connection)),
      output_(charset, connection_->DoublesIac(), [this] { FlushOutput(); }),
      keys_(*connection_, options.keyDelayPolls),
      pace_(std::chrono::microseconds{options.pollMicroseconds}, WaitSlice),
      random_(SeedOf(options)),
      fileOpenedAhead_(std::move(fileOpenedAhead))
{
    if (fileOpenedAhead_)
        fileOpenedAhead_->SetReadGate([this](int descriptor) { return AwaitFileData(descriptor); });
    lastKeyAt_ = Clock::now();
    if (caller_.timeLeft)
        timeRunsOut_ = lastKeyAt_ + *caller_.timeLeft;
}

Session::~Session()
{
    Finish(ExitNormal);
}

int Session::Run()
{
    InstallHostOperations(*this);
    std::memset(HostVariableBlock, 0, sizeof HostVariableBlock);
    StoreUserRecordAddress(userRecord_);
    StorePaceValue(options_.pace);
    FollowWindowSize();
    CheckTimeLimits();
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
    openFiles_.clear();
    for (const auto& note : notes_)
        std::cerr << "colourpager: " << note << '\n';
    for (const auto& problem : problems_)
        std::cerr << "colourpager: " << problem << '\n';
    if (!problems_.empty() && status == ExitNormal)
        status = ExitFileProblem;
    finished_ = true;
    finalStatus_ = status;
    return status;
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
// terminal or the telnet client reports, the drop file's, 24.
void Session::FollowWindowSize()
{
    int lines = DefaultScreenLength;
    if (options_.screenLength)
        lines = *options_.screenLength;
    else if (const auto rows = connection_->Rows())
        lines = *rows;
    else if (caller_.pageLength)
        lines = *caller_.pageLength;
    StoreScreenLength(userRecord_, static_cast<int16_t>(std::clamp(lines, 0, static_cast<int>(INT16_MAX))));
}

void Session::FlushOutput()
{
    while (!output_.Pending().empty()) {
        if (callerGone_ || outputFailed_ || (finishing_ && StopSignal() != 0)) {
            output_.Discard();
            return;
        }
        const WriteOutcome outcome = connection_->Write(output_.Pending());
        if (outcome.error != 0) {
            OutputFailed(outcome.error);
            continue;
        }
        if (outcome.written != 0) {
            emptyWrites_ = 0;
            output_.Consume(outcome.written);
            continue;
        }
        if (!outcome.full && ++emptyWrites_ >= MostEmptyWrites) {
            problems_.push_back("writing " + std::string{connection_->OutputName()} + ": nothing was taken");
            outputFailed_ = true;
            if (!finishing_)
                Leave(ExitFileProblem);
            continue;
        }
        Wait({.input = -1, .output = connection_->OutputDescriptor(), .timeout = std::nullopt});
        // A session that is ending does not wait past a time limit.
        if (finishing_ && NearestDeadline() && Clock::now() >= *NearestDeadline())
            output_.Discard();
    }
}

void Session::FlushWithin(Clock::duration grace)
{
    const auto end = Clock::now() + grace;
    while (!output_.Pending().empty()) {
        const WriteOutcome outcome = connection_->Write(output_.Pending());
        if (outcome.error != 0 || (outcome.written == 0 && !outcome.full))
            break;
        if (outcome.written != 0) {
            output_.Consume(outcome.written);
            continue;
        }
        const auto now = Clock::now();
        if (now >= end || StopSignal() != 0)
            break;
        WaitFor({.input = -1, .output = connection_->OutputDescriptor(), .timeout = end - now});
    }
    output_.Discard();
}

Wake Session::Wait(WaitRequest request)
{
    if (const auto deadline = NearestDeadline()) {
        const auto left = std::max(*deadline - Clock::now(), Clock::duration::zero());
        if (!request.timeout || *request.timeout > left)
            request.timeout = left;
    }
    const Wake wake = WaitFor(request);
    HandleSignalNotes();
    CheckTimeLimits();
    return wake;
}

std::optional<Clock::time_point> Session::NearestDeadline() const
{
    std::optional<Clock::time_point> nearest = timeRunsOut_;
    if (caller_.idleTimeout > Clock::duration::zero()) {
        const auto idleEnd = lastKeyAt_ + caller_.idleTimeout;
        if (!nearest || idleEnd < *nearest)
            nearest = idleEnd;
    }
    return nearest;
}

void Session::CheckTimeLimits()
{
    if (finishing_ || !NearestDeadline())
        return;
    const auto now = Clock::now();
    if (timeRunsOut_ && now >= *timeRunsOut_)
        EndForTimeLimit("Your time is up. Goodbye!", "the caller's time ran out");
    if (caller_.idleTimeout > Clock::duration::zero() && now >= lastKeyAt_ + caller_.idleTimeout) {
        const std::string seconds = std::to_string(caller_.idleTimeout.count());
        EndForTimeLimit("No key for " + seconds + " seconds: the session ends. Goodbye!",
                        "no key from the caller for " + seconds + " seconds");
    }
}

void Session::EndForTimeLimit(std::string callerLine, std::string reason)
{
    closingLine_ = std::move(callerLine);
    notes_.push_back("session ended: " + std::move(reason));
    Leave(ExitNormal);
}

void Session::SendProtocolBytes()
{
    if (const std::string protocol = connection_->TakeProtocolBytes(); !protocol.empty()) {
        output_.SendRaw(protocol);
        FlushOutput();
    }
}

void Session::TakeInput()
{
    if (keys_.ReadAvailable() != 0)
        lastKeyAt_ = Clock::now();
    SendProtocolBytes();
    if (connection_->TakeRowsChange())
        FollowWindowSize();
}

void Session::OutputFailed(int error)
{
    output_.Discard();
    if (connection_->MeansCallerGone(error)) {
        callerGone_ = true;
        if (!finishing_)
            Leave(ExitNormal);
        return;
    }
    problems_.push_back("writing " + std::string{connection_->OutputName()} + ": " + std::strerror(error));
    outputFailed_ = true;
    if (!finishing_)
        Leave(ExitFileProblem);
}

// Most polls return at once: they only add their time to what is owed. Once
// a slice is owed, the output goes out and one wait pays it off, waking early
// when a key comes; only the time the wait really took is paid, so the pace
// stays right on average.
int16_t Session::PollKey()
{
    HandleSignalNotes();
    cadence_.CountPoll(output_.ModuleBytesSent() != bytesSentAtLastPoll_);
    bytesSentAtLastPoll_ = output_.ModuleBytesSent();
    pace_.CountPoll();
    if (options_.pollMicroseconds == 0) {
        // Without a pace, every poll looks for input that has come.
        FlushOutput();
        if (keys_.WantsInput())
            AwaitInput(Clock::duration::zero());
        CheckTimeLimits();
    } else if (pace_.WaitDue()) {
        WaitOwedTime();
    }
    HandleSignalNotes();
    const uint8_t key = keys_.Poll();
    if (key == 0 && keys_.Exhausted())
        Leave(ExitNormal);
    return key;
}

bool Session::AwaitInput(std::optional<Clock::duration> timeout)
{
    if (Wait({.input = connection_->InputDescriptor(), .output = -1, .timeout = timeout}) == Wake::Input)
        TakeInput();
    return keys_.HasQueued();
}

uint8_t Session::WaitForKey()
{
    FlushOutput();
    while (!keys_.HasQueued()) {
        if (keys_.Exhausted())
            Leave(ExitNormal);
        AwaitInput(std::nullopt);
    }
    for (;;) {
        if (const uint8_t key = keys_.Poll(); key != 0)
            return key;
    }
}

void Session::AwaitNegotiation()
{
    SendProtocolBytes();
    const auto end = Clock::now() + NegotiationWait;
    while (!connection_->NegotiationSettled() && !keys_.Exhausted()) {
        const auto now = Clock::now();
        if (now >= end)
            break;
        AwaitInput(end - now);
    }
}

// The wait pays off what the polls owe. While no key is queued, a key that
// comes ends it early, so the caller is answered at once; but the part of
// the time owed beyond one slice is waited in any case, so a flood of keys
// can never put the polls (and with them the frames) ahead of their pace by
// more than a slice. A signal that does not end the session is dealt with
// and the wait goes on.
//
// While a prompt's frames come in a steady rhythm, the polls up to its next
// frame can change nothing on the screen, so the wait also covers them and
// they are made at once after it, just as their time has come. A key may end
// the rhythm at any poll, so with keys queued only the time owed is waited,
// and a key that comes ends the rest of the wait.
void Session::WaitOwedTime()
{
    FlushOutput();
    auto ahead = Clock::duration::zero();
    if (const auto polls = cadence_.PollsUntilNextOutput(); polls && !keys_.HasQueued())
        ahead = std::min<Clock::duration>(pace_.PerPoll() * static_cast<int64_t>(*polls), LongestQuietWait);
    const auto start = Clock::now();
    const auto unconditionalEnd = start + pace_.MinimumWait();
    const auto plannedEnd = start + pace_.Owed() + ahead;
    for (;;) {
        const auto now = Clock::now();
        if (now >= plannedEnd)
            break;
        // Input is watched once the unconditional part is over, and only
        // while no key is queued; with keys queued the wait runs its course.
        const bool watchInput = keys_.WantsInput() && now >= unconditionalEnd;
        const auto until = keys_.WantsInput() && !watchInput ? unconditionalEnd : plannedEnd;
        const Wake wake = Wait({.input = watchInput ? connection_->InputDescriptor() : -1,
                                .output = -1,
                                .timeout = until - now});
        if (wake == Wake::Input) {
            TakeInput();
            if (keys_.HasQueued() || keys_.Exhausted())
                break;
        }
    }
    pace_.Pay(Clock::now() - start, ahead);
}

bool Session::AwaitFileData(int descriptor)
{
    // What the caller has been sent so far is shown while the file's writer pauses.
    if (!finishing_)
        FlushOutput();
    for (;;) {
        HandleSignalNotes();
        if (finishing_ && StopSignal() != 0)
            return false;
        if (Wait({.input = descriptor, .output = -1, .timeout = std::nullopt}) == Wake::Input)
            return true;
    }
}

int16_t Session::Random()
{
    // The generator's top 15 bits: 0 to 32767.
    return static_cast<int16_t>(random_() >> 17);
}

HostFileHandle Session::OpenFile(const char* name, const char* mode)
{
    // This host opens files for reading only; the module writes none.
    if (std::strpbrk(mode, "wa+") != nullptr)
        return nullptr;
    std::string error;
    // The file the command line names was opened before the session began,
    // so that a failure could be told before the terminal was touched; that
    // open serves the module's (a named pipe can be opened only once).
    std::unique_ptr<TextFile> file;
    if (fileOpenedAhead_ && name == options_.file)
        file = std::move(fileOpenedAhead_);
    else
        file = TextFile::Open(name, error);
    if (!file) {
        problems_.push_back(Quoted(name) + ": " + error);
        fileNotOpened_ = true;
        return nullptr;
    }
    file->SetReadGate([this](int descriptor) { return AwaitFileData(descriptor); });
    HostFileHandle handle = file.get();
    openFiles_[handle] = OpenTextFile{name, std::move(file)};
    return handle;
}

void Session::CloseFile(HostFileHandle file)
{
    const auto found = openFiles_.find(file);
    if (found == openFiles_.end())
        return;
    if (const auto& error = found->second.file->ReadError())
        problems_.push_back(Quoted(found->second.name) + ": " + *error);
    if (lastFile_ == file)
        lastFile_ = nullptr;
    openFiles_.erase(found);
}

void Session::CopyText(char* destination, const char* source)
{
    const size_t length = std::strlen(source);
    std::memmove(destination, source, length + 1);
    knownText_ = destination;
    knownLength_ = length;
}

void Session::AppendText(char* destination, const char* source, int16_t count)
{
    size_t length = KnownLength(destination);
    for (int16_t taken = 0; taken < count && source[taken] != '\0'; ++taken)
        destination[length++] = source[taken];
    destination[length] = '\0';
    knownText_ = destination;
    knownLength_ = length;
}

uint16_t Session::TextLength(const char* text) const
{
    return static_cast<uint16_t>(KnownLength(text));
}

void Session::ReadConfig(const char* key, char* buffer, int16_t limit)
{
    const std::string value = config_ ? config_->Value(key).value_or("") : "";
    const size_t length = std::min(value.size(), static_cast<size_t>(std::max<int16_t>(limit, 0)));
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
}

void Session::InspectFile()
{
    if (!fileOpenedAhead_)
        return;
    const std::string_view head = fileOpenedAhead_->Head(Utf8DetectionWindow);
    const bool utf8 = options_.fileCharset == FileCharset::Utf8 ||
                      (options_.fileCharset == FileCharset::Auto && IsUtf8Text(head));
    if (utf8)
        fileOpenedAhead_->ReadAsUtf8();
    // A screen drawn in ANSI already would have its sequences cut apart by
    // the module's colours: the host's display shows it as it stands.
    if (caller_.ansi && !options_.recolour && head.find("\033[") != std::string_view::npos) {
        ansiFileShownPlainly_ = true;
        notes_.push_back(Quoted(options_.file) +
                         " holds ANSI sequences of its own: shown as it stands (--recolour colours it anyway)");
    }
}

// The host's plain display: the file's text as it stands, under the same
// output rules as everything else, paged by the screen length: a plain pause
// after every page, and none when the screen length is 0.
void Session::ShowPlainly(const char* name)
{
    HostFileHandle handle = OpenFile(name, "rt");
    if (handle == nullptr)
        return;
    TextFile& file = *FileOf(handle);
    PlainPager pager;
    size_t sinceSignalLook = 0;
    while (!file.AtEnd()) {
        const uint8_t byte = file.ReadChar();
        if (pager.PausesBefore(byte, ScreenLength())) {
            if (!PausePlainDisplay())
                break;
            pager.StartPage();
        }
        // A caller without ANSI never gets an escape sequence, not even one
        // of the file's own, which their terminal would show as litter.
        if (caller_.ansi || !pager.BelongsToEscape(byte))
            output_.SendByte(byte);
        pager.Count(byte);
        if (++sinceSignalLook == PlainDisplayPiece) {
            sinceSignalLook = 0;
            HandleSignalNotes();
            CheckTimeLimits();
        }
    }
    CloseFile(handle);
}

bool Session::PausePlainDisplay()
{
    output_.SendRaw(PlainPausePrompt);
    for (;;) {
        const uint8_t key = WaitForKey();
        if (key == '\r' || key == 'y' || key == 'Y' || key == 'n' || key == 'N') {
            output_.SendRaw(PlainPauseErase);
            return key != 'n' && key != 'N';
        }
    }
}

} // namespace colourpager
