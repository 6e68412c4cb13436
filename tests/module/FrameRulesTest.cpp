// How a Press-Enter frame may be sent: only colour selections (intensity,
// foreground, the black background) and cursor-forward moves between its
// cells; no "%", since each frame is handed to the host as a format; the
// first visible character preceded by a full colour (the frame must not
// depend on the one before it); no colour selection that changes nothing.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "module/prompts/data/PressEnterFrames.h"
#include "tests/support/RecordingHost.h"

namespace {

struct ColourState {
    std::optional<bool> bright;
    std::optional<int> foreground;
    bool operator==(const ColourState&) const = default;
};

// An empty text when the frame follows the rules, else what breaks them.
std::string RuleBroken(const std::string& frame)
{
    ColourState state;
    bool previousWasMove = false;
    for (size_t i = 0; i < frame.size(); ++i) {
        const auto byte = static_cast<uint8_t>(frame[i]);
        if (byte == '%')
            return "a % in the text";
        if (byte != 0x1b) {
            if (byte < 0x20)
                return "control byte " + std::to_string(byte);
            if (byte != ' ' && !(state.bright && state.foreground))
                return "a character before a full colour at byte " + std::to_string(i);
            previousWasMove = false;
            continue;
        }
        if (i + 1 >= frame.size() || frame[i + 1] != '[')
            return "an escape that is not a control sequence";
        const size_t end = frame.find_first_not_of("0123456789;", i + 2);
        if (end == std::string::npos)
            return "an unfinished sequence";
        const std::string parameters = frame.substr(i + 2, end - i - 2);
        const char final = frame[end];
        i = end;
        if (final == 'C') {
            if (previousWasMove)
                return "two cursor moves in a row";
            if (parameters.empty() || std::stoi(parameters) < 1)
                return "a cursor move of no cells";
            previousWasMove = true;
            continue;
        }
        if (final != 'm')
            return std::string("a sequence ending in ") + final;
        previousWasMove = false;
        const ColourState before = state;
        std::istringstream list(parameters);
        for (std::string parameter; std::getline(list, parameter, ';');) {
            const int value = std::stoi(parameter);
            if (value == 0) {
                state.bright = false;
                state.foreground = 7;
            } else if (value == 1) {
                state.bright = true;
            } else if (value >= 30 && value <= 37) {
                state.foreground = value - 30;
            } else if (value != 40) {
                return "colour parameter " + parameter;
            }
        }
        if (state == before && parameters != "40")
            return "a colour selection that changes nothing: \\e[" + parameters + "m";
    }
    return "";
}

TEST(FrameRules, EveryPressEnterFrameIsSentByTheRules)
{
    for (int style = 0; style < PromptStyleCount; ++style)
        for (size_t k = 0; k < PromptStyleTable[style].frames.size(); ++k) {
            const std::string frame = PromptStyleTable[style].frames[k];
            EXPECT_EQ(RuleBroken(frame), "") << "style " << style << " f" << k + 1 << ": " << recording::Escape(frame);
        }
}

TEST(FrameRules, TheCheckCatchesWhatBreaksTheRules)
{
    const struct {
        const char* name;
        const char* frame;
    } broken[] = {
        {"letter before any colour", "P\033[1;37mR"},
        {"foreground alone at the start", "\033[37mP"},
        {"two moves", "\033[0;34m.\033[2C\033[3C."},
        {"repeated colour", "\033[0;34m.\033[0;34m."},
        {"percent", "\033[0;34m%"},
        {"cursor position", "\033[0;34m.\033[1;1H"},
    };
    for (const auto& frame : broken)
        EXPECT_NE(RuleBroken(frame.frame), "") << frame.name;
    EXPECT_EQ(RuleBroken("  \033[1;30;40m[\033[2C\033[37mx\033[40m \033[0my"), "");
}

} // namespace
