#include "runner/config/ConfigFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ini.h>
#include <unistd.h>

namespace colourpager {

namespace {

// inih reads a line in pieces of at most this many characters; a longer line
// would come apart, so it is reported instead.
constexpr size_t LongestLine = INI_MAX_LINE - 1;

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// What inih tells about one line, passed through its user pointer.
struct LineParse {
    std::string_view line;
    std::map<std::string, std::string>* values;
};

// inih also accepts "Key: Value" (after Python's configparser); ours is
// "Key = Value" only, so a line whose first separator is ":" is bad.
extern "C" int TakeKeyValue(void* user, const char* /*section*/, const char* name, const char* value)
{
    auto* parse = static_cast<LineParse*>(user);
    const size_t separator = parse->line.find_first_of("=:");
    if (separator == std::string_view::npos || parse->line[separator] != '=')
        return 0;
    (*parse->values)[LowerCase(name)] = value;
    return 1;
}

} // namespace

// Each line goes to inih on its own: ini_parse reports only the first bad
// line of a file, and every bad line is to be reported.
ConfigFile ConfigFile::Parse(std::string_view text, const BadLineReport& report)
{
    ConfigFile config;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        if (line.size() > LongestLine) {
            report(lineNumber, "longer than " + std::to_string(LongestLine) + " characters, skipped");
            continue;
        }
        if (line.find('\0') != std::string_view::npos) {
            report(lineNumber, "holds a zero byte, skipped");
            continue;
        }
        const std::string terminated(line);
        LineParse parse{line, &config.values_};
        if (ini_parse_string(terminated.c_str(), &TakeKeyValue, &parse) != 0)
            report(lineNumber, "not a \"Key = Value\" line, a comment or a [section], skipped");
    }
    return config;
}

std::optional<ConfigFile> ConfigFile::Load(const std::string& path, const BadLineReport& report, std::string& error)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            error = std::strerror(errno);
            ::close(descriptor);
            return std::nullopt;
        }
        if (count == 0)
            break;
        text.append(chunk, static_cast<size_t>(count));
    }
    ::close(descriptor);
    return Parse(text, report);
}

std::optional<std::string> ConfigFile::Value(std::string_view key) const
{
    const auto found = values_.find(LowerCase(key));
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

} // namespace colourpager
