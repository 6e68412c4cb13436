// The caller as the command line and the drop file describe them, for the
// session: whether they take the colour display, the screen length their BBS
// reported, the time limits a door must keep, and what is still to be asked
// of their terminal.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace colourpager {

// Where something known of the caller came from, as a door's verbose line
// names it.
enum class KnownFrom {
    Default,     // nothing told: the usual choice
    CommandLine, // an option said
    DropFile,    // the BBS's drop file said
    Answer,      // the caller's terminal answered
    NoAnswer,    // the terminal was asked and did not answer in time
};

// Where from, as the verbose line and --check name it: "the drop file".
constexpr std::string_view NameOf(KnownFrom source)
{
    switch (source) {
    case KnownFrom::Default:
        return "the default";
    case KnownFrom::CommandLine:
        return "the command line";
    case KnownFrom::DropFile:
        return "the drop file";
    case KnownFrom::Answer:
        return "the terminal's answer";
    case KnownFrom::NoAnswer:
        return "no answer";
    }
    return "";
}

struct CallerProfile {
    bool door = false;                            // started as a door (or a telnet service)
    bool dropTypeAhead = false;                   // keys before the first page were typed for a BBS: dropped
    bool ansi = true;                             // takes the module's own colour display
    KnownFrom ansiFrom = KnownFrom::Default;      // where ansi came from
    bool askAnsi = false;                         // nothing tells ansi: the terminal's answer (or silence) does
    bool askCharset = false;                      // the charset is the one the terminal shows (no answer: cp437)
    KnownFrom charsetFrom = KnownFrom::Default;   // where the charset came from
    std::optional<int> pageLength;                // the drop file's screen length
    std::optional<std::chrono::seconds> timeLeft; // the caller's time on the BBS
    std::chrono::seconds idleTimeout{0};          // ends the session after this long without a key; 0: never
    std::optional<std::string> node;              // the drop file's node number, for the sysop's log
    std::optional<std::string> callerName;        // the drop file's handle for the caller, for the sysop's log
};

} // namespace colourpager
