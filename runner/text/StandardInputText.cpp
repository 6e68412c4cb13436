/*
 * Copies standard input into an in-memory file that is handed on as a TextFile, and puts the
 * terminal on descriptor 0 for the keys. The two halves meet only at that descriptor:
 * ReadStandardInputText must have finished before TakeStandardInput runs, since dup2 replaces the
 * input there and unread text could no longer be reached through it. Failures come back as a
 * Problem, with the system's reason where a call failed.
 */
#include "runner/text/StandardInputText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/wait/WaitPlace.h"

namespace colourpager {

namespace {

// A file in memory never blocks a write.
bool WriteAll(int descriptor, const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written <= 0)
            return false;
        // A write may take only part: if 40000 of 65536 bytes go, the next round starts at byte
        // 40000 with 25536 left.
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

bool NamesStandardInput(const std::string& file)
{
    if (file == "-")
        return true;
    struct stat named {};
    struct stat input {};
    // Device and inode together identify the pipe, whatever path led to it. Standard input
    // redirected from a regular file doesn't match here; only "-" names it then.
    return ::stat(file.c_str(), &named) == 0 && ::fstat(STDIN_FILENO, &input) == 0 && S_ISFIFO(input.st_mode) &&
           named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

Result<std::unique_ptr<TextFile>> ReadStandardInputText(uint32_t limitMegabytes)
{
    // Kept in memory, not in a file of ours: nothing is left behind.
    const int kept = ::memfd_create("colourpager-text", MFD_CLOEXEC);
    if (kept < 0)
        return Problem{std::string{"keeping standard input's text: "} + std::strerror(errno)};
    // The TextFile owns the descriptor from here, so every early return below closes it.
    auto text = std::make_unique<TextFile>(kept);
    const size_t limit = size_t{limitMegabytes} * 1024 * 1024;
    // One byte past the limit tells input that is too long from input that just fits.
    size_t left = limit + 1;
    const bool mayWait = ReadsMayWait(STDIN_FILENO);
    char chunk[64 * 1024];
    while (left > 0) {
        if (mayWait) {
            const Wake wake = WaitOutsideSession(STDIN_FILENO, -1, std::nullopt);
            if (wake == Wake::Signal)
                return Problem{"stopped"};
            if (wake == Wake::Failed)
                return Problem{std::string{"standard input: "} + std::strerror(errno)};
        }
        // With a limit of 1 MB, left starts at 1048577: sixteen full chunks bring it to 1, and one
        // more byte makes it 0, which means too long.
        const ssize_t count = ::read(STDIN_FILENO, chunk, std::min(sizeof chunk, left));
        if (count == 0)
            break;
        // A non-blocking input read before its data came: the wait point again.
        if (count < 0 && errno == EAGAIN)
            continue;
        if (count < 0)
            return Problem{std::string{"standard input: "} + std::strerror(errno)};
        if (!WriteAll(kept, chunk, static_cast<size_t>(count)))
            return Problem{std::string{"keeping standard input's text: "} + std::strerror(errno)};
        left -= static_cast<size_t>(count);
    }
    if (left == 0)
        return Problem{"longer than " + std::to_string(limitMegabytes) +
                       " MB, the limit for standard input (--stdin-limit MB raises it)"};
    // The writes left the offset at the end, and TextFile reads from the current position: without
    // this the text would seem empty.
    if (::lseek(kept, 0, SEEK_SET) != 0)
        return Problem{std::string{"keeping standard input's text: "} + std::strerror(errno)};
    return text;
}

Result<KeysTerminal> KeysTerminal::Open()
{
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return Problem{std::string{"no terminal to take the keys from: /dev/tty: "} + std::strerror(errno)};
    return KeysTerminal{terminal};
}

KeysTerminal::~KeysTerminal()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

Result<void> KeysTerminal::TakeStandardInput()
{
    const bool moved = ::dup2(descriptor_, STDIN_FILENO) == STDIN_FILENO;
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(descriptor_);
    // Keeps the destructor from closing the number again, when it may already belong to another
    // file.
    descriptor_ = -1;
    if (!moved)
        return Problem{std::string{"taking the keys from the terminal: "} + std::strerror(error)};
    return {};
}

} // namespace colourpager
