#include "runner/text/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/text/Quoted.h"
#include "runner/wait/WaitPlace.h"

namespace colourpager {

namespace {

// The wait before a read that may wait when no session gives one: a stop
// signal ends it.
bool AwaitOutsideSession(int descriptor)
{
    return WaitOutsideSession(descriptor, -1, std::nullopt) == Wake::Input;
}

} // namespace

bool ReadsMayWait(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return false;
    return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISCHR(status.st_mode);
}

TextFile::TextFile(int descriptor)
    : descriptor_(descriptor),
      mayWait_(ReadsMayWait(descriptor)),
      gate_(&AwaitOutsideSession)
{
}

TextFile::~TextFile()
{
    ::close(descriptor_);
}

Result<std::unique_ptr<TextFile>> TextFile::Open(const std::string& name)
{
    const auto failed = [&name](int error) { return Problem{Quoted(name) + ": " + std::strerror(error)}; };
    // O_NONBLOCK: a named pipe's open would wait for its writer, and a
    // serial line's for its carrier, outside the wait point. The reads that
    // may wait wait there instead.
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return failed(errno);
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        return failed(EISDIR);
    }
    return std::make_unique<TextFile>(descriptor);
}

bool TextFile::ReadStored()
{
    if (storedEnded_)
        return false;
    if (storedStart_ == storedEnd_)
        storedStart_ = storedEnd_ = 0;
    for (;;) {
        // Never a read before the wait: a named pipe opened before its writer
        // came reads as ended until the writer has written.
        if (mayWait_ && !gate_(descriptor_)) {
            storedEnded_ = true;
            return false;
        }
        const ssize_t count = ::read(descriptor_, stored_.data() + storedEnd_, stored_.size() - storedEnd_);
        if (count > 0) {
            storedEnd_ += static_cast<size_t>(count);
            return true;
        }
        // Readable, and then nothing after all (another reader was quicker).
        if (count < 0 && errno == EAGAIN && mayWait_)
            continue;
        if (count < 0)
            readError_ = std::strerror(errno);
        storedEnded_ = true;
        return false;
    }
}

bool TextFile::AwaitWriter()
{
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0 || !S_ISFIFO(status.st_mode))
        return true;
    return gate_(descriptor_);
}

std::string_view TextFile::Head(size_t limit)
{
    if (limit > stored_.size())
        limit = stored_.size();
    // A pipe's writer may pause for as long as it likes: what its first
    // read gives must do, or nothing would show until the window was full.
    while (storedEnd_ - storedStart_ < limit && storedStart_ == 0 && ReadStored() && !mayWait_) {
    }
    const size_t length = std::min(limit, storedEnd_ - storedStart_);
    return {stored_.data() + storedStart_, length};
}

bool TextFile::EndsAtRefill()
{
    return !Refill();
}

unsigned char TextFile::ReadCharAfterRefill()
{
    return Refill() ? static_cast<unsigned char>(*next_++) : 0;
}

// The text-mode rules come first and the UTF-8 decoding after them: a
// decoded arrow (U+2192) is code page 437's 0x1A, which must not end the text.
bool TextFile::Refill()
{
    if (!decoder_)
        return Fold();
    decoded_.clear();
    while (decoded_.empty()) {
        const bool more = Fold();
        decoder_->Decode({next_, static_cast<size_t>(end_ - next_)}, decoded_);
        if (!more) {
            decoder_->Finish(decoded_);
            break;
        }
    }
    next_ = decoded_.data();
    end_ = decoded_.data() + decoded_.size();
    return next_ != end_;
}

// The text-mode rules, over one block of stored bytes: CR LF becomes LF (a
// CR at the end of a block waits for the next block's first byte), and a
// Ctrl-Z ends the text, a CR before it kept. The bytes between two CRs go
// out as they stand, copied whole.
bool TextFile::Fold()
{
    if (textEnded_) {
        next_ = end_ = text_.data();
        return false;
    }
    char* out = text_.data();
    char* const outEnd = out + text_.size();
    while (out == text_.data()) {
        if (storedStart_ == storedEnd_ && !ReadStored()) {
            if (pendingCr_) {
                *out++ = '\r';
                pendingCr_ = false;
            }
            textEnded_ = true;
            break;
        }
        const char* in = stored_.data() + storedStart_;
        const char* const inEnd = stored_.data() + storedEnd_;
        // Nothing stored after a Ctrl-Z is text.
        const auto* mark = static_cast<const char*>(std::memchr(in, EndOfFileMark, static_cast<size_t>(inEnd - in)));
        const char* const textEnd = mark != nullptr ? mark : inEnd;
        // One stored byte may give two of text (a held CR and itself): a
        // place is always left for a held CR.
        while (in != textEnd && outEnd - out >= 2) {
            if (pendingCr_) {
                pendingCr_ = false;
                if (*in == '\n') {
                    *out++ = *in++;
                    continue;
                }
                *out++ = '\r';
            }
            const size_t span = std::min(static_cast<size_t>(textEnd - in), static_cast<size_t>(outEnd - out) - 1);
            const auto* cr = static_cast<const char*>(std::memchr(in, '\r', span));
            const size_t run = cr != nullptr ? static_cast<size_t>(cr - in) : span;
            std::memcpy(out, in, run);
            out += run;
            in += run;
            if (cr != nullptr) {
                pendingCr_ = true;
                ++in;
            }
        }
        if (in == mark) {
            if (pendingCr_) {
                *out++ = '\r';
                pendingCr_ = false;
            }
            textEnded_ = true;
            storedEnded_ = true;
            ++in;
        }
        storedStart_ = static_cast<size_t>(in - stored_.data());
        if (textEnded_)
            break;
    }
    next_ = text_.data();
    end_ = out;
    return next_ != end_;
}

} // namespace colourpager
