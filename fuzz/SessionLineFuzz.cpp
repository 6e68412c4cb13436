// Fuzzes the sysop's log lines: a session's, and a notice's. The input is
// read in turn as the record's numbers (a time zone among a few, the start,
// the rows, which fields are known, the ending, the page and the signal, how
// long it lasted, the pages and the bytes), then its texts (node, caller,
// file, charset, error, detail and peer), each a length byte and at most 200
// arbitrary bytes, then the bound each line is held to (or none), the
// notice's level and its text; what the input runs short of is zero or empty.
//
// What must hold, of both lines: the line holds no control byte (no line
// end, C0, DEL or C1); it splits back into its fields in order, event= first,
// each key=value with one blank between, a value bare (printable, no blank,
// quote, backslash or =) or in double quotes with only the escapes \\ \"
// \n \r \t \xhh inside; a value of letters and digits alone goes bare;
// every field read back is exactly what the record held (the start to the
// second with its offset), or, for a value from outside that the bound made
// the line cut, the start of it up to where a character ends, with "..."
// after, and named in the last field, cut=, in order; the line is within
// its bound, and a line that fits is not cut at all.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/ControlBytes.h"
#include "runner/log/LogLine.h"
#include "runner/log/SessionRecord.h"

namespace {

using colourpager::Ending;
using colourpager::SessionRecord;

constexpr size_t LongestText = 200;
// Even escaped four bytes for one, the texts together keep the line well
// short of 4,096 bytes, the most a log line is let be.
constexpr size_t LongestTexts = 900;

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "session_line_fuzz: %s\n", property);
    std::abort();
}

// The fuzzer's bytes, taken from the front.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    template <typename Number>
    Number Take()
    {
        uint64_t value = 0;
        for (size_t byte = 0; byte < sizeof(Number) && at_ < size_; ++byte)
            value |= static_cast<uint64_t>(data_[at_++]) << (8 * byte);
        return static_cast<Number>(value);
    }

    std::string TakeText()
    {
        const size_t wanted = Take<uint8_t>() % (LongestText + 1);
        const size_t length = std::min({wanted, size_ - at_, LongestTexts - texts_});
        std::string text(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        texts_ += length;
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    size_t texts_ = 0;
};

struct Field {
    std::string key;
    std::string value; // unescaped
    bool bare = false;
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool MayGoBare(char c)
{
    return c > ' ' && c < 0x7f && c != '"' && c != '\\' && c != '=';
}

// The value in quotes that starts the text (after its opening quote),
// unescaped; its length, the closing quote included.
std::string Unquoted(std::string_view text, size_t& length)
{
    std::string value;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at++];
        if (c == '"') {
            length = at;
            return value;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        if (at == text.size())
            Fail("a quoted value ends in a backslash");
        const char escaped = text[at++];
        switch (escaped) {
        case '\\':
        case '"':
            value += escaped;
            break;
        case 'n':
            value += '\n';
            break;
        case 'r':
            value += '\r';
            break;
        case 't':
            value += '\t';
            break;
        case 'x': {
            const int high = at + 2 <= text.size() ? HexDigit(text[at]) : -1;
            const int low = at + 2 <= text.size() ? HexDigit(text[at + 1]) : -1;
            if (high < 0 || low < 0)
                Fail("a \\x escape without two small hex digits");
            value += static_cast<char>(high * 16 + low);
            at += 2;
            break;
        }
        default:
            Fail("an escape the quoting does not write");
        }
    }
    Fail("a quoted value has no closing quote");
}

// The line's fields as a reader splits them.
std::vector<Field> Fields(std::string_view line)
{
    std::vector<Field> fields;
    for (size_t at = 0; at < line.size();) {
        if (!fields.empty() && line[at++] != ' ')
            Fail("fields not one blank apart");
        const size_t equals = line.find('=', at);
        if (equals == std::string_view::npos || equals == at)
            Fail("a field without key=");
        Field field{.key = std::string(line.substr(at, equals - at))};
        for (const char c : field.key)
            if (c < 'a' || c > 'z')
                Fail("a key is not a word");
        at = equals + 1;
        if (at < line.size() && line[at] == '"') {
            size_t length = 0;
            field.value = Unquoted(line.substr(at + 1), length);
            at += 1 + length;
        } else {
            const size_t end = std::min(line.find(' ', at), line.size());
            field.value = std::string(line.substr(at, end - at));
            field.bare = true;
            if (field.value.empty())
                Fail("a bare value is empty");
            for (const char c : field.value)
                if (!MayGoBare(c))
                    Fail("a bare value holds a byte a reader could take for more");
            at = end;
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

bool IsWord(std::string_view text);

// What the line should hold of each field, in order.
struct Expected {
    std::string key;
    std::string value;
    bool cuttable = false; // from outside: may be cut to fit the bound
};

// The fields read back against those expected: every one whole, or cut as
// the bound lets a value from outside be cut and named in cut=.
void CheckFields(std::vector<Field> fields, const std::vector<Expected>& expected, size_t first)
{
    std::vector<std::string> cutKeys;
    if (!fields.empty() && fields.back().key == "cut") {
        if (!fields.back().bare)
            Fail("the list of cut fields is quoted");
        const std::string& keys = fields.back().value;
        for (size_t at = 0; at <= keys.size();) {
            const size_t end = std::min(keys.find(',', at), keys.size());
            cutKeys.push_back(keys.substr(at, end - at));
            at = end + 1;
        }
        fields.pop_back();
    }
    if (fields.size() != expected.size())
        Fail("the line has other fields than the record");
    size_t nextCut = 0;
    for (size_t index = first; index < fields.size(); ++index) {
        const Field& field = fields[index];
        if (field.key != expected[index].key)
            Fail("a field out of its place");
        const bool cut = nextCut < cutKeys.size() && cutKeys[nextCut] == field.key;
        if (cut) {
            ++nextCut;
            const std::string& whole = expected[index].value;
            if (!expected[index].cuttable)
                Fail("a value of the line's own was cut");
            if (field.value.size() < 3 || !field.value.ends_with("..."))
                Fail("a cut value is not marked");
            const std::string kept = field.value.substr(0, field.value.size() - 3);
            if (kept.size() >= whole.size() || whole.compare(0, kept.size(), kept) != 0)
                Fail("a cut value is not the start of the value");
            if (!kept.empty() && (static_cast<unsigned char>(whole[kept.size()]) & 0xC0) == 0x80)
                Fail("a value cut in the middle of a character");
        } else if (field.value != expected[index].value) {
            Fail("a value does not read back as the record held it");
        }
        if (IsWord(field.value) && !field.bare)
            Fail("a plain word is quoted");
    }
    if (nextCut != cutKeys.size())
        Fail("cut= names what is not a field cut, or not in order");
}

// A line against its bound: within it, and not cut when whole it fits.
void CheckBound(const std::string& line, const std::string& whole, size_t bound)
{
    if (line.size() > bound)
        Fail("the line is over its bound");
    if (whole.size() <= bound && line != whole)
        Fail("a line that fits its bound was cut");
    if (fuzzing::HoldsControl(line))
        Fail("the line holds a control byte");
}

bool IsWord(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// The seconds since the epoch that an ISO 8601 time with its offset
// (2026-12-24T11:50:02+01:00) names.
std::optional<std::time_t> SecondsOf(const std::string& iso)
{
    std::tm time{};
    char sign = 0;
    int offsetHours = 0;
    int offsetMinutes = 0;
    int read = 0;
    if (std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d%n", &time.tm_year, &time.tm_mon, &time.tm_mday,
                    &time.tm_hour, &time.tm_min, &time.tm_sec, &sign, &offsetHours, &offsetMinutes, &read) != 9 ||
        static_cast<size_t>(read) != iso.size() || iso.size() != 25 || (sign != '+' && sign != '-'))
        return std::nullopt;
    time.tm_year -= 1900;
    time.tm_mon -= 1;
    const long offset = (sign == '-' ? -1 : 1) * (offsetHours * 3600L + offsetMinutes * 60L);
    return ::timegm(&time) - offset;
}

// The seconds a session lasted, to the tenth below.
std::string Seconds(std::chrono::steady_clock::duration lasted)
{
    using namespace std::chrono;
    const auto whole = duration_cast<seconds>(lasted);
    return std::to_string(whole.count()) + "." +
           std::to_string(duration_cast<milliseconds>(lasted - whole).count() / 100);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes bytes(data, size);
    // Whole hours and half hours, east and west, with and without summer time.
    static constexpr const char* Zones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "IST-5:30",
                                            "NST3:30NDT,M3.2.0,M11.1.0"};
    ::setenv("TZ", Zones[bytes.Take<uint8_t>() % 4], 1);
    ::tzset();

    SessionRecord record;
    record.began = std::chrono::system_clock::time_point(std::chrono::system_clock::duration(bytes.Take<int64_t>()));
    record.rows = bytes.Take<int32_t>();
    const auto known = bytes.Take<uint8_t>();
    if (!(known & 1))
        record.rows.reset();
    if (known & 2)
        record.ansi = (known & 4) != 0;
    record.ending = static_cast<Ending>(bytes.Take<uint8_t>() % colourpager::EndingCount);
    record.stoppedAtPage = bytes.Take<int32_t>();
    record.signal = bytes.Take<int32_t>();
    // A session's length is a time on the steady clock since its start: never negative.
    record.lasted = std::chrono::steady_clock::duration(bytes.Take<int64_t>() & INT64_MAX);
    record.pages = bytes.Take<int32_t>();
    record.bytes = bytes.Take<uint64_t>();
    if (known & 8)
        record.node = bytes.TakeText();
    if (known & 16)
        record.caller = bytes.TakeText();
    record.file = bytes.TakeText();
    if (known & 32)
        record.charset = bytes.TakeText();
    record.error = bytes.TakeText();
    record.detail = bytes.TakeText();
    if (known & 64)
        record.peer = bytes.TakeText();
    // The bound: none, or one at which even a record of the longest texts
    // fits once they are cut (a notice's own fields take less).
    const auto bounded = bytes.Take<uint16_t>();
    const size_t sessionBound = bounded & 1 ? 600 + bounded % 3500 : SIZE_MAX;
    const size_t noticeBound = bounded & 1 ? 64 + bounded % 4000 : SIZE_MAX;
    const auto level = (known & 128) != 0 ? colourpager::NoticeLevel::Problem : colourpager::NoticeLevel::Note;
    const std::string noticeText = bytes.TakeText();

    const std::string whole = colourpager::SessionLine(record);
    const std::string line = colourpager::SessionLine(record, sessionBound);
    CheckBound(line, whole, sessionBound);

    const auto orDash = [](const std::optional<std::string>& text) { return text.value_or("-"); };
    // A value not known is a bare "-", never cut.
    const auto text = [&](const char* key, const std::optional<std::string>& value) {
        return Expected{key, orDash(value), value.has_value()};
    };
    std::vector<Expected> expected{
        {"event", "session"},
        {"began", ""},
        text("node", record.node),
        text("caller", record.caller),
        text("peer", record.peer),
        {"file", record.file, true},
        text("charset", record.charset),
        {"rows", record.rows ? std::to_string(*record.rows) : "-"},
        {"ansi", record.ansi ? (*record.ansi ? "yes" : "no") : "-"},
        {"ended", colourpager::EndingText(record), true},
        {"seconds", Seconds(record.lasted)},
        {"pages", std::to_string(record.pages)},
        {"bytes", std::to_string(record.bytes)},
    };
    if (!record.detail.empty())
        expected.push_back({"detail", record.detail, true});

    const std::vector<Field> fields = Fields(line);
    if (fields.size() < 2 || fields[0].key != "event" || fields[0].value != "session" || !fields[0].bare)
        Fail("the session's line does not begin with its kind");
    if (fields[1].key != "began" || !fields[1].bare ||
        SecondsOf(fields[1].value) != std::chrono::system_clock::to_time_t(record.began))
        Fail("the start does not read back as its second");
    CheckFields(fields, expected, 2);

    const std::string wholeNotice = colourpager::NoticeLine(level, noticeText);
    const std::string notice = colourpager::NoticeLine(level, noticeText, noticeBound);
    CheckBound(notice, wholeNotice, noticeBound);
    CheckFields(Fields(notice),
                {{"event", "notice"},
                 {"level", level == colourpager::NoticeLevel::Problem ? "problem" : "note"},
                 {"text", noticeText, true}},
                0);
    return 0;
}
