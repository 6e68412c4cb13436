#include "tests/e2e/Child.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> ArgumentVector(std::vector<std::string>& texts)
{
    std::vector<char*> vector;
    for (auto& text : texts)
        vector.push_back(text.data());
    vector.push_back(nullptr);
    return vector;
}

// Appends what the descriptor holds; false at its end (or error).
bool ReadInto(int descriptor, std::string& out)
{
    char chunk[4096];
    const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
    if (count > 0) {
        out.append(chunk, static_cast<size_t>(count));
        return true;
    }
    return count < 0 && errno == EINTR;
}

void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string{what} + ": " + std::strerror(errno));
}

// Keeps the child's exit status once it has ended, without waiting for it;
// whether it still runs.
bool StillRunning(pid_t pid, std::optional<int>& status)
{
    int waitStatus = 0;
    if (!status && ::waitpid(pid, &waitStatus, WNOHANG) == pid)
        status = ShellStatus(waitStatus);
    return !status;
}

// Kills and reaps a child whose end the test has not seen.
void KillUnlessEnded(pid_t pid, const std::optional<int>& status)
{
    if (!status && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

} // namespace

pid_t StartProgram(const std::vector<std::string>& arguments, const ChildStart& start)
{
    std::vector<std::string> texts = arguments;
    auto vector = ArgumentVector(texts);
    const pid_t pid = ::fork();
    Check(pid >= 0, "fork");
    if (pid != 0) {
        if (start.ownProcessGroup)
            ::setpgid(pid, pid);
        return pid;
    }
    if (start.controllingTerminal >= 0) {
        ::setsid();
        ::ioctl(start.controllingTerminal, TIOCSCTTY, 0);
    } else if (start.ownProcessGroup) {
        ::setpgid(0, 0);
    }
    // The test's descriptors are close-on-exec: each is put under its
    // standard number (dup2 clears the flag), and the rest vanish at exec.
    const int wanted[] = {start.input, start.output, start.errors};
    for (int standard = 0; standard < 3; ++standard) {
        if (wanted[standard] == ChildStart::Closed) {
            ::close(standard);
            continue;
        }
        const int source = wanted[standard] == ChildStart::DevNull
                               ? ::open("/dev/null", standard == STDIN_FILENO ? O_RDONLY : O_WRONLY)
                               : wanted[standard];
        if (source == standard)
            ::fcntl(standard, F_SETFD, 0);
        else
            ::dup2(source, standard);
    }
    for (const int descriptor : start.inherited)
        ::fcntl(descriptor, F_SETFD, 0);
    for (const auto& entry : start.environment) {
        if (entry.find('=') == std::string::npos)
            ::unsetenv(entry.c_str());
        else
            ::putenv(::strdup(entry.c_str()));
    }
    ::execvp(vector[0], vector.data());
    ::_exit(127);
}

pid_t StartColourPager(const std::vector<std::string>& arguments, const ChildStart& start)
{
    std::vector<std::string> texts = start.under;
    texts.push_back(COLOURPAGER_BINARY);
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    return StartProgram(texts, start);
}

bool WaitingForOutputRoom(pid_t pid)
{
    // "number fds nfds timeout ..." of the call it is blocked in: a wait
    // with no time limit. Every other wait of a session showing a page or a
    // prompt has one (the pace's, the time limits'), so this one waits for
    // room; no look into the process's memory is needed to tell.
    std::ifstream record("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fds, count, timeout;
    return record >> number >> fds >> count >> timeout && number == SYS_ppoll && timeout == "0x0";
}

bool BlockedInWait(pid_t pid)
{
    std::ifstream record("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return record >> number && number == SYS_ppoll;
}

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = Clock::now() + Deadline;
    while (Clock::now() < end) {
        if (condition())
            return true;
        ::poll(nullptr, 0, 10);
    }
    return condition();
}

std::optional<int> WaitForExitOf(pid_t pid)
{
    std::optional<int> status;
    WaitUntil([&] { return !StillRunning(pid, status); });
    return status;
}

int ShellStatus(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

TempFile::TempFile(const std::string& contents, const std::string& name)
{
    char pattern[] = "/tmp/colourpager-e2e-XXXXXX";
    Check(::mkdtemp(pattern) != nullptr, "mkdtemp");
    directory_ = pattern;
    path_ = directory_ + "/" + name;
    const int descriptor = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(descriptor >= 0, "open");
    Check(::write(descriptor, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size()), "write");
    ::close(descriptor);
}

TempFile::~TempFile()
{
    ::unlink(path_.c_str());
    ::rmdir(directory_.c_str());
}

PtyChild::PtyChild(const std::vector<std::string>& arguments, Feed feed, const PtySetup& setup)
    : feed_(feed),
      answers_(setup.answers),
      screen_(setup.screenRows > 0 ? setup.screenRows : setup.rows,
              setup.screenColumns > 0 ? setup.screenColumns : setup.columns)
{
    winsize size{};
    size.ws_row = static_cast<unsigned short>(setup.rows);
    size.ws_col = static_cast<unsigned short>(setup.columns);
    // No mode given: the kernel's usual cooked mode (echo, line editing, signal keys).
    Check(::openpty(&master_, &slave_, nullptr, nullptr, &size) == 0, "openpty");
    ::tcgetattr(slave_, &modeBefore_);
    int errorPipe[2];
    Check(::pipe2(errorPipe, O_CLOEXEC) == 0, "pipe2");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    const ChildStart start = ChildStart()
                                 .Input(slave_)
                                 .Output(slave_)
                                 .Errors(errorPipe[1])
                                 .Environment(setup.environment)
                                 .ControllingTerminal(slave_);
    // Another program's arguments start with its own name.
    pid_ = setup.program.empty() ? StartColourPager(arguments, start) : StartProgram(arguments, start);
    ::close(errorPipe[1]);
    errors_fd_ = errorPipe[0];
}

PtyChild::~PtyChild()
{
    KillUnlessEnded(pid_, status_);
    for (const int descriptor : {master_, slave_, errors_fd_})
        if (descriptor >= 0)
            ::close(descriptor);
}

void PtyChild::ReadAvailable(std::chrono::milliseconds timeout)
{
    pollfd ready[2] = {{master_, POLLIN, 0}, {errors_fd_, POLLIN, 0}};
    // A time already run out (a caller counting down to a moment past) is
    // no wait, where poll would take a negative one for no end.
    if (::poll(ready, 2, static_cast<int>(std::max(timeout, 0ms).count())) <= 0)
        return;
    if (ready[0].revents != 0) {
        std::string bytes;
        if (ReadInto(master_, bytes)) {
            output_ += bytes;
            if (feed_ == Feed::Utf8)
                screen_.FeedUtf8(bytes);
            else
                screen_.FeedCp437(bytes);
            // The terminal answers what it is asked, as a real one does.
            if (const std::string replies = screen_.TakeReplies(); answers_ && !replies.empty())
                (void)!::write(master_, replies.data(), replies.size());
        }
    }
    if (ready[1].revents != 0 && !ReadInto(errors_fd_, errors_)) {
        ::close(errors_fd_);
        errors_fd_ = -1;
    }
}

bool PtyChild::WaitFor(const std::function<bool(const screen::Screen&)>& condition)
{
    const auto end = Clock::now() + Deadline;
    while (Clock::now() < end) {
        if (condition(screen_))
            return true;
        ReadAvailable(20ms);
    }
    return condition(screen_);
}

void PtyChild::Type(const std::string& keys)
{
    Check(::write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()), "write");
}

std::optional<int> PtyChild::WaitForExit()
{
    const auto end = Clock::now() + Deadline;
    while (!status_ && Clock::now() < end) {
        ReadAvailable(20ms);
        StillRunning(pid_, status_);
    }
    // What the child wrote before it ended is still in the terminal's queue.
    if (status_) {
        const size_t before = output_.size();
        ReadAvailable(0ms);
        while (output_.size() != before) {
            const size_t now = output_.size();
            ReadAvailable(0ms);
            if (output_.size() == now)
                break;
        }
    }
    return status_;
}

std::optional<int> PtyChild::WaitForExitStoppingAtTheEnd(std::chrono::milliseconds pause)
{
    // Called through syscall: glibc 2.36 declares pidfd_open without C linkage.
    const Descriptor end{static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0))};
    Check(end.Get() >= 0, "pidfd_open");
    const auto deadline = Clock::now() + Deadline;
    while (!status_ && Clock::now() < deadline) {
        ::poll(nullptr, 0, static_cast<int>(pause.count()));
        pollfd ready[3] = {{end.Get(), POLLIN, 0}, {master_, POLLIN, 0}, {errors_fd_, POLLIN, 0}};
        if (::poll(ready, 3, 20) <= 0)
            continue;
        if (ready[0].revents != 0) {
            StillRunning(pid_, status_);
            break;
        }
        ReadAvailable(0ms);
    }
    // Standard error is the sysop's, not the caller's: all of it is read.
    while (status_ && errors_fd_ >= 0) {
        if (!ReadInto(errors_fd_, errors_)) {
            ::close(errors_fd_);
            errors_fd_ = -1;
        }
    }
    return status_;
}

size_t PtyChild::TypeWithoutWaiting(std::string_view keys)
{
    pollfd room{master_, POLLOUT, 0};
    if (::poll(&room, 1, 0) <= 0)
        return 0;
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    const ssize_t count = ::write(master_, keys.data(), keys.size());
    ::fcntl(master_, F_SETFL, flags);
    return count > 0 ? static_cast<size_t>(count) : 0;
}

std::optional<int> PtyChild::WaitForExitWithoutReading()
{
    if (!status_)
        status_ = WaitForExitOf(pid_);
    return status_;
}

bool PtyChild::Running()
{
    return StillRunning(pid_, status_);
}

void PtyChild::HangUp()
{
    ::close(master_);
    master_ = -1;
}

void PtyChild::Signal(int signal)
{
    ::kill(pid_, signal);
}

void PtyChild::Resize(int rows, int columns)
{
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
}

termios PtyChild::Mode() const
{
    termios mode{};
    ::tcgetattr(slave_, &mode);
    return mode;
}

PipedChild::PipedChild(const std::vector<std::string>& arguments, ChildStart start, Piped piped)
{
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    Check((piped == Piped::ErrorsOnly || ::pipe2(out, O_CLOEXEC) == 0) && ::pipe2(err, O_CLOEXEC) == 0, "pipe2");
    if (piped == Piped::OutputAndErrors)
        start.Output(out[1]);
    start.Errors(err[1]);
    pid_ = start.otherProgram ? StartProgram(arguments, start) : StartColourPager(arguments, start);
    // The child has its own copies of the writing ends: the test sees the
    // end of each when the child's go.
    if (out[1] >= 0)
        ::close(out[1]);
    ::close(err[1]);
    outputEnd_ = Descriptor{out[0]};
    errorsEnd_ = Descriptor{err[0]};
}

PipedChild::~PipedChild()
{
    KillUnlessEnded(pid_, status_);
}

void PipedChild::ReadAvailable(std::chrono::milliseconds timeout)
{
    pollfd ready[2] = {{outputEnd_.Get(), POLLIN, 0}, {errorsEnd_.Get(), POLLIN, 0}};
    // A time already run out (a caller counting down to a moment past) is
    // no wait, where poll would take a negative one for no end.
    if (::poll(ready, 2, static_cast<int>(std::max(timeout, 0ms).count())) <= 0)
        return;
    if (ready[0].revents != 0 && !ReadInto(outputEnd_.Get(), output_))
        outputEnd_.Close();
    if (ready[1].revents != 0 && !ReadInto(errorsEnd_.Get(), errors_))
        errorsEnd_.Close();
}

std::optional<int> PipedChild::WaitForExit()
{
    const auto end = Clock::now() + Deadline;
    while (Clock::now() < end) {
        const bool running = Running();
        if (outputEnd_.Get() >= 0 || errorsEnd_.Get() >= 0)
            ReadAvailable(20ms);
        else if (running)
            ::poll(nullptr, 0, 10);
        else
            break;
    }
    return status_;
}

bool PipedChild::Running()
{
    return StillRunning(pid_, status_);
}

namespace {

// What a pipe holds before its writer must wait (Linux's default).
constexpr size_t PipeCapacity = 64 * 1024;

PipeRun RunPiped(const std::vector<std::string>& arguments, const std::string& input,
                 const std::optional<std::string>& awaitedOutput)
{
    int in[2], out[2], err[2];
    Check(::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) == 0, "pipe2");
    // The input is in the pipe before the child starts, so the child finds
    // all of it at its first look, however the two processes are scheduled.
    // The tests' inputs are small: the pipe takes them whole.
    Check(input.size() <= PipeCapacity, "input larger than a pipe holds");
    const ssize_t written = ::write(in[1], input.data(), input.size());
    Check(written == static_cast<ssize_t>(input.size()), "write");
    int inputEnd = in[1];
    if (!awaitedOutput) {
        ::close(inputEnd);
        inputEnd = -1;
    }
    const pid_t pid = StartColourPager(arguments, ChildStart().Input(in[0]).Output(out[1]).Errors(err[1]));
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);

    PipeRun run;
    int outputEnd = out[0], errorEnd = err[0];
    const auto end = Clock::now() + Deadline;
    while ((outputEnd >= 0 || errorEnd >= 0) && Clock::now() < end) {
        pollfd ready[2] = {{outputEnd, POLLIN, 0}, {errorEnd, POLLIN, 0}};
        if (::poll(ready, 2, 20) <= 0)
            continue;
        if (ready[0].revents != 0 && !ReadInto(outputEnd, run.output)) {
            ::close(outputEnd);
            outputEnd = -1;
        }
        if (ready[1].revents != 0 && !ReadInto(errorEnd, run.errors)) {
            ::close(errorEnd);
            errorEnd = -1;
        }
        if (inputEnd >= 0 && run.output.find(*awaitedOutput) != std::string::npos) {
            ::close(inputEnd);
            inputEnd = -1;
        }
    }
    const bool timedOut = outputEnd >= 0 || errorEnd >= 0;
    for (const int descriptor : {inputEnd, outputEnd, errorEnd})
        if (descriptor >= 0)
            ::close(descriptor);
    if (timedOut)
        ::kill(pid, SIGKILL);
    int waitStatus = 0;
    ::waitpid(pid, &waitStatus, 0);
    if (!timedOut)
        run.status = ShellStatus(waitStatus);
    return run;
}

} // namespace

std::string RenderedText(const std::string& output, int rows)
{
    screen::Screen screen(rows, 80);
    screen.FeedCp437(output);
    return screen.Text();
}

PipeRun RunWithPipes(const std::vector<std::string>& arguments, const std::string& input)
{
    return RunPiped(arguments, input, std::nullopt);
}

PipeRun RunClosingInputAfter(const std::vector<std::string>& arguments, const std::string& awaitedOutput)
{
    return RunPiped(arguments, "", awaitedOutput);
}

} // namespace e2e
