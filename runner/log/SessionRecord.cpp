#include "runner/log/SessionRecord.h"

#include <csignal>
#include <cstdio>
#include <ctime>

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

std::string LogValue(std::string_view text)
{
    bool plain = !text.empty();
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

void EndBySignal(SessionRecord& record, int signal)
{
    record.ending = signal == SIGHUP ? Ending::HungUp : Ending::Signal;
    record.signal = signal;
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

std::string SessionLine(const SessionRecord& record)
{
    std::string line;
    AppendField(line, "began", IsoTime(record.began));
    AppendField(line, "node", record.node ? LogValue(*record.node) : "-");
    AppendField(line, "caller", record.caller ? LogValue(*record.caller) : "-");
    AppendField(line, "file", LogValue(record.file));
    AppendField(line, "charset", record.charset ? LogValue(*record.charset) : "-");
    AppendField(line, "rows", record.rows ? std::to_string(*record.rows) : "-");
    AppendField(line, "ansi", record.ansi ? (*record.ansi ? "yes" : "no") : "-");
    AppendField(line, "ended", LogValue(EndingText(record)));
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(record.lasted).count() / 100;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%lld.%lld", static_cast<long long>(tenths / 10),
                  static_cast<long long>(tenths % 10));
    AppendField(line, "seconds", seconds);
    AppendField(line, "pages", std::to_string(record.pages));
    AppendField(line, "bytes", std::to_string(record.bytes));
    if (!record.detail.empty())
        AppendField(line, "detail", LogValue(record.detail));
    return line;
}

} // namespace colourpager
