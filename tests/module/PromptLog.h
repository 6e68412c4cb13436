// Reads a prompt's drawings back from the recording host's log: each drawing
// is one cursor positioning followed by one frame text, and the pass it came
// in is the number of polls the prompt had made by then.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "tests/support/RecordingHost.h"

namespace promptlog {

struct Drawing {
    int64_t pass;         // polls since the prompt began
    std::string position; // the escaped cursor text sent just before the frame
    std::string frame;    // the escaped frame text
};

// The escaped text of a HostPrint line, or an empty text for any other call.
inline std::string PrintedText(const std::string& line)
{
    static const std::regex print(R"re(^HostPrint\("(.*)"\)$)re");
    std::smatch match;
    return std::regex_match(line, match, print) ? match[1].str() : std::string();
}

inline bool IsCursorPosition(const std::string& escapedText)
{
    static const std::regex position(R"(^\\e\[-?[0-9]+;-?[0-9]+H$)");
    return std::regex_match(escapedText, position);
}

// The cursor text GotoXY sends for (column, row), escaped like the log.
inline std::string At(int column, int row)
{
    return "\\e[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Every frame printed from the call at index `from` on, with the cursor
// text printed before it. A frame not preceded by a cursor positioning gets
// an empty position, so a test sees it.
inline std::vector<Drawing> Drawings(const recording::HostState& host, size_t from = 0, int64_t startPolls = 0)
{
    std::vector<Drawing> drawings;
    std::string lastPosition;
    for (size_t i = from; i < host.calls.size(); ++i) {
        const std::string text = PrintedText(host.calls[i].line);
        if (text.empty())
            continue;
        if (IsCursorPosition(text)) {
            lastPosition = text;
            continue;
        }
        drawings.push_back({host.calls[i].pollsBefore - startPolls, lastPosition, text});
        lastPosition.clear();
    }
    return drawings;
}

// The index of the call after the first one logged as `line` (the end of
// the log when there is none), for reading the drawings of a prompt that
// follows other output.
inline size_t After(const recording::HostState& host, const std::string& line)
{
    for (size_t i = 0; i < host.calls.size(); ++i)
        if (host.calls[i].line == line)
            return i + 1;
    return host.calls.size();
}

inline std::vector<int64_t> Passes(const std::vector<Drawing>& drawings)
{
    std::vector<int64_t> passes;
    for (const Drawing& d : drawings)
        passes.push_back(d.pass);
    return passes;
}

} // namespace promptlog
