/*
 * Turns the arguments into an Options or a usage error in stages: CLI11 splits them, the option
 * table's rows read and store the values, an options file fills in what the command line left
 * open, and combinations are checked last. On that path a fault is thrown as a UsageProblem and
 * becomes a Result only in ParseCommandLine. LogNamedIn and NamesADoorOption take a second path
 * that scans the raw arguments without CLI11 and reports no problem, so they also give an answer
 * for a command line the parser refuses. Both paths read the options file through ReadOptionsFile
 * and take the options' names from the same table.
 */
#include "runner/cli/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <span>
#include <string_view>
#include <vector>

#include "runner/cli/OptionTable.h"
#include "runner/cli/OptionsFile.h"
#include "runner/text/CharsetText.h"
#include "runner/text/Quoted.h"
#include "runner/text/TextLines.h"
#include "runner/text/WholeNumber.h"

namespace colourpager {

namespace {

// Quoted in the message about a missing FILE; the help text below carries its own copy, so a
// change to the syntax has to be made in both.
constexpr const char* Usage = "colourpager [OPTIONS] FILE [SPEED]";

// Written by hand: CLI11's own layout neither wraps descriptions at 80
// columns nor says what a default means for the caller.
constexpr const char* Help = R"(Usage: colourpager [OPTIONS] FILE [SPEED]

Shows a text file to a caller on an ANSI terminal: every character in the
colour of its class, page by page behind an animated More prompt, and an
animated press-Enter prompt after the last line.

The file and the speed:
  FILE                    the text file to show; - reads it from standard
                          input, the keys then coming from the terminal
  SPEED                   how fast the prompts animate: a new frame every
                          SPEED x 100 + 1 key polls; 5 when missing or 0;
                          1 to 327 is the useful range. A SPEED that is not
                          a number is warned of: the prompts take the number
                          it starts with, or 5. A negative SPEED goes after
                          "--".
  --stdin-limit MB        the most of standard input FILE - reads, in
                          megabytes, 1 to 4096; longer input is refused at
                          once. Default 16

Display:
  -c, --config PATH       the colours, from a configuration file (below);
                          default: the built-in colours
  --screen-length N       the caller's screen length in lines, 0 to 32767;
                          default: the terminal's rows, following every
                          resize (in a door, else the drop file's), else 24
  --no-ansi               the caller takes no colours: the file is shown as it
                          stands, paged, without colours or animations
  --ansi                  the caller takes the colours, whatever the drop file
                          or the terminal's silence says; not with --no-ansi
  --charset NAME          cp437, utf8 or auto: what the bytes become on the
                          way out; auto asks a door's terminal what it shows
                          (no answer: cp437); default: auto for --telnet and
                          socket doors, cp437 in other doors, else utf8 when
                          standard output is a terminal and the locale is
                          UTF-8, else cp437
  --file-charset NAME     cp437, utf8 or auto: how FILE's text is written, or
                          any other charset iconv knows (latin1, cp850, ...);
                          default auto: utf8 when its first 64 KB are valid
                          UTF-8 with at least one multi-byte character
  --recolour              colour a file that holds ANSI escape sequences too;
                          by default such a file is shown as it stands
  --no-final-pause        no pause after the last line of a file shown as it
                          stands to a caller with ANSI; by default one waits
                          for a key, so the next screen does not wipe the
                          file at once

Pacing and scripting:
  --poll-us N             how long one key poll takes on average, in
                          microseconds, 0 to 1000000; 0 waits not at all,
                          and only one poll in 64 looks for keys; default
                          200: with SPEED 5, a new frame every 0.1 s
  --pace N                0 makes every animation six times slower, as on a
                          slow host; any other number changes nothing;
                          default 1
  --seed N                picks the press-Enter prompt's style (one of ten):
                          the same seed, the same style; default: random
  --key-delay-polls N     for scripts: each key is held back until N polls in
                          a row have found none, so that all the keys can be
                          written to a pipe at once (a door then keeps the
                          keys that came before its first page); default 0

Door (--dropfile, --socket, --connect and --telnet make the run a door):
  --dropfile PATH         the BBS's drop file, or the folder that holds it:
                          DOOR32.SYS, DOOR.SYS, CHAIN.TXT, DOORFILE.SR,
                          SFDOORS.DAT or DORINFOx.DEF, in any case; the
                          caller's ANSI ability, screen length, time left and,
                          for a DOOR32.SYS of a telnet caller, the connection
  --socket FD             the caller's connection is the connected socket FD
                          (0 to 65535), telnet already negotiated by the BBS
  --connect HOST:PORT     the caller's connection is one colourpager opens to
                          the door port of a BBS that bridges the caller
                          itself; HOST a name, an IPv4 or an [IPv6] address
  --socket-data KIND      telnet or raw: what the caller's socket carries;
                          raw is plain bytes as a bridging BBS passes them
                          (0xFF not doubled, no telnet commands); default
                          raw for --connect, else telnet. Only with another
                          door option, not with --telnet; ignored when the
                          door's caller is on a terminal or a pipe
  --telnet                standard input and output are a raw telnet
                          connection, which colourpager negotiates; not with
                          --socket or --connect
  --keep-ff               a stdio door (a pseudo-terminal or pipes) sends the
                          file's 0xFF byte as it is; by default it goes out
                          as a space, which code page 437 draws the same,
                          since a bridge that does not double it loses text.
                          Only with another door option
  --idle-timeout SECONDS  end the session when no key has come for that long;
                          0: never; default 300 in a door, 0 locally; a
                          local run stays local
  --time-left SECONDS     the caller's time left; default: the drop file's,
                          else no limit
  --verbose               name on standard error, in one line, the rows, ANSI
                          and charset found and where from: a door before
                          the first page, a local run after the session

The sysop's log:
  --log PATH              append one line per session to PATH (created with
                          mode 0640): when, node, caller, file, charset, rows,
                          ANSI, how it ended, seconds, pages and bytes sent
  --syslog                send that line to the system log instead; not with
                          --log
  --trace FILE            append a trace of the run to FILE (created with
                          mode 0600), for finding out what goes wrong under
                          a BBS: the questions asked of the caller's
                          terminal and the bytes it answered, each decision
                          and what it came from, the waits and how they
                          ended, and the end, each line timed. Keys typed
                          are only counted
  When standard error is the caller's own connection (a door on the caller's
  terminal or socket), notices and errors go to the log, else to the system
  log, never to the caller's screen. A usage error is written to the log
  named too (by the command line or its options file), besides.

General:
  --options FILE          more options, from FILE, so a door line stays short:
                          one long option a line, "--name value",
                          "--name=value" or "name = value", a flag by its
                          name alone; lines starting with "#" or ";" are
                          comments. The command line wins over the file
  --check                 show nothing: print what a run with these options
                          would decide (the connection, rows, ANSI, charset,
                          colours, limits, log), one "key: value" line each,
                          then its warnings, and end with the status the run
                          would have before its session; FILE is opened, not
                          shown, and nothing is sent to or read from the
                          caller, nor any connection opened
  -h, --help              show this help and end
  --version               show the version and end

Keys: at the More prompt below a page, Enter, y or Y show the next page and
n or N stop; at the press-Enter prompt after the last line, Enter ends. Other
keys are ignored. Without the colours, the plain pause "-- More (Y/n) --"
takes the same keys.

The configuration file holds lines "Key = Value". Keys Color1 to Color7 (or
Colour1 to Colour7), in any case, give the colours (0 to 15) of capitals,
small letters, digits, full stops and commas, brackets, other characters and
bytes above 127. When Color1 and Color2 are both 0 or missing, all seven take
their defaults. Lines starting with ";" or "#", and [section] lines, are
skipped; any other line is reported with its number. So is a colour that is
no colour number, with what it does ("bright" reads as 0, black). On a
local terminal, whose first page clears them away, such warnings are named
again after the session.

Exit status: 0 after a normal run, when the caller leaves and when a time
limit ends the session; 1 when FILE cannot be opened or read, or the output
fails; 2 for a usage error; 128+N when signal N ends the run (SIGHUP: 0).
)";

// Thrown by the helpers and caught in ParseCommandLine; Store catches it on the way to add the
// options file's line. It does not derive from std::exception, so a handler for that type would
// let it pass. The message leaves out the hint at --help, which UsageError adds once.
struct UsageProblem {
    std::string message;
};

// HOST:PORT, HOST an IPv6 address in brackets or anything without a colon;
// what HOST names is for getaddrinfo to say when colourpager connects.
ConnectTarget ParseConnectTarget(std::string_view option, const std::string& text)
{
    // This only builds the problem, and each check throws it itself, so every message opens with
    // the option and the quoted text.
    const auto problem = [option, &text](const std::string& what) {
        return UsageProblem{std::string{option} + ": " + Quoted(text) + " " + what};
    };
    // Both branches leave the name in host and the colon with the port in rest: "bbs:23" gives
    // "bbs" and ":23", and "[::1]:23" gives "::1" and ":23". The checks after them then serve both
    // forms.
    std::string host;
    std::string rest;
    if (text.starts_with('[')) {
        const size_t close = text.find(']');
        if (close == std::string::npos)
            throw problem("has no ] after the IPv6 address");
        // The brackets are cut off: in "[::1]:23" the closing one is at 4, so three characters
        // from 1 on are the address and rest starts at 5.
        host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
    } else {
        const size_t colon = text.find(':');
        // With two colons and no brackets, the address cannot be told from the port: "::1:23"
        // could be an address alone, or one with port 23.
        if (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos)
            throw problem("is not HOST:PORT (an IPv6 address goes in brackets: [::1]:PORT)");
        // Without a colon the whole text is the host and rest stays empty, which is reported below
        // as a missing port.
        host = text.substr(0, colon == std::string::npos ? text.size() : colon);
        rest = colon == std::string::npos ? "" : text.substr(colon);
    }
    // This catches ":23" and "[]:23".
    if (host.empty())
        throw problem("has no host before the port");
    // This catches "bbs", "bbs:" and "[::1]23", where something other than a colon follows the
    // bracket.
    if (!rest.starts_with(':') || rest.size() == 1)
        throw problem("has no port (HOST:PORT)");
    const std::string port = rest.substr(1);
    // The upper limit is also what lets the value go into a uint16_t below without loss.
    constexpr NumberRange Ports{1, 65535};
    const NumberReading reading = ReadWholeNumber(port, Ports, NumberSyntax::Digits);
    if (reading.form != NumberReading::Form::Number)
        throw problem("has port " + Quoted(port) + ", not a whole number " + Ports.InWords());
    return ConnectTarget{.host = host, .port = static_cast<uint16_t>(reading.value)};
}

// The names as a problem lists them: "telnet or raw", "cp437, utf8 or auto".
std::string InWords(std::span<const std::string_view> names)
{
    std::string words;
    for (size_t index = 0; index < names.size(); ++index) {
        // The separator is written before a name, so the first gets none and the last gets " or ".
        // With three names, index 1 gets ", " and index 2 gets " or "; a single name stands alone.
        if (index > 0)
            words += index + 1 == names.size() ? " or " : ", ";
        words += names[index];
    }
    return words;
}

// The index of the name the text is, in any case.
size_t ChoiceNamed(std::string_view option, std::span<const std::string_view> names, const std::string& text)
{
    // Only the text is lowered, so a name in the table has to be in small letters to be found at
    // all.
    const std::string name = LowerCase(text);
    for (size_t index = 0; index < names.size(); ++index)
        if (name == names[index])
            return index;
    throw UsageProblem{std::string{option} + ": " + Quoted(text) + " is not " + InWords(names)};
}

// One of the names, or a charset the C library's iconv can read from.
size_t ChoiceOrOtherCharset(std::string_view option, std::span<const std::string_view> names, const std::string& text)
{
    // The row's own names are tried before iconv's, so "utf8" gives its index here and does not
    // reach the charset lookup.
    const std::string name = LowerCase(text);
    for (size_t index = 0; index < names.size(); ++index)
        if (name == names[index])
            return index;
    // A charset's name is letters, digits and a few marks; iconv would take
    // others too, skipping what it does not read.
    const bool nameLike = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        // The cast is needed because isalnum is undefined for negative values, which bytes above
        // 127 are where char is signed.
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               std::string_view{"-_.:+"}.find(c) != std::string_view::npos;
    });
    // The look of the name is tested first, so a text with other characters is refused without
    // asking iconv. OtherCharset is the largest size_t and cannot be mistaken for an index; the
    // row's store function then keeps the text instead of a choice.
    if (nameLike && CharsetToUtf8::Knows(text))
        return OtherCharset;
    throw UsageProblem{std::string{option} + ": " + Quoted(text) + " is not " + InWords(names) +
                       ", nor a charset the C library knows (iconv --list names them)"};
}

// The argument as the row's kind reads it.
Argument ReadArgument(const OptionRow& row, const std::string& text)
{
    const std::string_view option = row.LongName();
    // The argument holds a view of the text, not a copy, so it must be stored while the caller's
    // string is alive. Both callers hand it straight to the row's store function.
    Argument argument{.text = text};
    switch (row.kind) {
    // Neither kind can fail here. A flag's text is empty, and its store function puts in the row's
    // fixed value without looking at the argument.
    case ArgumentKind::None:
    case ArgumentKind::Text:
        break;
    case ArgumentKind::NonEmptyPath:
        if (text.empty())
            throw UsageProblem{std::string{option} + ": the path is empty"};
        break;
    case ArgumentKind::WholeNumber: {
        // The table does not compile if a row's range exceeds its field, so a number accepted here
        // survives the cast when it is stored.
        const Result<int64_t> number = WholeNumber(text, row.range);
        if (!number)
            throw UsageProblem{std::string{option} + ": " + number.Failure().line};
        argument.number = *number;
        break;
    }
    case ArgumentKind::Choice:
        argument.choice = ChoiceNamed(option, row.choices, text);
        break;
    case ArgumentKind::FileCharset:
        argument.choice = ChoiceOrOtherCharset(option, row.choices, text);
        break;
    case ArgumentKind::HostAndPort:
        argument.target = ParseConnectTarget(option, text);
        break;
    }
    return argument;
}

// Every occurrence is kept, so that a repeated option is reported in our
// words; a value never reaches past the next argument, so a missing FILE
// is not mistaken for an option's second value.
CLI::Option* AddValueOption(CLI::App& app, const std::string& names)
{
    return app.add_option(names)->expected(1)->allow_extra_args(false)->multi_option_policy(
        CLI::MultiOptionPolicy::TakeAll);
}

void CheckGivenOnce(const CLI::Option* option)
{
    // Repeats on the command line are found here, those in the options file by FileOptions. Two
    // are told as "twice", three as "3 times".
    const size_t count = option->count();
    if (count > 1)
        throw UsageProblem{option->get_name() + " given " +
                           (count == 2 ? std::string{"twice"} : std::to_string(count) + " times")};
}

// The option's one value, if it was given; a flag's is empty. CLI11 would
// take "--no-ansi=false" as given, and so the opposite of what it says; a
// flag with a value is refused instead (CLI11 records a bare flag as "true").
std::optional<std::string> SingleValue(const CLI::Option* option, bool flag)
{
    // Repeats are refused first, so that the first result read below is the only one.
    CheckGivenOnce(option);
    if (option->count() == 0)
        return std::nullopt;
    if (!flag)
        return option->results().front();
    if (option->results().front() != "true")
        throw UsageProblem{option->get_name() + " takes no value"};
    // A flag that was given returns an empty string, not nothing: the caller takes an empty
    // optional to mean the option is absent.
    return std::string{};
}

// CLI11 leaves unknown options (and the "--" that ends the options) over;
// anything that is not an option went to the positional arguments.
void CheckNoUnknownOption(const std::vector<std::string>& leftOver)
{
    // The first unknown option ends the search. It is cut at "=", so "--colour=red" is reported as
    // "--colour" without its value.
    for (const std::string& argument : leftOver) {
        if (argument == "--")
            continue;
        const std::string name = argument.substr(0, argument.find('='));
        throw UsageProblem{"unknown option " + Escaped(name)};
    }
}

// CLI11 names the option first in its message about a missing value.
std::string MissingValueProblem(const CLI::ArgumentMismatch& error)
{
    // A message that opens with an option and a colon is cut there, so one about --log becomes
    // "--log needs a value". Any other shape is passed on as it is.
    const std::string what = error.what();
    const size_t colon = what.find(':');
    if (what.starts_with("-") && colon != std::string::npos)
        return what.substr(0, colon) + " needs a value";
    return what;
}

// An option as given: its row, its text, and where: line 0 for the command
// line, else the options file's line.
struct GivenOption {
    // This points into the option table, which lives as long as the program. Entries can therefore
    // be copied freely, and two of them name the same option exactly when their pointers are
    // equal.
    const OptionRow* row;
    std::string text;
    int line = 0;
};

bool IsFlag(const OptionRow& row)
{
    return row.kind == ArgumentKind::None;
}

// Only long names are matched, so "-c" finds nothing and an options file has to write "--config".
const OptionRow* RowNamed(std::string_view longName)
{
    for (const OptionRow& row : OptionRows())
        if (row.LongName() == longName)
            return &row;
    return nullptr;
}

// The table lists a pair once, so both orders are tried.
bool InConflict(std::string_view one, std::string_view other)
{
    for (const OptionConflict& conflict : OptionConflicts())
        if ((conflict.option == one && conflict.other == other) || (conflict.option == other && conflict.other == one))
            return true;
    return false;
}

// What a problem says of a file the run's user did not write, which may be
// any file at all: its text stays out of the message.
constexpr std::string_view UnknownWithheld =
    "an unknown option (the file is not the run's user's: its text is not shown)";
// Store puts the option's name in front of this; the name comes from the table and not from the
// file, so it may be shown.
constexpr std::string_view RefusedWithheld =
    "the value is refused (the file is not the run's user's: its text is not shown)";

// The options of the file, each checked as the command line's are and named
// by its line: a name the table has, a value where it takes one, once.
std::vector<GivenOption> FileOptions(const std::string& path, const OptionsFileLines& file)
{
    const auto problem = [&path](int line, const std::string& what) {
        return UsageProblem{OptionsFileProblem(path, line, what)};
    };
    std::vector<GivenOption> options;
    for (const OptionsFileLine& line : file.lines) {
        const OptionRow* row = RowNamed(line.name);
        // --options has a row and must be caught by name, or one options file could name another.
        // --help and --version have no row and arrive here as unknown. The message for these three
        // can show the name whoever wrote the file, since it is one of three fixed words.
        if (row == nullptr || line.name == "--options") {
            if (line.name == "--options" || line.name == "--help" || line.name == "--version")
                throw problem(line.number, line.name + " belongs on the command line");
            throw problem(line.number,
                          file.showText ? "unknown option " + Escaped(line.name) : std::string{UnknownWithheld});
        }
        // Only earlier lines are in the list yet, so finding the row again means a repeat. The
        // problem is put at the later line and points back to the first.
        for (const GivenOption& earlier : options)
            if (earlier.row == row)
                throw problem(line.number, std::string{row->LongName()} + " given twice (first on line " +
                                               std::to_string(earlier.line) + ")");
        // What counts is whether there is a value, not what it holds: an empty one is still too
        // much for a flag, and enough for an option that takes one, whose kind judges it later.
        if (IsFlag(*row) && line.value)
            throw problem(line.number, std::string{row->LongName()} + " takes no value");
        if (!IsFlag(*row) && !line.value)
            throw problem(line.number, std::string{row->LongName()} + " needs a value");
        // A flag gets the empty text that SingleValue gives it on the command line, so both
        // sources look alike from here on.
        options.push_back({.row = row, .text = line.value.value_or(""), .line = line.number});
    }
    return options;
}

// The first conflict among the options given, the first row refused
// without a door option next. One of the options file's is named by its
// line, the later one where both are.
void CheckTogether(const std::vector<GivenOption>& given, const Options& options)
{
    // The search is by long name, which is how the conflict table spells its options, and it
    // covers only what was left after merging.
    const auto find = [&given](std::string_view option) {
        return std::find_if(given.begin(), given.end(),
                            [option](const GivenOption& one) { return one.row->LongName() == option; });
    };
    const auto problem = [&options](int line, const std::string& what) {
        return UsageProblem{line == 0 ? what : OptionsFileProblem(*options.optionsFile, line, what)};
    };
    for (const OptionConflict& conflict : OptionConflicts()) {
        const auto one = find(conflict.option);
        const auto other = find(conflict.other);
        if (one != given.end() && other != given.end())
            throw problem(std::max(one->line, other->line), std::string{conflict.option} + " and " +
                                                                std::string{conflict.other} +
                                                                " together: " + std::string{conflict.why});
    }
    // This needs the values already stored, because DoorMode looks at the fields of the options
    // and not at the list of those given.
    for (const OptionRow& row : OptionRows())
        if (const auto named = find(row.LongName());
            !row.withoutADoor.empty() && named != given.end() && !options.DoorMode())
            throw problem(named->line,
                          std::string{row.LongName()} + " without a door option: " + std::string{row.withoutADoor});
}

// The options file the command line names, if any, read and checked.
struct FileGiven {
    std::vector<GivenOption> options;
    bool showText = false; // the run's user wrote it
};

FileGiven OptionsFileGiven(const std::vector<GivenOption>& fromCommandLine, Options& options)
{
    const auto named = std::find_if(fromCommandLine.begin(), fromCommandLine.end(),
                                    [](const GivenOption& given) { return given.row->LongName() == "--options"; });
    // Without an options file the result is empty. Its showText is then of no effect, since no
    // option will have a line other than 0.
    if (named == fromCommandLine.end())
        return {};
    // The path is stored ahead of all other options because problems found in the file name it
    // through this field. An empty path is refused here, before any read. Store puts the same
    // value in again later, which changes nothing.
    named->row->store(options, ReadArgument(*named->row, named->text));
    const Result<OptionsFileLines> file = ReadOptionsFile(*options.optionsFile);
    if (!file)
        throw UsageProblem{file.Failure().line};
    return {.options = FileOptions(*options.optionsFile, *file), .showText = file->showText};
}

// The option's value into its field; a bad value of the options file's
// named by its line.
void Store(const GivenOption& option, bool showFileText, Options& options)
{
    try {
        option.row->store(options, ReadArgument(*option.row, option.text));
    } catch (const UsageProblem& problem) {
        // The command line's problem already names its option and is passed on unchanged.
        if (option.line == 0)
            throw;
        // The problem's message usually quotes the value, so for a file whose text must not be
        // shown it is replaced as a whole and only the option's name and the line are kept.
        const std::string what = showFileText
                                     ? problem.message
                                     : std::string{option.row->LongName()} + ": " + std::string{RefusedWithheld};
        throw UsageProblem{OptionsFileProblem(*options.optionsFile, option.line, what)};
    }
}

// The file's options the command line leaves standing, the command line's
// after them: an option the command line gives, or one it gives that cannot
// go with the file's, overrides the file's.
std::vector<GivenOption> Merged(std::vector<GivenOption> fromFile, const std::vector<GivenOption>& fromCommandLine,
                                Options& options)
{
    std::vector<GivenOption> merged;
    // The list was passed by value, so its entries can be moved out below without touching the
    // caller's.
    for (GivenOption& option : fromFile) {
        const bool overridden = std::any_of(
            fromCommandLine.begin(), fromCommandLine.end(), [&](const GivenOption& given) {
                // A different option can override too: with --ansi in the file and --no-ansi on
                // the command line, the file's gives way and no conflict is reported.
                return given.row == option.row || InConflict(given.row->LongName(), option.row->LongName());
            });
        // Overridden options are recorded as well, so that --check can list them; FileLineOf
        // passes over them by this mark.
        options.fromOptionsFile.push_back(
            {.name = std::string{option.row->LongName()}, .line = option.line, .overridden = overridden});
        if (!overridden)
            merged.push_back(std::move(option));
    }
    merged.insert(merged.end(), fromCommandLine.begin(), fromCommandLine.end());
    return merged;
}

Problem UsageError(const std::string& message)
{
    // Every usage error of ParseCommandLine goes through here, so the hint is added in one place.
    return {message + " (see --help)"};
}

} // namespace

// A door option counts when its field differs from the default, so it makes no difference whether
// the command line or the options file set it. Before the options are stored the answer is false.
bool Options::DoorMode() const
{
    for (const OptionRow& row : OptionRows())
        if (row.door && row.given(*this))
            return true;
    return false;
}

std::optional<std::string> Options::FileLineOf(std::string_view option) const
{
    // Entries exist only when an options file was read, so its path can be used without a test. An
    // empty result covers both an option from the command line and one not given at all; the
    // caller has to know which.
    for (const OptionFromFile& given : fromOptionsFile)
        if (given.name == option && !given.overridden)
            return Quoted(*optionsFile) + " line " + std::to_string(given.line);
    return std::nullopt;
}

namespace {

// Options as named, each with its value if it has one, before they are read.
using NamedOptions = std::vector<std::pair<std::string, std::optional<std::string>>>;

// What the options say of the log, when they say one thing.
std::optional<NamedLog> OneLogNamed(const NamedOptions& options)
{
    // Every mention is counted, even one whose value is of no use, so "--log a --syslog" or a
    // repeated --log gives no answer instead of an arbitrary one.
    std::optional<NamedLog> named;
    int places = 0;
    for (const auto& [name, value] : options) {
        if (name == "--log") {
            ++places;
            // A value that starts with "-" is more likely the next option: in "--log --verbose"
            // the scan takes "--verbose" as the path. The mention still counts, but no log is
            // named.
            if (value && !value->empty() && !value->starts_with('-'))
                named = NamedLog{.path = *value};
        } else if (name == "--syslog") {
            ++places;
            // The system log is told by a NamedLog without a path. A "--syslog=x" is counted and
            // names nothing.
            if (!value)
                named = NamedLog{};
        }
    }
    return places == 1 ? named : std::nullopt;
}

// The options the arguments name before any "--", each with its value,
// skipped over as the parser would: a value never reaches past the next
// argument.
NamedOptions OptionsNamed(int argc, char** argv)
{
    NamedOptions given;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--")
            break;
        // A lone "-", which names standard input as FILE, also gets past this test. It matches no
        // row, so it takes no value and is only listed.
        if (!argument.starts_with('-'))
            continue;
        // Without "=" the position is npos and the name is the whole argument. With it, "--log="
        // has an empty value, which is kept apart from having none.
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else {
            const OptionRow* row = nullptr;
            for (const OptionRow& candidate : OptionRows())
                for (std::string_view names = candidate.names; !names.empty();) {
                    // The row's names are taken one at a time: "-c,--config" gives "-c", then
                    // "--config", then an empty view that ends the loop. Short names matter here,
                    // because "-c" has to take its path along.
                    const size_t comma = names.find(',');
                    if (names.substr(0, comma) == name)
                        row = &candidate;
                    names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
                }
            // The value is stepped over as well as kept, so in "--config --log" the second word is
            // a path and not a log option. When the value is missing at the end of the line, it
            // stays unset and the index does not run past argc.
            if (row != nullptr && !IsFlag(*row) && index + 1 < argc)
                value = argv[++index];
        }
        given.emplace_back(name, std::move(value));
    }
    return given;
}

bool Names(const NamedOptions& given, std::string_view option)
{
    return std::any_of(given.begin(), given.end(), [option](const auto& one) { return one.first == option; });
}

// The options of the one options file the arguments name, when it can be
// read; none else.
NamedOptions OptionsOfTheFileNamed(const NamedOptions& given)
{
    // The count decides: two mentions of --options, or one without a usable path, give an empty
    // list, since it is not clear which file is meant.
    std::optional<std::string> file;
    int files = 0;
    for (const auto& [name, value] : given)
        if (name == "--options") {
            ++files;
            file = value;
        }
    if (files != 1 || !file || file->empty())
        return {};
    const Result<OptionsFileLines> read = ReadOptionsFile(*file);
    // A file that cannot be read is not reported on this path; ParseCommandLine reads it too and
    // tells the problem.
    if (!read)
        return {};
    NamedOptions lines;
    // The names are taken as the file has them, without being checked against the table, so an
    // unknown line does not hide the others.
    for (const OptionsFileLine& line : read->lines)
        lines.emplace_back(line.name, line.value);
    return lines;
}

bool NamesADoorRow(const NamedOptions& given)
{
    // The names themselves are compared, unlike in DoorMode, because there is no Options to look
    // at yet.
    for (const OptionRow& row : OptionRows())
        if (row.door && Names(given, row.LongName()))
            return true;
    return false;
}

} // namespace

std::optional<NamedLog> LogNamedIn(int argc, char** argv)
{
    const NamedOptions given = OptionsNamed(argc, argv);
    // Any mention of a log on the command line settles the matter there. If it is repeated or has
    // no usable path, the answer is none and the options file is not asked instead.
    if (Names(given, "--log") || Names(given, "--syslog"))
        return OneLogNamed(given);
    // The log may be in the options file, when the command line names one.
    return OneLogNamed(OptionsOfTheFileNamed(given));
}

bool NamesADoorOption(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--")
            break;
        for (const OptionRow& row : OptionRows()) {
            const std::string_view option = row.LongName();
            // The name must be followed by the end or by "=", or "--socket-data" would pass for
            // "--socket". The size is compared first, so the index after it stays in range.
            const bool named = argument.starts_with(option) &&
                               (argument.size() == option.size() || argument[option.size()] == '=');
            // The first match is enough. Values are not told from options in this loop, so a door
            // option's name standing as another option's value also counts.
            if (row.door && named)
                return true;
        }
    }
    // A door line kept short may have its door options in the options file.
    return NamesADoorRow(OptionsOfTheFileNamed(OptionsNamed(argc, argv)));
}

Result<CommandLine> ParseCommandLine(int argc, char** argv)
{
    CLI::App app{"", "colourpager"};
    // This takes away CLI11's built-in help flag, which would end the parse by an exception. Help
    // is an ordinary flag below, and its text is returned as a result.
    app.set_help_flag();
    // Unknown options are left over instead of refused, so that CheckNoUnknownOption can report
    // them in its own words.
    app.allow_extras();

    std::vector<std::string> positionals;
    // The list takes any number of arguments, so that a third one can be named in the problem
    // below.
    app.add_option("FILE", positionals);
    CLI::Option* help = app.add_flag("-h,--help");
    CLI::Option* version = app.add_flag("--version");
    // Entry N belongs to row N of the table, and the loop that collects the values relies on it,
    // so each row must add exactly one entry.
    std::vector<CLI::Option*> parsed; // by row
    for (const OptionRow& row : OptionRows()) {
        const std::string names{row.names};
        parsed.push_back(row.kind == ArgumentKind::None ? app.add_flag(names) : AddValueOption(app, names));
    }

    try {
        app.parse(argc, argv);
        // Unknown options are refused before help is looked at, so "--help --colour" is an error
        // and shows no help.
        CheckNoUnknownOption(app.remaining());
        // Help and version return before FILE is required and before any value or options file is
        // read, so a bad value beside them does no harm.
        if (help->count() > 0)
            return CommandLine{.shown = Help};
        if (version->count() > 0)
            return CommandLine{.shown = std::string{"colourpager "} + COLOURPAGER_VERSION + "\n"};
        if (positionals.empty())
            throw UsageProblem{std::string{"missing FILE; usage: "} + Usage};
        if (positionals.size() > 2)
            throw UsageProblem{"unexpected argument " + Quoted(positionals[2]) + " after FILE and SPEED"};

        Options options;
        options.file = positionals[0];
        if (positionals.size() == 2)
            options.speed = positionals[1];
        std::vector<GivenOption> fromCommandLine;
        for (size_t index = 0; index < parsed.size(); ++index) {
            const OptionRow& row = OptionRows()[index];
            // The line is left at its default of 0, which marks the option as the command line's
            // in the problems reported later.
            if (auto text = SingleValue(parsed[index], IsFlag(row)))
                fromCommandLine.push_back({.row = &row, .text = std::move(*text)});
        }
        // The command line has to be collected first, because it names the options file and also
        // decides which of the file's options stand.
        const FileGiven fromFile = OptionsFileGiven(fromCommandLine, options);
        const std::vector<GivenOption> given = Merged(fromFile.options, fromCommandLine, options);
        for (const GivenOption& option : given)
            Store(option, fromFile.showText, options);
        // The list is passed along with the fields because the fields alone cannot show every
        // conflict: --ansi and --no-ansi write to the same one, and the later would hide the
        // earlier.
        CheckTogether(given, options);
        return CommandLine{.options = std::move(options)};
    } catch (const CLI::ArgumentMismatch& error) {
        // ArgumentMismatch is a kind of ParseError, so this handler must stay in front of the next
        // one, or a missing value would be told in CLI11's words.
        return UsageError(MissingValueProblem(error));
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());
    } catch (const UsageProblem& problem) {
        return UsageError(problem.message);
    }
}

} // namespace colourpager
