/*
 * Takes a text that arrives on standard input and then gives that descriptor to the keys.
 * NamesStandardInput tells whether FILE means standard input, ReadStandardInputText copies the
 * input to its end into a memory file, and TakeKeysFromTheTerminal puts /dev/tty in its place. The
 * copy must come first: after the switch, input still unread can no longer be reached through that
 * descriptor.
 */
#include "runner/text/StandardInputText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/wait/WaitPoint.h"

namespace colourpager {

namespace {

// A file in memory never blocks a write.
bool WriteAll(int descriptor, const char* bytes, size_t count)
{
    // A write may take only part of the bytes: of 65536, if 40000 go out, the next round offers
    // the other 25536.
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written <= 0)
            return false;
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
    // Device and inode together identify the pipe whatever path leads to it. Input redirected from
    // a regular file fails S_ISFIFO, so only "-" names it.
    return ::stat(file.c_str(), &named) == 0 && ::fstat(STDIN_FILENO, &input) == 0 && S_ISFIFO(input.st_mode) &&
           named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

Result<std::unique_ptr<TextFile>> ReadStandardInputText()
{
    // Kept in memory, not in a file of ours: nothing is left behind.
    const int kept = ::memfd_create("colourpager-text", MFD_CLOEXEC);
    if (kept < 0)
        return Problem{std::string{"keeping standard input's text: "} + std::strerror(errno)};
    // From here text owns the descriptor, so each early return below closes it.
    auto text = std::make_unique<TextFile>(kept);
    const bool mayWait = ReadsMayWait(STDIN_FILENO);
    char chunk[64 * 1024];
    for (;;) {
        if (mayWait) {
            const Wake wake = WaitOutsideSession(STDIN_FILENO, -1, std::nullopt);
            if (wake == Wake::Signal)
                return Problem{"stopped"};
            if (wake == Wake::Failed)
                return Problem{std::string{"standard input: "} + std::strerror(errno)};
        }
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count == 0)
            break;
        // A non-blocking input read before its data came: the wait point again.
        if (count < 0 && errno == EAGAIN)
            continue;
        if (count < 0)
            return Problem{std::string{"standard input: "} + std::strerror(errno)};
        if (!WriteAll(kept, chunk, static_cast<size_t>(count)))
            return Problem{std::string{"keeping standard input's text: "} + std::strerror(errno)};
    }
    // The writes left the shared offset at the end, where the first read of text would find
    // nothing.
    if (::lseek(kept, 0, SEEK_SET) != 0)
        return Problem{std::string{"keeping standard input's text: "} + std::strerror(errno)};
    return text;
}

std::optional<std::string> TakeKeysFromTheTerminal()
{
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return std::string{"no terminal to take the keys from: /dev/tty: "} + std::strerror(errno);
    const bool moved = ::dup2(terminal, STDIN_FILENO) == STDIN_FILENO;
    // Saved before the close, which may overwrite errno.
    const int error = errno;
    ::close(terminal);
    if (!moved)
        return std::string{"taking the keys from the terminal: "} + std::strerror(error);
    return std::nullopt;
}

} // namespace colourpager
