/*
 * Translates the module's bytes through a table of 256 entries and queues the result in one fixed
 * block until it is written out. The table deals with single bytes, while a match count kept
 * between calls spots an erase-display even when it comes in pieces. When a sender finds too
 * little room, it calls makeRoom_, which has to empty the block through Pending and Consume, or
 * Discard, before the sender goes on.
 */
#include "runner/output/OutputBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "runner/text/Cp437.h"

namespace colourpager {

namespace {

constexpr std::string_view CursorHome = "\033[H";

} // namespace

OutputTranslator::OutputTranslator(Charset charset, WireForm wireForm)
{
    // The screen form comes first and the wire form second, so the added CR and each byte of a
    // UTF-8 glyph go through the wire form too.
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
        // Checked before the copy, which would otherwise run past the entry's four bytes.
        if (bytes.size() > ExpansionSize)
            throw std::logic_error("a byte's wire form is longer than the output translator holds");
        std::memcpy(expansion.bytes, bytes.data(), bytes.size());
        expansion.length = static_cast<uint8_t>(bytes.size());
    }
}

char* OutputTranslator::FollowErase(uint8_t byte, char* out)
{
    // The table has rows for 0 to 3 only, so a whole match, 4, must go back to 0 before the next
    // byte is looked up.
    eraseMatched_ = EraseSteps[eraseMatched_][byte];
    return eraseMatched_ == EraseDisplay.size() ? HomeAfterErase(out) : out;
}

char* OutputTranslator::HomeAfterErase(char* out)
{
    std::memcpy(out, CursorHome.data(), CursorHome.size());
    eraseMatched_ = 0;
    return out + CursorHome.size();
}

void OutputTranslator::Translate(std::string_view moduleBytes, std::string& out)
{
    constexpr size_t PieceSize = 64;
    char translated[PieceSize * MostBytesPerByte];
    while (!moduleBytes.empty()) {
        const std::string_view piece = moduleBytes.substr(0, PieceSize);
        const char* end = Translate(piece, translated);
        out.append(translated, static_cast<size_t>(end - translated));
        moduleBytes.remove_prefix(piece.size());
    }
}

OutputBuffer::OutputBuffer(Charset charset, WireForm wireForm, MakeRoom makeRoom)
    : wireForm_(wireForm),
      charset_(charset),
      translator_(charset, wireForm),
      makeRoom_(std::move(makeRoom)),
      storage_(new char[Capacity]),
      start_(storage_.get()),
      end_(storage_.get()),
      roomEnd_(storage_.get() + Capacity),
      moduleRoomEnd_(roomEnd_),
      byteRoomEnd_(roomEnd_ - (PerByte - 1))
{
}

// A session that ends while room is made for a byte still takes the byte:
// it was sent before the end.
void OutputBuffer::SendByteMakingRoom(uint8_t byte)
{
    if (moduleEnded_)
        return;
    makeRoom_();
    end_ = translator_.Translate(byte, end_);
}

void OutputBuffer::FollowErase(uint8_t byte)
{
    end_ = translator_.FollowErase(byte, end_);
}

void OutputBuffer::SendInParts(std::string_view moduleBytes)
{
    if (moduleEnded_)
        return;
    while (!moduleBytes.empty()) {
        // Rounded down for the longest translation: with 10 bytes of room, 2 module bytes are
        // taken, as each may need 4.
        size_t fits = static_cast<size_t>(roomEnd_ - end_) / OutputTranslator::MostBytesPerByte;
        if (fits == 0) {
            makeRoom_();
            fits = std::max<size_t>(1, static_cast<size_t>(roomEnd_ - end_) / OutputTranslator::MostBytesPerByte);
        }
        const std::string_view part = moduleBytes.substr(0, fits);
        end_ = translator_.Translate(part, end_);
        moduleBytes.remove_prefix(part.size());
    }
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
        // Counted so that ModuleOutputMark can leave these bytes out.
        rawPlaced_ += piece;
        terminalBytes.remove_prefix(piece);
    }
}

[[gnu::hot]] void OutputBuffer::Consume(size_t written)
{
    start_ += written;
    // Room comes back only when nothing is pending: with 300 of 1000 bytes written, start_ moves
    // on but end_ stays where it is.
    if (start_ == end_)
        Discard();
}

[[gnu::hot]] void OutputBuffer::Discard()
{
    // Added before the reset, so that the output mark does not step back: with 300 bytes placed,
    // its sum goes from 0 + 300 to 300 + 0.
    placedBefore_ += static_cast<uint64_t>(end_ - storage_.get());
    start_ = end_ = storage_.get();
}

} // namespace colourpager
