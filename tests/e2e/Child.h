// colourpager run as a child process for the end-to-end tests: under a
// pseudo-terminal of 80 by 25 (keys typed on the master, the screen read
// through the screen helper), or between pipes (every byte captured).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

#include "tests/e2e/Loopback.h"
#include "tests/support/Screen.h"

namespace e2e {

using namespace std::chrono_literals;

// Every wait of these tests ends at the condition it waits for, or fails
// after this long: generous, so a slow machine is only slower.
inline constexpr std::chrono::seconds Deadline{10};

// The exit status as a shell reports it: the code, or 128 + the signal.
int ShellStatus(int waitStatus);

// A file in a fresh temporary directory, removed with it.
class TempFile {
public:
    explicit TempFile(const std::string& contents, const std::string& name = "text.txt");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string directory_;
    std::string path_;
};

enum class Feed { Cp437, Utf8 };

struct PtySetup {
    int rows = 25;                        // of the window
    int screenRows = 0;                   // of the screen helper; 0: as the window
    int columns = 80;                     // of the window and the screen helper
    int screenColumns = 0;                // of the screen helper; 0: as the window
    bool answers = true;                  // the terminal answers what it is asked, as libvterm does
    std::vector<std::string> environment; // entries "NAME=value" added for the child
    std::string program;                  // run instead of colourpager (arguments then
                                          // start with its own name); empty: colourpager
};

// How a child process starts: what its standard descriptors are, which of
// the test's descriptors it keeps, its environment, its session.
// Said a piece at a time: ChildStart().Input(in).Output(out).Errors(err).
struct ChildStart {
    // For each standard descriptor: a descriptor of the test's, put under
    // that number in the child, or one of these.
    static constexpr int DevNull = -1; // /dev/null
    static constexpr int Closed = -2;  // left closed
    int input = DevNull;
    int output = DevNull;
    int errors = DevNull;
    std::vector<int> inherited;           // kept open under their own numbers (they are close-on-exec here)
    std::vector<std::string> environment; // "NAME=value" set, "NAME" alone removed
    bool ownProcessGroup = false;         // a process group of its own, so a signal to it reaches its children
    int controllingTerminal = -1;         // a terminal made its controlling one, in a session of its own
    bool otherProgram = false;            // the arguments start with a program to run instead of
                                          // colourpager (PipedChild), as StartProgram takes them
    std::vector<std::string> under;       // colourpager started by this command instead (unshare ...), which
                                          // ends by running the path and arguments that follow it

    ChildStart& Input(int descriptor) { return input = descriptor, *this; }
    ChildStart& Output(int descriptor) { return output = descriptor, *this; }
    ChildStart& Errors(int descriptor) { return errors = descriptor, *this; }
    ChildStart& Inherit(int descriptor) { return inherited.push_back(descriptor), *this; }
    ChildStart& Environment(std::vector<std::string> entries) { return environment = std::move(entries), *this; }
    ChildStart& OwnProcessGroup() { return ownProcessGroup = true, *this; }
    ChildStart& ControllingTerminal(int terminal) { return controllingTerminal = terminal, *this; }
    ChildStart& OtherProgram() { return otherProgram = true, *this; }
    ChildStart& Under(std::vector<std::string> command) { return under = std::move(command), *this; }
};

// Starts colourpager with the arguments; the child's process id.
pid_t StartColourPager(const std::vector<std::string>& arguments, const ChildStart& start = ChildStart());

// Starts another program: arguments[0] is its name, looked up on PATH.
pid_t StartProgram(const std::vector<std::string>& arguments, const ChildStart& start = ChildStart());

// Whether the process is waiting for room on its output: blocked in a wait
// with no time limit while it shows a page or a prompt (read from the
// kernel's record of the system call it is blocked in).
bool WaitingForOutputRoom(pid_t pid);

// Whether the process is blocked at the wait point, with or without a time
// limit (read as WaitingForOutputRoom reads it).
bool BlockedInWait(pid_t pid);

// Waits, without reading anything of the child's, until the condition holds;
// false when the deadline passed first.
bool WaitUntil(const std::function<bool()>& condition);

// The exit status (ShellStatus) of the process, without reading its output;
// nothing when the deadline passed first.
std::optional<int> WaitForExitOf(pid_t pid);

class PtyChild {
public:
    // Runs colourpager with the arguments on a new pseudo-terminal in the
    // usual cooked mode.
    PtyChild(const std::vector<std::string>& arguments, Feed feed, const PtySetup& setup = {});
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    // Reads the child's output into the screen until the condition holds;
    // false when the deadline passed first.
    bool WaitFor(const std::function<bool(const screen::Screen&)>& condition);

    // Types the keys on the master.
    void Type(const std::string& keys);

    // The exit status (ShellStatus), reading output all the while; nothing
    // when the deadline passed first.
    std::optional<int> WaitForExit();

    // The exit status, reading the output as a BBS's bridge does that stops
    // the moment it sees the child end: each turn it first pauses (it copies
    // in rounds), then waits for output or the end, and once the child has
    // ended it reads nothing more, whatever the terminal still holds. Nothing
    // when the deadline passed first.
    std::optional<int> WaitForExitStoppingAtTheEnd(std::chrono::milliseconds pause);

    // Writes as many of the keys as the terminal takes now; how many it took.
    size_t TypeWithoutWaiting(std::string_view keys);

    // Reads what the child has written, waiting at most the timeout for it.
    void Pump(std::chrono::milliseconds timeout) { ReadAvailable(timeout); }

    // Ends the line from the caller's side: the master is closed.
    void HangUp();

    pid_t Pid() const { return pid_; }

    // Whether the child has not ended yet; once it has, its status is kept.
    bool Running();

    // The exit status without reading the child's output (a child whose
    // terminal is not read must end all the same); nothing after the deadline.
    std::optional<int> WaitForExitWithoutReading();

    void Signal(int signal);
    void Resize(int rows, int columns);

    // The mode of the terminal as the child sees it, now and as it was
    // before the child started.
    termios Mode() const;
    const termios& ModeBefore() const { return modeBefore_; }

    const screen::Screen& Screen() const { return screen_; }
    const std::string& Output() const { return output_; }
    const std::string& Errors() const { return errors_; }

private:
    // Takes what the child has written, waiting at most the timeout.
    void ReadAvailable(std::chrono::milliseconds timeout);

    Feed feed_;
    bool answers_;
    screen::Screen screen_;
    int master_ = -1;
    int slave_ = -1; // kept open, so the mode can be read before and after
    int errors_fd_ = -1;
    termios modeBefore_{};
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string output_;
    std::string errors_;
};

// Which of the child's standard output and error PipedChild reads through
// pipes of its own.
enum class Piped {
    OutputAndErrors,
    ErrorsOnly, // standard output goes where the ChildStart says: the caller's socket, /dev/null
};

// colourpager as a child whose standard output and error the test reads
// through pipes; its input and the descriptors it keeps (a door's caller's
// socket) are the ChildStart's. A child still running is killed with the
// object.
class PipedChild {
public:
    PipedChild(const std::vector<std::string>& arguments, ChildStart start, Piped piped = Piped::OutputAndErrors);
    ~PipedChild();
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    // The exit status (ShellStatus), reading output and errors until both
    // end; nothing when the deadline passed first.
    std::optional<int> WaitForExit();

    // Whether the child has not ended yet; once it has, its status is kept.
    bool Running();

    pid_t Pid() const { return pid_; }

    // What the child wrote on standard output and error: all of it once
    // WaitForExit has given a status.
    const std::string& Output() const { return output_; }
    const std::string& Errors() const { return errors_; }

private:
    // Takes what the child has written, waiting at most the timeout.
    void ReadAvailable(std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    std::optional<int> status_;
    Descriptor outputEnd_; // closed at the end of the output, or when not piped
    Descriptor errorsEnd_;
    std::string output_;
    std::string errors_;
};

struct PipeRun {
    std::string output;
    std::string errors;
    int status = -1; // ShellStatus, -1 when the deadline passed
};

// Runs colourpager with standard input, output and error on pipes. The input
// is written at once and the pipe closed after it.
PipeRun RunWithPipes(const std::vector<std::string>& arguments, const std::string& input = "");

// Like RunWithPipes, but standard input stays open until the output holds
// the text; then it is closed.
PipeRun RunClosingInputAfter(const std::vector<std::string>& arguments, const std::string& awaitedOutput);

// What a caller would see of captured cp437 output on a screen of the rows
// colourpager assumes when standard output is not a terminal.
std::string RenderedText(const std::string& output, int rows = 24);

} // namespace e2e
