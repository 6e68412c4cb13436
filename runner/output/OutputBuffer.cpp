#include "runner/output/OutputBuffer.h"

#include <cstring>
#include <stdexcept>

#include "runner/text/Cp437.h"

namespace colourpager {

namespace {

constexpr std::string_view EraseDisplay = "\033[2J";
constexpr std::string_view CursorHome = "\033[H";

} // namespace

OutputTranslator::OutputTranslator(Charset charset, WireForm wireForm)
{
    for (size_t byte = 0; byte < expansions_.size(); ++byte) {
        Expansion& expansion = expansions_[byte];
        std::string shown;
        if (byte == '\n')
            shown = "\r\n";
        else if (charset == Charset::Utf8)
            AppendUtf8(shown, Cp437ToUnicode(static_cast<uint8_t>(byte)));
        else
            shown = std::string(1, static_cast<char>(byte));
        std::string bytes;
        for (const char shownByte : shown) {
            const std::string_view wire = wireForm ? wireForm(static_cast<uint8_t>(shownByte)) : std::string_view{};
            bytes += wire.empty() ? std::string_view(&shownByte, 1) : wire;
        }
        if (bytes.size() > ExpansionSize)
            throw std::logic_error("a byte's wire form is longer than the output translator holds");
        std::memcpy(expansion.bytes, bytes.data(), bytes.size());
        expansion.length = static_cast<uint8_t>(bytes.size());
    }
}

char* OutputTranslator::FollowErase(uint8_t byte, char* out)
{
    // "\e[2J" has no proper prefix that is also its suffix, so a mismatch
    // restarts the match at this byte.
    if (byte == static_cast<uint8_t>(EraseDisplay[eraseMatched_]))
        ++eraseMatched_;
    else
        eraseMatched_ = byte == '\033' ? 1 : 0;
    if (eraseMatched_ == EraseDisplay.size()) {
        std::memcpy(out, CursorHome.data(), CursorHome.size());
        out += CursorHome.size();
        eraseMatched_ = 0;
    }
    return out;
}

void OutputTranslator::Translate(std::string_view moduleBytes, std::string& out)
{
    char piece[MostBytesPerByte];
    for (const char byte : moduleBytes) {
        const char* end = Translate(static_cast<uint8_t>(byte), piece);
        out.append(piece, static_cast<size_t>(end - piece));
    }
}

OutputBuffer::OutputBuffer(Charset charset, WireForm wireForm, MakeRoom makeRoom)
    : wireForm_(wireForm),
      translator_(charset, wireForm),
      makeRoom_(std::move(makeRoom)),
      storage_(new char[Capacity]),
      start_(storage_.get()),
      end_(storage_.get())
{
}

void OutputBuffer::Send(std::string_view moduleBytes)
{
    for (const char byte : moduleBytes)
        SendByte(static_cast<uint8_t>(byte));
}

void OutputBuffer::SendRaw(std::string_view terminalBytes)
{
    while (!terminalBytes.empty()) {
        size_t room = static_cast<size_t>(storage_.get() + Capacity - end_);
        if (room == 0) {
            makeRoom_();
            room = static_cast<size_t>(storage_.get() + Capacity - end_);
        }
        const size_t piece = std::min(room, terminalBytes.size());
        std::memcpy(end_, terminalBytes.data(), piece);
        end_ += piece;
        terminalBytes.remove_prefix(piece);
    }
}

void OutputBuffer::Consume(size_t written)
{
    start_ += written;
    if (start_ == end_)
        start_ = end_ = storage_.get();
}

void OutputBuffer::Discard()
{
    start_ = end_ = storage_.get();
}

} // namespace colourpager
