#include "runner/log/SessionRecord.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <vector>

#include "runner/text/Quoted.h"

namespace colourpager {

namespace {

// Characters a value may hold and still go bare: nothing a reader of the
// line could take for a separator, a quote or an escape.
bool IsPlainCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-' || c == '/' || c == ':' || c == '+' || c == ',';
}

// A lone "-" is the mark of a value not known: a value that is "-" is quoted.
std::string LogValue(std::string_view text)
{
    bool plain = !text.empty() && text != "-";
    for (const char c : text)
        plain = plain && IsPlainCharacter(c);
    return plain ? std::string{text} : Quoted(text);
}

void AppendField(std::string& line, std::string_view key, std::string_view value)
{
    if (!line.empty())
        line += ' ';
    line += key;
    line += '=';
    line += value;
}

// What ends a value that was cut to keep the line within its limit.
constexpr std::string_view CutMark = "...";

// The most of the value whose written form, with the mark that it was cut,
// takes at most room bytes (escapes make a byte take up to four); never cut
// in the middle of a UTF-8 character.
std::string KeptToFit(const std::string& value, size_t room)
{
    const auto fits = [&](size_t keep) {
        return LogValue(value.substr(0, keep) + std::string{CutMark}).size() <= room;
    };
    size_t low = 0;
    size_t high = value.empty() ? 0 : value.size() - 1;
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    while (low > 0 && (static_cast<unsigned char>(value[low]) & 0xC0) == 0x80)
        --low;
    return value.substr(0, low);
}

} // namespace

std::string IsoTime(std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[40];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string iso(text, length);
    // strftime writes the offset as +hhmm; ISO 8601's extended form has +hh:mm.
    if (iso.size() >= 5)
        iso.insert(iso.size() - 2, 1, ':');
    return iso;
}

std::string EndingText(const SessionRecord& record)
{
    switch (record.ending) {
    case Ending::ReadToEnd:
        return "read to the end";
    case Ending::Stopped:
        return "n at page " + std::to_string(record.stoppedAtPage);
    case Ending::HungUp:
        return "hung up";
    case Ending::Idle:
        return "idle";
    case Ending::TimeUp:
        return "time up";
    case Ending::Signal:
        return "signal " + std::to_string(record.signal);
    case Ending::Error:
        return "error: " + record.error;
    }
    return "";
}

std::string SessionLine(const SessionRecord& record, size_t limit)
{
    // The fields in order; those that hold what came from outside (a drop
    // file, a path, a system's message) may be cut to fit the limit.
    struct Field {
        std::string_view key;
        std::string value; // as it reads, before quoting; "-" bare when not known
        bool known = true; // false: written as a bare -
        bool cuttable = false;
        bool cut = false;
    };
    const auto text = [](std::string_view key, const std::optional<std::string>& value) {
        return value ? Field{key, *value, true, true} : Field{key, {}, false, true};
    };
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(record.lasted).count() / 100;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%lld.%lld", static_cast<long long>(tenths / 10),
                  static_cast<long long>(tenths % 10));
    std::vector<Field> fields{
        {"began", IsoTime(record.began)},
        text("node", record.node),
        text("caller", record.caller),
        {"file", record.file, true, true},
        text("charset", record.charset),
        record.rows ? Field{"rows", std::to_string(*record.rows)} : Field{"rows", {}, false},
        record.ansi ? Field{"ansi", *record.ansi ? "yes" : "no"} : Field{"ansi", {}, false},
        {"ended", EndingText(record), true, true},
        {"seconds", seconds},
        {"pages", std::to_string(record.pages)},
        {"bytes", std::to_string(record.bytes)},
    };
    if (!record.detail.empty())
        fields.push_back({"detail", record.detail, true, true});

    const auto rendered = [](const Field& field) {
        if (!field.known)
            return std::string{"-"};
        return LogValue(field.cut ? field.value + std::string{CutMark} : field.value);
    };
    const auto line = [&] {
        std::string written;
        std::string cutKeys;
        for (const Field& field : fields) {
            AppendField(written, field.key, rendered(field));
            if (field.cut)
                cutKeys += (cutKeys.empty() ? "" : ",") + std::string{field.key};
        }
        if (!cutKeys.empty())
            AppendField(written, "cut", cutKeys);
        return written;
    };
    std::string written = line();
    if (written.size() <= limit)
        return written;

    // Over the limit, every value that may be cut is held to one room, the
    // largest that lets the line fit: long values share what there is.
    const std::vector<Field> whole = fields;
    size_t largest = 0;
    for (const Field& field : whole)
        largest = std::max(largest, rendered(field).size());
    const auto lineWithin = [&](size_t room) {
        for (size_t at = 0; at < fields.size(); ++at) {
            fields[at] = whole[at];
            if (fields[at].cuttable && fields[at].known && rendered(fields[at]).size() > room) {
                fields[at].value = KeptToFit(whole[at].value, room);
                fields[at].cut = true;
            }
        }
        return line();
    };
    size_t low = 0;
    size_t high = largest;
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (lineWithin(middle).size() <= limit)
            low = middle;
        else
            high = middle - 1;
    }
    written = lineWithin(low);
    return written;
}

} // namespace colourpager
