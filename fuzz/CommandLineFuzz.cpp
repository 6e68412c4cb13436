// Fuzzes the command line. The input, split at its zero bytes, is the
// arguments after the program's name; its first piece is also tried alone
// as the HOST:PORT of "--connect=HOST:PORT text.txt".
//
// What must hold: parsing never crashes, prints nothing and gives the same
// every time; it gives either options, or the help or the version to show,
// or one usage problem of one line ending "(see --help)", without a control
// byte. Options in door mode come from arguments that name a
// door option, as the early look at them tells. An accepted --connect holds
// the host and the port one of its arguments wrote. And HOST:PORT alone is
// accepted exactly when it is a host (an address in brackets, else any text
// without a colon, not empty) and a port of decimal digits from 1 to 65535,
// and then gives that host and port.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/ControlBytes.h"
#include "runner/cli/Options.h"

namespace {

using colourpager::ConnectTarget;
using colourpager::Options;

constexpr size_t MostArguments = 64;

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "command_line_fuzz: %s\n", property);
    std::abort();
}

// What a parse gave, and printed on standard output.
struct Parse {
    std::optional<Options> options;
    std::string shown;                  // the help or the version
    std::optional<std::string> problem; // the usage error
    std::string printed;

    bool operator==(const Parse&) const = default;
};

Parse ParseArguments(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "colourpager");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    Parse parse;
    std::ostringstream printed;
    std::streambuf* const standardOutput = std::cout.rdbuf(printed.rdbuf());
    const auto result = colourpager::ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
    std::cout.rdbuf(standardOutput);
    parse.printed = printed.str();
    if (!parse.printed.empty())
        Fail("parsing prints");

    if (!result) {
        const std::string& problem = *(parse.problem = result.Failure().line);
        if (problem.size() <= std::string_view(" (see --help)").size() || !problem.ends_with(" (see --help)"))
            Fail("a usage problem does not end by pointing to --help");
        if (fuzzing::HoldsControl(problem))
            Fail("a usage problem holds a control byte");
    } else if (result->options) {
        parse.options = result->options;
        if (!result->shown.empty())
            Fail("options come with a text to show");
        if (result->options->DoorMode() &&
            !colourpager::NamesADoorOption(static_cast<int>(arguments.size()), argv.data()))
            Fail("door mode from arguments that name no door option");
    } else {
        parse.shown = result->shown;
        if (parse.shown.empty())
            Fail("an end without options shows neither the help nor the version");
    }
    return parse;
}

// The host and port that HOST:PORT writes, when it is one: the port's
// digits after the last colon, the host before them, in brackets when it
// holds a colon.
std::optional<ConnectTarget> Written(std::string_view text)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    if (host.starts_with('[')) {
        if (host.size() < 2 || !host.ends_with(']'))
            return std::nullopt;
        host = host.substr(1, host.size() - 2);
        if (host.find(']') != std::string_view::npos)
            return std::nullopt;
    } else if (host.find(':') != std::string_view::npos) {
        return std::nullopt;
    }
    if (host.empty() || port.empty())
        return std::nullopt;
    uint32_t value = 0;
    for (const char digit : port) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(digit - '0');
        if (value > 65535)
            return std::nullopt;
    }
    if (value == 0)
        return std::nullopt;
    return ConnectTarget{.host = std::string(host), .port = static_cast<uint16_t>(value)};
}

// Whether one of the arguments gives --connect this target.
bool WrittenIn(const std::vector<std::string>& arguments, const ConnectTarget& target)
{
    constexpr std::string_view Option = "--connect";
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        std::optional<std::string_view> value;
        if (argument.starts_with(Option) && argument.size() > Option.size() && argument[Option.size()] == '=')
            value = std::string_view(argument).substr(Option.size() + 1);
        else if (argument == Option && index + 1 < arguments.size())
            value = arguments[index + 1];
        if (value && Written(*value) == target)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    for (size_t at = 0; at <= input.size() && arguments.size() < MostArguments;) {
        const size_t end = std::min(input.find('\0', at), input.size());
        arguments.emplace_back(input.substr(at, end - at));
        at = end + 1;
    }

    const Parse parse = ParseArguments(arguments);
    if (!(ParseArguments(arguments) == parse))
        Fail("the same arguments parse otherwise a second time");
    if (const auto& options = parse.options; options && options->connect) {
        const ConnectTarget& target = *options->connect;
        if (target.host.empty() || target.port == 0)
            Fail("--connect without a host or a port");
        if (!WrittenIn(arguments, target))
            Fail("--connect holds a host and port no argument wrote");
    }

    const std::string& hostAndPort = arguments.front();
    const Parse connect = ParseArguments({"--connect=" + hostAndPort, "text.txt"});
    const std::optional<ConnectTarget> written = Written(hostAndPort);
    const std::optional<ConnectTarget> accepted = connect.options ? connect.options->connect : std::nullopt;
    if (accepted != written)
        Fail(written ? "a HOST:PORT is refused, or read otherwise" : "what is no HOST:PORT is accepted");
    return 0;
}
