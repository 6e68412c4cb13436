#include "runner/session/Session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <time.h>
#include <unistd.h>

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

// The caller's screen length when standard output tells none.
constexpr int16_t DefaultScreenLength = 24;

// Puts the caller's shell prompt back in the terminal's usual colour, at the
// left of a line of its own.
constexpr std::string_view SessionEnd = "\033[0m\r\n";

// A plain display hands the file on in pieces of this size.
constexpr size_t PlainDisplayPiece = 4096;

std::chrono::nanoseconds Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds{now.tv_sec} + std::chrono::nanoseconds{now.tv_nsec};
}

uint32_t SeedOf(const Options& options)
{
    if (options.seed)
        return *options.seed;
    std::random_device source;
    return source();
}

// A hang-up is the caller leaving; the other stop signals end the run as
// signals do.
int ExitStatusAfter(int signal)
{
    return signal == SIGHUP ? ExitNormal : 128 + signal;
}

} // namespace

Session::Session(const Options& options, std::optional<ConfigFile> config, Charset charset,
                 std::unique_ptr<TextFile> fileOpenedAhead)
    : options_(options),
      config_(std::move(config)),
      outputIsTerminal_(IsTerminal(STDOUT_FILENO)),
      rawMode_(STDIN_FILENO),
      output_(STDOUT_FILENO, charset, [] { return StopSignal() == 0; }),
      keys_(STDIN_FILENO, options.keyDelayPolls),
      pace_(std::chrono::microseconds{options.pollMicroseconds}, WaitSlice),
      random_(SeedOf(options)),
      fileOpenedAhead_(std::move(fileOpenedAhead))
{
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
    finished_ = true;
    if (outputIsTerminal_ && !fileNotOpened_)
        output_.SendRaw(SessionEnd);
    output_.Flush();
    rawMode_.Restore();
    openFiles_.clear();
    if (output_.WriteError())
        problems_.push_back("writing standard output: " + *output_.WriteError());
    for (const auto& problem : problems_)
        std::cerr << "colourpager: " << problem << '\n';
    if (!problems_.empty() && status == ExitNormal)
        status = ExitFileProblem;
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

void Session::LeaveIfStopped()
{
    if (const int signal = StopSignal())
        Leave(ExitStatusAfter(signal));
    if (output_.CallerGone())
        Leave(ExitNormal);
}

void Session::FollowWindowSize()
{
    int16_t lines = DefaultScreenLength;
    if (options_.screenLength)
        lines = *options_.screenLength;
    else if (const auto rows = outputIsTerminal_ ? TerminalRows(STDOUT_FILENO) : std::nullopt)
        lines = static_cast<int16_t>(std::min(*rows, static_cast<int>(INT16_MAX)));
    StoreScreenLength(userRecord_, lines);
}

void Session::Send(std::string_view moduleBytes)
{
    output_.Send(moduleBytes);
}

// Most polls return at once: they only add their time to what is owed. Once
// a slice is owed, the output goes out and one wait pays it off, waking early
// when a key comes; only the time the wait really took is paid, so the pace
// stays right on average.
int16_t Session::PollKey()
{
    LeaveIfStopped();
    if (TakeWindowChange())
        FollowWindowSize();
    cadence_.CountPoll(output_.ModuleBytesSent() != bytesSentAtLastPoll_);
    bytesSentAtLastPoll_ = output_.ModuleBytesSent();
    pace_.CountPoll();
    if (options_.pollMicroseconds == 0) {
        output_.Flush();
        keys_.Wait(std::chrono::nanoseconds::zero());
    } else if (pace_.WaitDue()) {
        WaitOwedTime();
    }
    LeaveIfStopped();
    const uint8_t key = keys_.Poll();
    if (key == 0 && keys_.Exhausted())
        Leave(ExitNormal);
    return key;
}

// While a prompt's frames come in a steady rhythm, the polls up to its next
// frame can change nothing on the screen, so the wait also covers them and
// they are made at once after it, just as their time has come. Keys already
// read may end the rhythm at any poll, so with keys waiting only the time
// owed is waited.
void Session::WaitOwedTime()
{
    output_.Flush();
    auto ahead = std::chrono::nanoseconds::zero();
    if (const auto polls = cadence_.PollsUntilNextOutput(); polls && !keys_.HasQueued())
        ahead = std::min(pace_.PerPoll() * static_cast<int64_t>(*polls), std::chrono::nanoseconds{LongestQuietWait});
    const auto start = Now();
    keys_.Wait(pace_.Owed() + ahead);
    pace_.Pay(Now() - start, ahead);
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
    HostFileHandle handle = file.get();
    openFiles_[handle] = OpenTextFile{name, std::move(file)};
    return handle;
}

int16_t Session::ReadChar(HostFileHandle file)
{
    const auto found = openFiles_.find(file);
    return found == openFiles_.end() ? 0 : found->second.file->ReadChar();
}

int16_t Session::AtEnd(HostFileHandle file)
{
    const auto found = openFiles_.find(file);
    return found == openFiles_.end() || found->second.file->AtEnd() ? 1 : 0;
}

void Session::CloseFile(HostFileHandle file)
{
    const auto found = openFiles_.find(file);
    if (found == openFiles_.end())
        return;
    if (const auto& error = found->second.file->ReadError())
        problems_.push_back(found->second.name + ": " + *error);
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
    TextFile& file = *openFiles_[handle].file;
    std::string piece;
    while (!file.AtEnd()) {
        piece += static_cast<char>(file.ReadChar());
        if (piece.size() == PlainDisplayPiece) {
            Send(piece);
            piece.clear();
            LeaveIfStopped();
        }
    }
    Send(piece);
    CloseFile(handle);
}

} // namespace colourpager
