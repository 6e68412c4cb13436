// The command line of colourpager: colourpager [OPTIONS] FILE [SPEED].
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/output/Charset.h"
#include "runner/text/Result.h"

namespace colourpager {

// What --charset or --file-charset names: a charset, or auto, which finds it
// out (asks a door's terminal what it shows; tells FILE's text by its first
// bytes). The charsets come in the order of Charset.
enum class CharsetChoice { Cp437, Utf8, Auto };

static_assert(static_cast<int>(CharsetChoice::Cp437) == static_cast<int>(Charset::Cp437) &&
              static_cast<int>(CharsetChoice::Utf8) == static_cast<int>(Charset::Utf8));

// The choices' names, in the order of CharsetChoice.
inline constexpr std::array<std::string_view, 3> CharsetChoiceNames = {CharsetName(Charset::Cp437),
                                                                       CharsetName(Charset::Utf8), "auto"};

// The charset chosen; none for auto.
constexpr std::optional<Charset> ChosenCharset(CharsetChoice choice)
{
    if (choice == CharsetChoice::Auto)
        return std::nullopt;
    return static_cast<Charset>(choice);
}

// What the command line says of the caller's ANSI: --ansi, --no-ansi, or
// nothing, when the drop file or the terminal's answer tells.
enum class AnsiChoice { Unsaid, Ansi, NoAnsi };

// What a socket to the caller carries: telnet data (0xFF doubled, commands
// among the keys), or plain bytes a BBS in between has escaped itself.
enum class SocketData { Telnet, Raw };

// Their names, in the order of SocketData.
inline constexpr std::array<std::string_view, 2> SocketDataNames = {"telnet", "raw"};

// The port of the BBS's door to connect to: a name or an address as
// getaddrinfo takes it (an IPv6 address without its brackets), and 1 to 65535.
struct ConnectTarget {
    std::string host;
    uint16_t port = 0;

    bool operator==(const ConnectTarget&) const = default;
};

// An option an options file gave: its long name and its line; overridden,
// when the command line said otherwise.
struct OptionFromFile {
    std::string name;
    int line = 0;
    bool overridden = false;

    bool operator==(const OptionFromFile&) const = default;
};

struct Options {
    std::string file;                      // the text file to show
    uint32_t stdinLimitMegabytes = 16;     // FILE -: the most of standard input kept, in memory
    std::optional<std::string> speed;      // handed to the module as it stands
    std::optional<std::string> configPath; // what HostReadConfig reads; none: every key is empty
    std::optional<int16_t> screenLength;   // fixed ScreenLength; none: the terminal's rows
    AnsiChoice ansi = AnsiChoice::Unsaid;  // NoAnsi: the caller's record does not select the module's display
    uint32_t pace = 1;                     // PaceValue; 0 slows every animation sixfold
    std::optional<uint32_t> seed;          // of HostRandom; none: from the system's random source
    uint32_t pollMicroseconds = 200;       // the average length of one key poll
    uint32_t keyDelayPolls = 0;            // quiet polls before each key is let through
    std::optional<CharsetChoice> charset;  // none: chosen from the kind of run, the terminal and the locale

    // Auto: UTF-8 when the first 64 KB are valid UTF-8 with at least one
    // multi-byte character, else code page 437.
    CharsetChoice fileCharset = CharsetChoice::Auto;
    std::string fileCharsetName; // another charset iconv knows that --file-charset names, else empty
    bool recolour = false;       // colour a file that holds ANSI sequences anyway; else it is shown as it stands
    // No pause after the last line of a file shown as it stands to a caller with ANSI.
    bool noFinalPause = false;

    // Door mode.
    std::optional<std::string> dropFile;        // DOOR32.SYS or DOOR.SYS
    std::optional<int> socketDescriptor;        // the caller's connection, already negotiated by the BBS
    std::optional<ConnectTarget> connect;       // the caller's connection is one we open to the BBS
    std::optional<SocketData> socketData;       // none: raw for --connect, telnet for an inherited socket
    bool telnet = false;                        // standard input and output are raw telnet: negotiate
    bool keepFF = false;                        // a stdio door sends the file's 0xFF as it is, not as a space
    std::optional<uint32_t> idleTimeoutSeconds; // 0: never; none: 300 in door mode, 0 locally
    std::optional<uint32_t> timeLeftSeconds;    // none: from the drop file, else no limit
    bool verbose = false;                       // a door names on standard error what it found of the caller

    // The sysop's log: a line per session, and the notices that must not
    // reach the caller's screen.
    std::optional<std::string> logPath; // --log: appended to
    bool systemLog = false;             // --syslog: the system log takes the line
    // --trace: what the run asked, heard, decided and waited for, appended to.
    std::optional<std::string> tracePath;

    // --options: more options, one a line; the command line wins over them.
    std::optional<std::string> optionsFile;
    std::vector<OptionFromFile> fromOptionsFile; // in the file's order

    // --check: what the run would decide is printed, and nothing is shown
    // to the caller.
    bool check = false;

    // Any door option given: a door row of OptionTable.
    bool DoorMode() const;

    // Where the option's value came from when the options file gave it, as
    // --check names it: the file and its line, `"door.opts" line 3`.
    std::optional<std::string> FileLineOf(std::string_view option) const;

    bool operator==(const Options&) const = default;
};

// What the command line asks for: a run with options, or only a text shown
// on standard output (--help, --version), after which the run ends with 0.
struct CommandLine {
    std::optional<Options> options{}; // none: only the text is asked for
    std::string shown{};
};

// The command line; or the usage error, one line "PROBLEM (see --help)".
Result<CommandLine> ParseCommandLine(int argc, char** argv);

// Where the command line says the sysop's log is, as far as can be told of
// a line that may not parse: one --log PATH (a path not empty and not an
// option), or one --syslog, not both, before any "--"; else, with one
// --options FILE that can be read, the same of the file's lines.
struct NamedLog {
    std::optional<std::string> path; // none: the system log
};
std::optional<NamedLog> LogNamedIn(int argc, char** argv);

// Whether the arguments name a door option before any "--", or the one
// options file they name holds one, as far as can be told without parsing
// them: where a usage error may be shown.
bool NamesADoorOption(int argc, char** argv);

} // namespace colourpager
