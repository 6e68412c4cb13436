#include "runner/session/Session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/ModuleEntry.h"
#include "host/HostServices.h"
#include "runner/operations/HostOperations.h"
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

// A plain display hands the file on in pieces of this size.
constexpr size_t PlainDisplayPiece = 4096;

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
                 std::unique_ptr<TextFile> fileOpenedAhead, std::unique_ptr<Connection> connection)
    : options_(options),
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
    StoreUserFlags(userRecord_, options_.noAnsi ? 0 : UserFlagAnsiDisplay);
    FollowWindowSize();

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
    if (stopped)
        output_.Discard();
    else
        FlushOutput();
    if (connection_->OutputIsTerminal() && !fileNotOpened_ && !callerGone_ && !outputFailed_) {
        output_.SendRaw(SessionEnd);
        if (StopSignal() != 0)
            FlushWithoutWaiting();
        else
            FlushOutput();
    }
    output_.Discard();
    connection_->Restore();
    openFiles_.clear();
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

void Session::FollowWindowSize()
{
    int16_t lines = DefaultScreenLength;
    if (options_.screenLength)
        lines = *options_.screenLength;
    else if (const auto rows = connection_->Rows())
        lines = static_cast<int16_t>(std::min(*rows, static_cast<int>(INT16_MAX)));
    StoreScreenLength(userRecord_, lines);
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
        WaitFor({.input = -1, .output = connection_->OutputDescriptor(), .timeout = std::nullopt});
        HandleSignalNotes();
    }
}

void Session::FlushWithoutWaiting()
{
    while (!output_.Pending().empty()) {
        const WriteOutcome outcome = connection_->Write(output_.Pending());
        if (outcome.error != 0 || outcome.written == 0)
            break;
        output_.Consume(outcome.written);
    }
    output_.Discard();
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
    const Wake wake = WaitFor({.input = connection_->InputDescriptor(), .output = -1, .timeout = timeout});
    if (wake == Wake::Input)
        keys_.ReadAvailable();
    if (const std::string protocol = connection_->TakeProtocolBytes(); !protocol.empty()) {
        output_.SendRaw(protocol);
        FlushOutput();
    }
    HandleSignalNotes();
    return keys_.HasQueued();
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
        // Past the part that is waited in any case, the rest is waited to its
        // end, watching the input only while no key is queued.
        const bool pastMinimum = now >= unconditionalEnd;
        const bool watchInput = keys_.WantsInput() && pastMinimum;
        const auto until = pastMinimum ? plannedEnd : std::min(plannedEnd, unconditionalEnd);
        const Wake wake = WaitFor({.input = watchInput ? connection_->InputDescriptor() : -1,
                                   .output = -1,
                                   .timeout = until - now});
        HandleSignalNotes();
        if (wake == Wake::Input) {
            keys_.ReadAvailable();
            if (const std::string protocol = connection_->TakeProtocolBytes(); !protocol.empty()) {
                output_.SendRaw(protocol);
                FlushOutput();
            }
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
        if (WaitFor({.input = descriptor, .output = -1, .timeout = std::nullopt}) == Wake::Input)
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
        problems_.push_back(std::string{name} + ": " + error);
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
        problems_.push_back(found->second.name + ": " + *error);
    if (lastFile_ == file)
        lastFile_ = nullptr;
    openFiles_.erase(found);
}

void Session::ReadConfig(const char* key, char* buffer, int16_t limit)
{
    const std::string value = config_ ? config_->Value(key).value_or("") : "";
    const size_t length = std::min(value.size(), static_cast<size_t>(std::max<int16_t>(limit, 0)));
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
}

// The host's plain display: the file's text as it stands, under the same
// output rules as everything else.
void Session::ShowPlainly(const char* name)
{
    HostFileHandle handle = OpenFile(name, "rt");
    if (handle == nullptr)
        return;
    TextFile& file = *FileOf(handle);
    while (!file.AtEnd()) {
        for (size_t count = 0; count < PlainDisplayPiece && !file.AtEnd(); ++count)
            output_.SendByte(file.ReadChar());
        HandleSignalNotes();
    }
    CloseFile(handle);
}

} // namespace colourpager
