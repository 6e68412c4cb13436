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
        out = Expand(byte, out);
        return MayFollowErase(byte) ? FollowErase(byte, out) : out;
    }

    // Translate in two steps, for a caller that wants the second out of the
    // common path: the byte's own expansion; whether the byte may take an
    // erase-display on, or complete it; and then following it, which writes
    // the cursor-home after a whole one.
    char* Expand(uint8_t byte, char* out) const
    {
        const Expansion& expansion = expansions_[byte];
        std::memcpy(out, expansion.bytes, sizeof expansion.bytes);
        return out + expansion.length;
    }
    bool MayFollowErase(uint8_t byte) const { return eraseMatched_ != 0 || byte == '\033'; }
    char* FollowErase(uint8_t byte, char* out);

    // Translates the module's bytes to out, which has room for
    // MostBytesPerByte of each; the end of what was written.
    char* Translate(std::string_view moduleBytes, char* out)
    {
        if (moduleBytes.size() < KnownPieceLeast || moduleBytes.size() > KnownPieceMost)
            return TranslateByTable(moduleBytes, out);
        const uint64_t bytes = PieceBytes(moduleBytes);
        // The top bits of the product are the slot, a number below the table's
        // size on a 32-bit system too.
        KnownPiece& known =
            knownPieces_[static_cast<size_t>((bytes * 0x9e3779b97f4a7c15ULL) >> (64 - KnownPieceSlotBits))];
        if (known.bytes == bytes && known.length == moduleBytes.size() && known.matchedBefore == eraseMatched_) {
            CopyShort(out, known.translated, known.translatedLength);
            eraseMatched_ = known.matchedAfter;
            return out + known.translatedLength;
        }
        known.matchedBefore = eraseMatched_;
        char* const end = TranslateByTable(moduleBytes, out);
        known.bytes = bytes;
        known.length = static_cast<uint8_t>(moduleBytes.size());
        known.matchedAfter = eraseMatched_;
        known.translatedLength = static_cast<uint8_t>(end - out);
        std::memcpy(known.translated, out, known.translatedLength);
        return end;
    }

    // Appends the translation of the module's bytes to out.
    void Translate(std::string_view moduleBytes, std::string& out);

private:
    // Eight bytes, so that a byte's expansion is found by a shift.
    struct alignas(8) Expansion {
        char bytes[ExpansionSize];
        uint8_t length;
    };

    static constexpr std::string_view EraseDisplay = "\033[2J";

    // How much of "\e[2J" the latest bytes are, after each byte, for each
    // length they were before it: a table, so that a byte costs one lookup
    // whether or not it takes the match on. "\e[2J" has no proper prefix that
    // is also its suffix, so a mismatch restarts the match at this byte.
    static constexpr auto EraseSteps = [] {
        std::array<std::array<uint8_t, 256>, EraseDisplay.size()> steps{};
        for (size_t matched = 0; matched < EraseDisplay.size(); ++matched)
            for (size_t byte = 0; byte < 256; ++byte)
                steps[matched][byte] = byte == static_cast<uint8_t>(EraseDisplay[matched])
                                           ? static_cast<uint8_t>(matched + 1)
                                       : byte == '\033' ? 1
                                                        : 0;
        return steps;
    }();

    // The cursor-home after a whole erase-display; the match starts again.
    char* HomeAfterErase(char* out);

    // Translate byte by byte, through the expansions and the erase steps.
    char* TranslateByTable(std::string_view moduleBytes, char* out)
    {
        // The match is kept in a local: every byte written could be the
        // member's for all the compiler knows.
        uint8_t matched = eraseMatched_;
        for (const char c : moduleBytes) {
            const auto byte = static_cast<uint8_t>(c);
            const Expansion& expansion = expansions_[byte];
            std::memcpy(out, expansion.bytes, sizeof expansion.bytes);
            out += expansion.length;
            matched = EraseSteps[matched][byte];
            if (matched == EraseDisplay.size()) [[unlikely]] {
                out = HomeAfterErase(out);
                matched = 0;
            }
        }
        eraseMatched_ = matched;
        return out;
    }

    // The short pieces the module sends again and again (its colour texts)
    // are translated once and kept by their content: a piece of 4 to 8
    // bytes is its first four and its last four, which cover all of them.
    // With 64 places the module's sixteen colour texts each have one of
    // their own (in 16 they shared 6, and pushed each other out in any text
    // of many colours).
    static constexpr size_t KnownPieceLeast = 4;
    static constexpr size_t KnownPieceMost = 8;
    static constexpr int KnownPieceSlotBits = 6;

    struct KnownPiece {
        uint64_t bytes = 0; // as PieceBytes reads them
        uint8_t length = 0; // 0: no piece kept here
        uint8_t matchedBefore = 0;
        uint8_t matchedAfter = 0;
        uint8_t translatedLength = 0;
        char translated[KnownPieceMost * MostBytesPerByte];
    };

    // Called only for a piece of KnownPieceLeast bytes or more. Inlined into
    // the module's prints of its fixed texts, some shorter than that, GCC
    // follows paths the length check rules out and warns of reads past those
    // texts; the builtin copies keep the warning's place here, where it is
    // turned off.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#if !defined(__clang__) // clang neither knows this warning nor gives it
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
    static uint64_t PieceBytes(std::string_view piece)
    {
        uint32_t first;
        uint32_t last;
        __builtin_memcpy(&first, piece.data(), sizeof first);
        __builtin_memcpy(&last, piece.data() + piece.size() - sizeof last, sizeof last);
        return first | static_cast<uint64_t>(last) << 32;
    }
#pragma GCC diagnostic pop

    // Copies up to 32 bytes with two fixed-size copies that overlap as far
    // as the length asks, so that no byte past it is written.
    static void CopyShort(char* out, const char* bytes, size_t length)
    {
        if (length >= 16) {
            std::memcpy(out, bytes, 16);
            std::memcpy(out + length - 16, bytes + length - 16, 16);
        } else if (length >= 8) {
            std::memcpy(out, bytes, 8);
            std::memcpy(out + length - 8, bytes + length - 8, 8);
        } else if (length >= 4) {
            std::memcpy(out, bytes, 4);
            std::memcpy(out + length - 4, bytes + length - 4, 4);
        } else {
            for (size_t i = 0; i < length; ++i)
                out[i] = bytes[i];
        }
    }

    std::array<Expansion, 256> expansions_{};
    uint8_t eraseMatched_ = 0;
    std::array<KnownPiece, size_t{1} << KnownPieceSlotBits> knownPieces_{};
};

class OutputBuffer {
public:
    // Called when the buffer has no room left: it must write out what is
    // pending (or end the session).
    using MakeRoom = std::function<void()>;

    OutputBuffer(Charset charset, WireForm wireForm, MakeRoom makeRoom);

    // The module's bytes, under the output rules: the room for a piece is
    // checked once, for the longest translation of each of its bytes.
    // Once the module's output has ended the room is nothing, so that
    // the one check of the common path sends them the rare way, which drops
    // them; the room's end then lies before the bytes' end, so the two are
    // compared as numbers.
    void Send(std::string_view moduleBytes)
    {
        if (reinterpret_cast<uintptr_t>(end_) + moduleBytes.size() * PerByte <=
            reinterpret_cast<uintptr_t>(moduleRoomEnd_))
            end_ = translator_.Translate(moduleBytes, end_);
        else
            SendInParts(moduleBytes);
    }

    // The rare paths are calls at the end, so that the common one needs no
    // stack frame.
    void SendByte(uint8_t byte)
    {
        if (end_ >= byteRoomEnd_) [[unlikely]]
            return SendByteMakingRoom(byte);
        end_ = translator_.Expand(byte, end_);
        if (translator_.MayFollowErase(byte)) [[unlikely]]
            FollowErase(byte);
    }

    // The module's bytes go nowhere from now on (its session has ended);
    // the host's own still go out.
    void EndModuleBytes()
    {
        moduleEnded_ = true;
        moduleRoomEnd_ = storage_.get();
        byteRoomEnd_ = storage_.get();
    }

    // A byte of the host's own display, under the same output rules as the
    // module's, which goes out whether or not the module's have ended.
    void SendHostByte(uint8_t byte)
    {
        if (static_cast<size_t>(roomEnd_ - end_) < PerByte) [[unlikely]]
            makeRoom_();
        end_ = translator_.Translate(byte, end_);
    }

    // Bytes of the host's own, sent as they are.
    void SendRaw(std::string_view terminalBytes);

    // What the module's bytes become from now on: the charset is decided
    // once the caller's terminal has answered, before the first page.
    void UseCharset(Charset charset)
    {
        charset_ = charset;
        translator_ = OutputTranslator(charset, wireForm_);
    }
    Charset CharsetInUse() const { return charset_; }

    // What is waiting to be written, and the acknowledgement that some of it was.
    std::string_view Pending() const { return {start_, static_cast<size_t>(end_ - start_)}; }
    void Consume(size_t written);

    // Drops what is waiting: the session is ending and the rest is not to go out.
    void Discard();

    // How far the output of the module's bytes (and the host's display's)
    // has come: it grows with each byte sent, by what the byte became, and
    // tells whether anything was sent between two moments. It is worked out
    // from where the buffer stands, so that a byte sent costs no count.
    uint64_t ModuleOutputMark() const
    {
        return placedBefore_ + static_cast<uint64_t>(end_ - storage_.get()) - rawPlaced_;
    }

private:
    // Room for this much before it must be written out.
    static constexpr size_t Capacity = 64 * 1024;
    static constexpr size_t PerByte = OutputTranslator::MostBytesPerByte;

    // Send for a piece that does not fit as the buffer stands: as much as
    // fits at a time, room made between.
    void SendInParts(std::string_view moduleBytes);

    void SendByteMakingRoom(uint8_t byte);
    void FollowErase(uint8_t byte);

    WireForm wireForm_;
    Charset charset_; // what the translator makes of the module's bytes
    OutputTranslator translator_;
    MakeRoom makeRoom_;
    std::unique_ptr<char[]> storage_;
    char* start_;         // the first byte not yet written
    char* end_;           // just after the last byte
    char* const roomEnd_; // just after the storage
    // Where the module's bytes stop fitting: a piece's room ends at
    // moduleRoomEnd_, and a byte starting at byteRoomEnd_ or after has no
    // room for its translation. Both are the storage's start once the
    // module's bytes have ended.
    char* moduleRoomEnd_;
    char* byteRoomEnd_;
    bool moduleEnded_ = false;
    uint64_t placedBefore_ = 0; // bytes placed before the buffer last came back to its start
    uint64_t rawPlaced_ = 0;    // bytes SendRaw placed, ever
};

} // namespace colourpager
