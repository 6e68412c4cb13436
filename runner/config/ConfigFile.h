// The configuration file HostReadConfig serves: INI-style "Key = Value"
// lines, keys matched without regard to case. Blank lines, comments (lines
// starting with ";" or "#") and "[section]" lines are skipped; any other line
// is reported with its number and otherwise skipped.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace colourpager {

class ConfigFile {
public:
    // Told the number and the problem of every line that is skipped as bad.
    using BadLineReport = std::function<void(int lineNumber, std::string_view problem)>;

    // The configuration held in the text.
    static ConfigFile Parse(std::string_view text, const BadLineReport& report);

    // The configuration in the named file; nothing when the file cannot be
    // read, with the reason in error.
    static std::optional<ConfigFile> Load(const std::string& path, const BadLineReport& report, std::string& error);

    // The key's value; when a key is given more than once, the last one counts.
    std::optional<std::string> Value(std::string_view key) const;

private:
    std::map<std::string, std::string> values_; // by key in lower case
};

} // namespace colourpager
