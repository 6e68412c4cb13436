// Fuzzes the text-mode reader and the UTF-8 decoder that follows it. The
// first input byte seeds how the bytes are cut into pieces; the rest is the
// file. The file reaches the reader as packets of a sequenced-packet socket,
// one read per packet, so a CR LF pair or a Ctrl-Z may fall on a boundary
// between two reads, as it does between two blocks of a long file.
//
// What must hold: the text is the file up to its first Ctrl-Z with each CR LF
// pair read as LF, whatever the pieces (so no pair of the file survives and
// nothing after a Ctrl-Z is read); the reader reads no further once the text
// has ended. For the decoder: decoding in one go and in pieces gives the same
// bytes and counts the same characters transliterated; for well-formed
// UTF-8 it gives one byte per character with a code page 437 form and at
// least one for each other (the byte order mark at the start dropped), and
// the detection calls it UTF-8 exactly when it holds a multi-byte character
// or starts with the mark.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "runner/text/TextFile.h"
#include "runner/text/Utf8Text.h"

namespace {

// Keeps the packets within a socket's send buffer, so writing them all
// before reading never blocks.
constexpr size_t LongestFile = 16 * 1024;
constexpr size_t MostPieces = 32;

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "textfile_fuzz: %s\n", property);
    std::abort();
}

// The pieces a text is cut into: lengths from the seed, at most MostPieces.
std::vector<std::string_view> Pieces(std::string_view text, uint8_t seed)
{
    std::minstd_rand random(seed + 1u);
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        size_t length = pieces.size() + 1 == MostPieces ? text.size() : 1 + random() % (seed % 16 + 1);
        length = std::min(length, text.size());
        pieces.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return pieces;
}

// The text-mode reading, stated directly: up to the first Ctrl-Z, each CR
// followed by LF dropped.
std::string TextModeReading(std::string_view file)
{
    file = file.substr(0, file.find('\x1a'));
    std::string text;
    for (size_t i = 0; i < file.size(); ++i)
        if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n'))
            text += file[i];
    return text;
}

std::string ReadThroughSocket(const std::vector<std::string_view>& pieces)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        Fail("no socket pair");
    for (const auto piece : pieces)
        if (::send(ends[1], piece.data(), piece.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(piece.size()))
            Fail("a piece was not sent whole");
    ::close(ends[1]);
    colourpager::TextFile file(ends[0]);
    std::string text;
    while (!file.AtEnd())
        text += static_cast<char>(file.ReadChar());
    if (file.ReadChar() != 0 || !file.AtEnd())
        Fail("the reader goes on after the end of the text");
    if (file.ReadError())
        Fail("a read failed");
    return text;
}

// Whether the bytes are well-formed UTF-8, by the table of well-formed byte
// sequences; counts the characters.
bool IsWellFormedUtf8(std::string_view bytes, size_t& characters, bool& multiByte)
{
    characters = 0;
    multiByte = false;
    size_t i = 0;
    const auto at = [&bytes](size_t index) { return static_cast<uint8_t>(bytes[index]); };
    const auto in = [](uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; };
    while (i < bytes.size()) {
        const uint8_t lead = at(i);
        size_t length;
        uint8_t secondLow = 0x80, secondHigh = 0xbf;
        if (lead < 0x80) {
            length = 1;
        } else if (in(lead, 0xc2, 0xdf)) {
            length = 2;
        } else if (in(lead, 0xe0, 0xef)) {
            length = 3;
            if (lead == 0xe0)
                secondLow = 0xa0;
            if (lead == 0xed)
                secondHigh = 0x9f;
        } else if (in(lead, 0xf0, 0xf4)) {
            length = 4;
            if (lead == 0xf0)
                secondLow = 0x90;
            if (lead == 0xf4)
                secondHigh = 0x8f;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        if (length > 1 && !in(at(i + 1), secondLow, secondHigh))
            return false;
        for (size_t k = 2; k < length; ++k)
            if (!in(at(i + k), 0x80, 0xbf))
                return false;
        multiByte = multiByte || length > 1;
        ++characters;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size - 1 > LongestFile)
        return 0;
    const uint8_t seed = data[0];
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string text = ReadThroughSocket(Pieces(file, seed));
    if (text != TextModeReading(file))
        Fail("the text is not the file read in text mode");

    colourpager::Utf8ToCp437Decoder whole;
    std::string inOneGo;
    whole.Decode(file, inOneGo);
    whole.Finish(inOneGo);
    colourpager::Utf8ToCp437Decoder pieced;
    std::string inPieces;
    for (const auto piece : Pieces(file, static_cast<uint8_t>(seed ^ 0x5a)))
        pieced.Decode(piece, inPieces);
    pieced.Finish(inPieces);
    if (inOneGo != inPieces || whole.Transliterated() != pieced.Transliterated())
        Fail("decoding in pieces differs from decoding in one go");

    size_t characters = 0;
    bool multiByte = false;
    if (IsWellFormedUtf8(file, characters, multiByte)) {
        const bool startsWithMark = file.starts_with("\xef\xbb\xbf");
        const size_t shown = characters - (startsWithMark ? 1 : 0);
        if (inOneGo.size() < shown || (whole.Transliterated() == 0 && inOneGo.size() != shown))
            Fail("well-formed UTF-8 does not decode to a byte per character, or more where transliterated");
        if (colourpager::IsUtf8Text(file) != (multiByte || startsWithMark))
            Fail("the detection misjudges well-formed UTF-8");
    }
    return 0;
}
