// The way out to the caller: the module's bytes translated by the host's
// output rules into one preallocated buffer, which the session writes out
// before a wait, when it is full, and at the end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runner/connection/Connection.h"
#include "runner/output/Charset.h"

namespace colourpager {

// The host's output rules, applied to the module's byte stream as a whole (a
// sequence may come in pieces, as the pager sends a file's bytes one by one):
// a line feed goes out as CR LF, since a line feed starts the next line at
// the left; every erase-display "\e[2J" is followed by a cursor-home "\e[H",
// since the module expects the terminals of its day, which homed the cursor
// on erasing; the charset's translation; and each resulting byte in the
// connection's wire form (telnet doubles 0xFF).
class OutputTranslator {
public:
    // The most bytes one module byte can become: its expansion (a UTF-8
    // glyph of three, a doubled 0xFF, CR LF), which is always copied whole,
    // or the J that completes an erase-display and the cursor-home after it.
    static constexpr size_t ExpansionSize = 4;
    static constexpr size_t MostBytesPerByte = ExpansionSize;

    // wireForm: how the connection writes a byte (null: as itself).
    explicit OutputTranslator(Charset charset, WireForm wireForm = nullptr);

    // Translates one byte to out, which has room for MostBytesPerByte; the
    // end of what was written.
    char* Translate(uint8_t byte, char* out)
    {
        const Expansion& expansion = expansions_[byte];
        std::memcpy(out, expansion.bytes, sizeof expansion.bytes);
        out += expansion.length;
        if (eraseMatched_ != 0 || byte == '\033')
            out = FollowErase(byte, out);
        return out;
    }

    // Appends the translation of the module's bytes to out.
    void Translate(std::string_view moduleBytes, std::string& out);

private:
    struct Expansion {
        char bytes[ExpansionSize];
        uint8_t length;
    };

    // Tracks how much of "\e[2J" the latest bytes were; after the whole of
    // it, the cursor-home.
    char* FollowErase(uint8_t byte, char* out);

    std::array<Expansion, 256> expansions_{};
    size_t eraseMatched_ = 0;
};

class OutputBuffer {
public:
    // Called when the buffer has no room left: it must write out what is
    // pending (or end the session).
    using MakeRoom = std::function<void()>;

    OutputBuffer(Charset charset, WireForm wireForm, MakeRoom makeRoom);

    // The module's bytes, under the output rules.
    void Send(std::string_view moduleBytes);

    void SendByte(uint8_t byte)
    {
        if (static_cast<size_t>(storage_.get() + Capacity - end_) < OutputTranslator::MostBytesPerByte)
            makeRoom_();
        end_ = translator_.Translate(byte, end_);
        ++moduleBytesSent_;
    }

    // Bytes of the host's own, sent as they are.
    void SendRaw(std::string_view terminalBytes);

    // What the module's bytes become from now on: the charset is decided
    // once the caller's terminal has answered, before the first page.
    void UseCharset(Charset charset) { translator_ = OutputTranslator(charset, wireForm_); }

    // What is waiting to be written, and the acknowledgement that some of it was.
    std::string_view Pending() const { return {start_, static_cast<size_t>(end_ - start_)}; }
    void Consume(size_t written);

    // Drops what is waiting: the session is ending and the rest is not to go out.
    void Discard();

    // How many of the module's bytes have been sent so far: tells whether
    // the module sent anything between two moments.
    uint64_t ModuleBytesSent() const { return moduleBytesSent_; }

private:
    // Room for this much before it must be written out.
    static constexpr size_t Capacity = 64 * 1024;

    WireForm wireForm_;
    OutputTranslator translator_;
    MakeRoom makeRoom_;
    std::unique_ptr<char[]> storage_;
    char* start_; // the first byte not yet written
    char* end_;   // just after the last byte
    uint64_t moduleBytesSent_ = 0;
};

} // namespace colourpager
