// Fuzzes the output translator. The first input byte chooses the charset
// (bit 0: UTF-8) and the doubling of 0xFF for telnet (bit 1) and seeds the
// pieces; the rest is what the module sends.
//
// What must hold: every erase-display "\e[2J" sent is followed at once by a
// cursor-home "\e[H", and the output holds no other erase; every line feed
// goes out after a CR; translating byte by byte, in one go and in pieces
// gives the same bytes; in code page 437 the output is the module's bytes
// with those two additions and, when doubling, every 0xFF doubled; in UTF-8
// the output is well-formed and reads back, glyph by glyph, as the module's
// bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runner/connection/TelnetConnection.h"
#include "runner/output/OutputBuffer.h"
#include "runner/text/Cp437.h"

namespace {

using colourpager::Charset;
using colourpager::OutputTranslator;
using colourpager::TelnetDataWireForm;

constexpr std::string_view EraseDisplay = "\033[2J";
constexpr std::string_view CursorHome = "\033[H";

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "output_fuzz: %s\n", property);
    std::abort();
}

size_t Count(std::string_view text, std::string_view what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The module's bytes under the code page 437 rules, stated directly.
std::string Cp437Output(std::string_view module, bool doubleIac)
{
    std::string out;
    for (size_t i = 0; i < module.size(); ++i) {
        const char byte = module[i];
        if (byte == '\n')
            out += "\r\n";
        else if (byte == '\xff' && doubleIac)
            out += "\xff\xff";
        else
            out += byte;
        if (i + 1 >= EraseDisplay.size() &&
            module.substr(i + 1 - EraseDisplay.size(), EraseDisplay.size()) == EraseDisplay)
            out += CursorHome;
    }
    return out;
}

// Reads UTF-8 output back into code page 437 bytes; false when it is not
// well-formed or holds a character without a code page 437 glyph. A CR
// before a line feed and the cursor-home after an erase are taken out first.
bool ReadBackUtf8(std::string_view output, std::string& module)
{
    std::string plain;
    for (size_t i = 0; i < output.size(); ++i) {
        if (output.substr(i, 2) == "\r\n")
            continue;
        plain += output[i];
        if (plain.ends_with(EraseDisplay) && output.substr(i + 1, CursorHome.size()) == CursorHome)
            i += CursorHome.size();
    }
    for (size_t i = 0; i < plain.size();) {
        const auto lead = static_cast<uint8_t>(plain[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
        if (length == 0 || i + length > plain.size())
            return false;
        char32_t codePoint = length == 1 ? lead : lead & (length == 2 ? 0x1fu : 0x0fu);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(plain[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }
        // Below 0x80 only the glyphs of the control bytes need the table.
        if (length == 1 && (lead == '\n' || lead == '\r' || lead == '\t' || lead == '\b' || lead == 0x07 ||
                            lead == 0x1b || lead == 0 || (lead >= 0x20 && lead < 0x7f))) {
            module += static_cast<char>(lead);
        } else {
            bool found = false;
            for (unsigned byte = 0; byte < 256 && !found; ++byte)
                if (colourpager::Cp437ToUnicode(static_cast<uint8_t>(byte)) == codePoint) {
                    module += static_cast<char>(byte);
                    found = true;
                }
            if (!found)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Charset charset = data[0] & 1 ? Charset::Utf8 : Charset::Cp437;
    const bool doubleIac = (data[0] & 2) != 0;
    const std::string_view module(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string inOneGo;
    OutputTranslator(charset, doubleIac ? &TelnetDataWireForm : nullptr).Translate(module, inOneGo);

    OutputTranslator byByte(charset, doubleIac ? &TelnetDataWireForm : nullptr);
    std::string byteByByte;
    for (const char byte : module) {
        char piece[OutputTranslator::MostBytesPerByte];
        char* end = byByte.Translate(static_cast<uint8_t>(byte), piece);
        if (end < piece || end > piece + sizeof piece)
            Fail("one byte became more than the most bytes a byte can become");
        byteByByte.append(piece, static_cast<size_t>(end - piece));
    }
    if (byteByByte != inOneGo)
        Fail("byte by byte differs from one go");

    OutputTranslator pieced(charset, doubleIac ? &TelnetDataWireForm : nullptr);
    std::string inPieces;
    const size_t pieceLength = data[0] / 4 + 1;
    for (size_t start = 0; start < module.size(); start += pieceLength)
        pieced.Translate(module.substr(start, pieceLength), inPieces);
    if (inPieces != inOneGo)
        Fail("in pieces differs from one go");

    const std::string_view out = inOneGo;
    const size_t erases = Count(module, EraseDisplay);
    if (Count(out, EraseDisplay) != erases || Count(out, std::string(EraseDisplay) + std::string(CursorHome)) != erases)
        Fail("an erase-display is not followed by a cursor-home");
    for (size_t at = out.find('\n'); at != std::string_view::npos; at = out.find('\n', at + 1))
        if (at == 0 || out[at - 1] != '\r')
            Fail("a lone line feed");

    if (charset == Charset::Cp437) {
        if (inOneGo != Cp437Output(module, doubleIac))
            Fail("code page 437 output is not the module's bytes under the output rules");
        if (doubleIac && Count(out, "\xff") != 2 * Count(module, "\xff"))
            Fail("a 0xFF is not doubled");
    } else {
        std::string readBack;
        if (!ReadBackUtf8(out, readBack) || readBack != module)
            Fail("UTF-8 output does not read back as the module's bytes");
    }
    return 0;
}
