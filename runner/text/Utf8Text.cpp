#include "runner/text/Utf8Text.h"

#include "runner/text/Cp437.h"
#include "runner/text/Transliteration.h"

namespace colourpager {

namespace {

constexpr char32_t ByteOrderMark = 0xfeff;
constexpr std::string_view ByteOrderMarkBytes = "\xef\xbb\xbf";

// How many bytes a character that starts with this byte has; 0 when no
// well-formed character starts with it (a continuation byte, C0 and C1,
// whose characters would be overlong, and F5 up, beyond U+10FFFF).
size_t SequenceLength(uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

// Whether the byte may stand at this position (1 to 3) of a character that
// starts with lead. The second byte's range is narrower after some leads: it
// is what rules out overlong forms (E0, F0), surrogates (ED) and code points
// above U+10FFFF (F4) as soon as they start.
bool Continues(uint8_t lead, size_t position, uint8_t byte)
{
    uint8_t low = 0x80;
    uint8_t high = 0xbf;
    if (position == 1) {
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
        else if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    }
    return byte >= low && byte <= high;
}

char32_t CodePoint(const uint8_t* bytes, size_t length)
{
    static constexpr uint8_t LeadBits[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
    char32_t codePoint = bytes[0] & LeadBits[length];
    for (size_t i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (bytes[i] & 0x3fu);
    return codePoint;
}

} // namespace

bool IsUtf8Text(std::string_view head)
{
    if (head.starts_with(ByteOrderMarkBytes))
        return true;
    bool sawMultiByte = false;
    size_t i = 0;
    while (i < head.size()) {
        const auto lead = static_cast<uint8_t>(head[i]);
        const size_t length = SequenceLength(lead);
        if (length == 0)
            return false;
        size_t position = 1;
        for (; position < length && i + position < head.size(); ++position)
            if (!Continues(lead, position, static_cast<uint8_t>(head[i + position])))
                return false;
        if (position < length)
            break; // cut off by the end of the head
        sawMultiByte = sawMultiByte || length > 1;
        i += length;
    }
    return sawMultiByte;
}

void Utf8ToCp437Decoder::Decode(std::string_view chunk, std::string& out)
{
    if (from_) {
        converted_.clear();
        from_->Convert(chunk, converted_);
        chunk = converted_;
    }
    for (const char byte : chunk)
        DecodeByte(static_cast<uint8_t>(byte), out);
}

void Utf8ToCp437Decoder::Finish(std::string& out)
{
    if (from_) {
        converted_.clear();
        from_->Finish(converted_);
        for (const char byte : converted_)
            DecodeByte(static_cast<uint8_t>(byte), out);
    }
    PassPendingThrough(out);
}

void Utf8ToCp437Decoder::DecodeByte(uint8_t byte, std::string& out)
{
    if (pendingLength_ > 0 && !Continues(pending_[0], pendingLength_, byte)) {
        // The bytes after the lead are continuation bytes, which start no
        // character, so the whole of the broken character passes through and
        // this byte starts afresh.
        PassPendingThrough(out);
    }
    if (pendingLength_ == 0) {
        expectedLength_ = SequenceLength(byte);
        if (expectedLength_ == 0) {
            out += static_cast<char>(byte);
            atStartOfFile_ = false;
            return;
        }
    }
    pending_[pendingLength_++] = byte;
    if (pendingLength_ < expectedLength_)
        return;

    const char32_t codePoint = CodePoint(pending_.data(), pendingLength_);
    pendingLength_ = 0;
    if (!(atStartOfFile_ && codePoint == ByteOrderMark)) {
        if (const auto cp437 = UnicodeToCp437(codePoint)) {
            out += static_cast<char>(*cp437);
        } else {
            out += TransliteratedToCp437({reinterpret_cast<const char*>(pending_.data()), expectedLength_});
            ++transliterated_;
        }
    }
    atStartOfFile_ = false;
}

void Utf8ToCp437Decoder::PassPendingThrough(std::string& out)
{
    if (pendingLength_ == 0)
        return;
    out.append(reinterpret_cast<const char*>(pending_.data()), pendingLength_);
    pendingLength_ = 0;
    atStartOfFile_ = false;
}

} // namespace colourpager
