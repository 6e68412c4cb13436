#include "runner/log/LogLine.h"

#include <algorithm>

#include "runner/text/Quoted.h"
#include "runner/text/Utf8Cut.h"

namespace colourpager {

namespace {

// Characters a value may hold and still go bare: nothing a reader of the
// line could take for a separator, a quote or an escape.
bool IsPlainCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-' || c == '/' || c == ':' || c == '+' || c == ',' || c == '[' || c == ']' || c == '%';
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
    return std::string{Utf8Prefix(value, low)};
}

// A field as it stands on the line: whole, or cut to its room.
struct Written {
    LogField field;
    bool cut = false;
};

std::string Rendered(const Written& written)
{
    if (!written.field.value)
        return "-";
    return LogValue(written.cut ? *written.field.value + std::string{CutMark} : *written.field.value);
}

std::string Joined(const std::vector<Written>& fields)
{
    std::string line;
    std::string cutKeys;
    for (const Written& written : fields) {
        AppendField(line, written.field.key, Rendered(written));
        if (written.cut)
            cutKeys += (cutKeys.empty() ? "" : ",") + std::string{written.field.key};
    }
    if (!cutKeys.empty())
        AppendField(line, "cut", cutKeys);
    return line;
}

} // namespace

std::string LogLine(std::vector<LogField> fields, size_t limit)
{
    std::vector<Written> whole;
    whole.reserve(fields.size());
    for (LogField& field : fields)
        whole.push_back({std::move(field)});
    std::string line = Joined(whole);
    if (line.size() <= limit)
        return line;

    // Over the limit, every value that may be cut is held to one room, the
    // largest that lets the line fit: long values share what there is.
    size_t largest = 0;
    for (const Written& written : whole)
        largest = std::max(largest, Rendered(written).size());
    const auto lineWithin = [&](size_t room) {
        std::vector<Written> held = whole;
        for (Written& written : held) {
            if (written.field.cuttable && written.field.value && Rendered(written).size() > room) {
                written.field.value = KeptToFit(*written.field.value, room);
                written.cut = true;
            }
        }
        return Joined(held);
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
    return lineWithin(low);
}

std::string NoticeLine(NoticeLevel level, std::string_view text, size_t limit)
{
    return LogLine({{"event", "notice"},
                    {"level", level == NoticeLevel::Problem ? "problem" : "note"},
                    {"text", std::string{text}, true}},
                   limit);
}

} // namespace colourpager
