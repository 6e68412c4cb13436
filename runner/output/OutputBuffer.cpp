#include "runner/output/OutputBuffer.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "runner/text/Cp437.h"

namespace colourpager {

namespace {

constexpr std::string_view EraseDisplay = "\033[2J";
constexpr std::string_view CursorHome = "\033[H";

} // namespace

OutputTranslator::OutputTranslator(Charset charset) : charset_(charset) {}

void OutputTranslator::Translate(std::string_view moduleBytes, std::string& out)
{
    for (const char byte : moduleBytes) {
        if (byte == '\n')
            out += "\r\n";
        else if (charset_ == Charset::Utf8)
            AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(byte)));
        else
            out += byte;

        // "\e[2J" has no proper prefix that is also its suffix, so a mismatch
        // restarts the match at this byte.
        if (byte == EraseDisplay[eraseMatched_])
            ++eraseMatched_;
        else
            eraseMatched_ = byte == EraseDisplay[0] ? 1 : 0;
        if (eraseMatched_ == EraseDisplay.size()) {
            out += CursorHome;
            eraseMatched_ = 0;
        }
    }
}

OutputBuffer::OutputBuffer(int descriptor, Charset charset, KeepWriting keepWriting)
    : descriptor_(descriptor), translator_(charset), keepWriting_(std::move(keepWriting))
{
}

OutputBuffer::~OutputBuffer()
{
    Flush();
}

void OutputBuffer::Send(std::string_view moduleBytes)
{
    moduleBytesSent_ += moduleBytes.size();
    translator_.Translate(moduleBytes, pending_);
    FlushIfFull();
}

void OutputBuffer::SendRaw(std::string_view terminalBytes)
{
    pending_ += terminalBytes;
    FlushIfFull();
}

void OutputBuffer::FlushIfFull()
{
    if (pending_.size() >= FlushThreshold)
        Flush();
}

void OutputBuffer::Flush()
{
    size_t written = 0;
    while (written < pending_.size() && !callerGone_ && !writeError_) {
        const ssize_t count = ::write(descriptor_, pending_.data() + written, pending_.size() - written);
        if (count >= 0) {
            written += static_cast<size_t>(count);
        } else if (errno == EINTR) {
            if (!keepWriting_())
                break;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Someone made the descriptor non-blocking: wait until it takes more.
            pollfd ready{descriptor_, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (errno == EPIPE || errno == EIO || errno == ECONNRESET) {
            // A closed pipe, a hung-up terminal line, a dropped connection.
            callerGone_ = true;
        } else {
            writeError_ = std::strerror(errno);
        }
    }
    pending_.clear();
}

} // namespace colourpager
