// Small text helpers shared by the readers of the command line, the
// configuration and the drop file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace colourpager {

// ASCII lower case, whatever the locale: option values, keys and file names
// match without regard to case.
inline std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The text's lines without their line ends (LF, or CR LF). A final line end
// does not start another line.
inline std::vector<std::string_view> LinesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

} // namespace colourpager
