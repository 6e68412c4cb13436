#include "runner/cli/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>
#include <limits>

namespace colourpager {

namespace {

constexpr int UsageError = 2;
constexpr const char* Usage = "colourpager [OPTIONS] FILE [SPEED]";

constexpr const char* Footer = R"(A prompt draws a frame every SPEED*100+1 key polls: every 0.1 s with the
defaults. SPEED 0 or not a number means 5.

--screen-length: without it, the screen length follows the terminal's rows on
standard output through every resize; 24 when standard output is no terminal.
--charset: utf8 when standard output is a terminal and the locale is UTF-8,
else cp437 (the module's bytes as they are).
--key-delay-polls: for scripted runs from a pipe; keys may be written at once.

The configuration file holds lines "Key = Value"; keys match without regard
to case; blank lines, lines starting with ";" or "#" and [section] lines are
skipped, and any other line is reported with its number. Keys Color1 to
Color7 give the colours (0 to 15) of capitals, small letters, digits, full
stops and commas, brackets, other characters and bytes above 127.

Exit status: 0 after a normal run and when the caller leaves (end of input,
hang-up); 1 when FILE cannot be opened; 2 for a usage error; 128+N after
signal N (SIGINT, SIGTERM).)";

struct UsageProblem {
    std::string message;
};

// A decimal number within the bounds, and nothing else: no sign, no hex or
// octal, no trailing text.
template <typename Number>
Number ParseNumber(const std::string& option, const std::string& text, Number lowest, Number highest)
{
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end || value < static_cast<uint64_t>(lowest) ||
        value > static_cast<uint64_t>(highest))
        throw UsageProblem{option + ": '" + text + "' is not a whole number from " + std::to_string(lowest) +
                           " to " + std::to_string(highest)};
    return static_cast<Number>(value);
}

Charset ParseCharset(const std::string& text)
{
    if (text == "cp437")
        return Charset::Cp437;
    if (text == "utf8")
        return Charset::Utf8;
    throw UsageProblem{"--charset: '" + text + "' is not cp437 or utf8"};
}

int ReportUsageProblem(const std::string& message)
{
    std::cerr << "colourpager: " << message << " (usage: " << Usage << "; see --help)\n";
    return UsageError;
}

} // namespace

CommandLine ParseCommandLine(int argc, char** argv)
{
    CLI::App app{"Shows a text file to a caller on an ANSI terminal: every character in the colour of\n"
                 "its class, page by page behind an animated More prompt, and an animated\n"
                 "Press-Enter prompt after the last line.",
                 "colourpager"};
    app.footer(Footer);
    app.set_version_flag("--version", std::string{"colourpager "} + COLOURPAGER_VERSION);

    std::optional<std::string> file, speed, config, screenLength, pace, seed, pollUs, keyDelay, charset;
    bool noAnsi = false;
    app.add_option("FILE", file, "The text file to show, in code page 437")->required()->type_name("");
    app.add_option("SPEED", speed, "Speed factor handed to the module (default 5)")->type_name("");
    app.add_option("-c,--config", config, "Configuration file of the colour keys (default: none)")->type_name("PATH");
    app.add_option("--screen-length", screenLength, "Screen length, 0 to 32767 (default: the terminal's rows)")
        ->type_name("N");
    app.add_flag("--no-ansi", noAnsi, "Show the file plainly, without colours or prompts");
    app.add_option("--pace", pace, "PaceValue; 0 makes animations six times slower (default 1)")->type_name("N");
    app.add_option("--seed", seed, "Seed of the prompt style's random choice (default: random)")->type_name("N");
    app.add_option("--poll-us", pollUs, "Average key poll time in microseconds, 0 to 1000000 (default 200)")
        ->type_name("N");
    app.add_option("--key-delay-polls", keyDelay, "Hold each key back until N polls found none (default 0)")
        ->type_name("N");
    app.add_option("--charset", charset, "cp437 or utf8 (default: utf8 on a UTF-8 terminal)")->type_name("NAME");

    CommandLine result;
    try {
        app.parse(argc, argv);
        Options options;
        options.file = *file;
        options.speed = speed;
        options.configPath = config;
        options.noAnsi = noAnsi;
        if (screenLength)
            options.screenLength = ParseNumber<int16_t>("--screen-length", *screenLength, 0, INT16_MAX);
        if (pace)
            options.pace = ParseNumber<uint32_t>("--pace", *pace, 0, UINT32_MAX);
        if (seed)
            options.seed = ParseNumber<uint32_t>("--seed", *seed, 0, UINT32_MAX);
        if (pollUs)
            options.pollMicroseconds = ParseNumber<uint32_t>("--poll-us", *pollUs, 0, 1'000'000);
        if (keyDelay)
            options.keyDelayPolls = ParseNumber<uint32_t>("--key-delay-polls", *keyDelay, 0, UINT32_MAX);
        if (charset)
            options.charset = ParseCharset(*charset);
        result.options = options;
    } catch (const CLI::RequiredError&) {
        result.exitStatus = ReportUsageProblem("missing FILE");
    } catch (const CLI::ParseError& error) {
        // --help and --version end the run here too, with status 0.
        result.exitStatus = error.get_exit_code() == 0 ? app.exit(error) : ReportUsageProblem(error.what());
    } catch (const UsageProblem& problem) {
        result.exitStatus = ReportUsageProblem(problem.message);
    }
    return result;
}

} // namespace colourpager
