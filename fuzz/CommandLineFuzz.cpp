// Fuzzes the command line. The input, split at its zero bytes, is the
// arguments after the program's name; its first piece is also tried alone
// as the HOST:PORT of "--connect=HOST:PORT text.txt".
//
// What must hold: parsing never crashes and gives the same every time; it
// gives either options, printing and reporting nothing, or exit status 0
// after printing the help or the version, or exit status 2 with one usage
// problem of one line ending "(see --help)", without a control byte, and
// nothing printed. Options in door mode come from arguments that name a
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

using colourpager::CommandLine;
using colourpager::ConnectTarget;

constexpr size_t MostArguments = 64;

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "command_line_fuzz: %s\n", property);
    std::abort();
}

// What a parse gave, and said on standard output and to the reporter.
struct Parse {
    CommandLine commandLine;
    std::string printed;
    std::vector<std::string> problems;

    bool operator==(const Parse& other) const
    {
        return commandLine.options == other.commandLine.options &&
               commandLine.exitStatus == other.commandLine.exitStatus && printed == other.printed &&
               problems == other.problems;
    }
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
    parse.commandLine = colourpager::ParseCommandLine(
        static_cast<int>(arguments.size()), argv.data(),
        [&parse](const std::string& line) { parse.problems.push_back(line); });
    std::cout.rdbuf(standardOutput);
    parse.printed = printed.str();

    const CommandLine& result = parse.commandLine;
    if (result.options) {
        if (result.exitStatus != 0 || !parse.printed.empty() || !parse.problems.empty())
            Fail("options come with an exit status, printing or a problem");
        if (result.options->DoorMode() &&
            !colourpager::NamesADoorOption(static_cast<int>(arguments.size()), argv.data()))
            Fail("door mode from arguments that name no door option");
    } else if (result.exitStatus == 0) {
        if (parse.printed.empty() || !parse.problems.empty())
            Fail("an end without options prints neither the help nor the version");
    } else if (result.exitStatus == 2) {
        if (parse.problems.size() != 1 || !parse.printed.empty())
            Fail("a usage error gives other than one problem, or prints");
        const std::string& problem = parse.problems.front();
        if (problem.size() <= std::string_view(" (see --help)").size() || !problem.ends_with(" (see --help)"))
            Fail("a usage problem does not end by pointing to --help");
        if (fuzzing::HoldsControl(problem))
            Fail("a usage problem holds a control byte");
    } else {
        Fail("an exit status other than 0 or 2");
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
    if (const auto& options = parse.commandLine.options; options && options->connect) {
        const ConnectTarget& target = *options->connect;
        if (target.host.empty() || target.port == 0)
            Fail("--connect without a host or a port");
        if (!WrittenIn(arguments, target))
            Fail("--connect holds a host and port no argument wrote");
    }

    const std::string& hostAndPort = arguments.front();
    const Parse connect = ParseArguments({"--connect=" + hostAndPort, "text.txt"});
    const std::optional<ConnectTarget> written = Written(hostAndPort);
    const std::optional<ConnectTarget> accepted = connect.commandLine.options ? connect.commandLine.options->connect
                                                                              : std::nullopt;
    if (accepted != written)
        Fail(written ? "a HOST:PORT is refused, or read otherwise" : "what is no HOST:PORT is accepted");
    return 0;
}
