// The command line as Options: each option lands in its field, names of
// charsets match without regard to case, the door options put the run in
// door mode, and what is refused is refused with a usage error.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/cli/OptionTable.h"
#include "runner/cli/Options.h"
#include "runner/pace/KeyPace.h"

namespace {

using colourpager::AnsiChoice;
using colourpager::CharsetChoice;
using colourpager::CommandLine;
using colourpager::ConnectTarget;
using colourpager::Options;
using colourpager::Result;
using colourpager::SocketData;

// ParseCommandLine over "colourpager" and the arguments; its usage error,
// if any, is kept in errors as standard error shows it.
Result<CommandLine> Parse(const std::vector<std::string>& arguments, std::string& errors)
{
    // The strings are copied because argv needs char pointers that can be written through, and the
    // list is complete before the first pointer is taken, since adding to it could move the
    // strings.
    std::vector<std::string> texts{"colourpager"};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> vector;
    for (auto& text : texts)
        vector.push_back(text.data());
    vector.push_back(nullptr);
    Result<CommandLine> result = colourpager::ParseCommandLine(static_cast<int>(texts.size()), vector.data());
    // On success errors is emptied, so a test that parses several times does not read an earlier
    // call's message.
    errors = result ? "" : "colourpager: " + result.Failure().line + "\n";
    return result;
}

// expect changes only the fields the row's arguments are to set, so a row also checks that the
// others keep their defaults. doorMode is what DoorMode() has to answer for the same arguments.
struct AcceptedCase {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(Options&)> expect; // applied to the options of "colourpager text.txt"
    bool doorMode;
};

void PrintTo(const AcceptedCase& value, std::ostream* out)
{
    *out << value.name;
}

class AcceptedCommandLine : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLine, GivesTheseOptions)
{
    std::string errors;
    const auto parsed = Parse(GetParam().arguments, errors);
    ASSERT_TRUE(parsed) << errors;
    // options is empty after --help, so it is checked before it is looked into; ASSERT ends the
    // test here instead of reading an empty optional.
    ASSERT_TRUE(parsed->options);
    Options expected;
    expected.file = "text.txt";
    GetParam().expect(expected);
    EXPECT_TRUE(*parsed->options == expected);
    EXPECT_EQ(parsed->options->DoorMode(), GetParam().doorMode);
}

// The rows take the ends of ranges as well as plain values: descriptors 0 and 65535, ports 1 and
// 65535. A value may be an argument of its own or joined to the name by an equals sign.
// "--file-charset Auto" expects no change, since Auto is the default already, and "[::1]:65535"
// gives the host "::1" without its brackets. After "--" the word "-5" is the speed, not an option.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedCommandLine,
    testing::Values(
        AcceptedCase{"FileAlone", {"text.txt"}, [](Options&) {}, false},
        AcceptedCase{"NegativeSpeedAfterDashes", {"text.txt", "--", "-5"}, [](Options& o) { o.speed = "-5"; }, false},
        AcceptedCase{"CharsetInCapitals",
                     {"--charset", "UTF8", "text.txt"},
                     [](Options& o) { o.charset = CharsetChoice::Utf8; },
                     false},
        AcceptedCase{"CharsetAuto",
                     {"--charset", "AUTO", "text.txt"},
                     [](Options& o) { o.charset = CharsetChoice::Auto; },
                     false},
        AcceptedCase{"Ansi", {"--ansi", "text.txt"}, [](Options& o) { o.ansi = AnsiChoice::Ansi; }, false},
        AcceptedCase{"NoAnsi", {"--no-ansi", "text.txt"}, [](Options& o) { o.ansi = AnsiChoice::NoAnsi; }, false},
        AcceptedCase{"Verbose", {"--verbose", "text.txt"}, [](Options& o) { o.verbose = true; }, false},
        AcceptedCase{"StdinLimit",
                     {"--stdin-limit", "4096", "text.txt"},
                     [](Options& o) { o.stdinLimitMegabytes = 4096; },
                     false},
        AcceptedCase{"Check", {"--check", "text.txt"}, [](Options& o) { o.check = true; }, false},
        // A trace is the sysop's, in a door or not: it makes no run a door.
        AcceptedCase{"Trace",
                     {"--trace", "/tmp/node1.trace", "text.txt"},
                     [](Options& o) { o.tracePath = "/tmp/node1.trace"; },
                     false},
        AcceptedCase{"FileCharsetAuto", {"--file-charset", "Auto", "text.txt"}, [](Options&) {}, false},
        AcceptedCase{"FileCharsetCp437",
                     {"--file-charset=CP437", "text.txt"},
                     [](Options& o) { o.fileCharset = CharsetChoice::Cp437; },
                     false},
        AcceptedCase{"FileCharsetUtf8",
                     {"--file-charset", "utf8", "text.txt"},
                     [](Options& o) { o.fileCharset = CharsetChoice::Utf8; },
                     false},
        AcceptedCase{"Recolour", {"--recolour", "text.txt"}, [](Options& o) { o.recolour = true; }, false},
        AcceptedCase{
            "NoFinalPause", {"--no-final-pause", "text.txt"}, [](Options& o) { o.noFinalPause = true; }, false},
        AcceptedCase{"DropFile",
                     {"--dropfile", "/bbs/node1/DOOR32.SYS", "text.txt"},
                     [](Options& o) { o.dropFile = "/bbs/node1/DOOR32.SYS"; },
                     true},
        AcceptedCase{"SocketLowest", {"--socket", "0", "text.txt"}, [](Options& o) { o.socketDescriptor = 0; }, true},
        AcceptedCase{
            "SocketHighest", {"--socket", "65535", "text.txt"}, [](Options& o) { o.socketDescriptor = 65535; }, true},
        AcceptedCase{"Telnet", {"--telnet", "text.txt"}, [](Options& o) { o.telnet = true; }, true},
        AcceptedCase{"ConnectIpv4",
                     {"--connect", "127.0.0.1:5000", "text.txt"},
                     [](Options& o) { o.connect = ConnectTarget{.host = "127.0.0.1", .port = 5000}; },
                     true},
        AcceptedCase{"ConnectIpv6InBrackets",
                     {"--connect=[::1]:65535", "text.txt"},
                     [](Options& o) { o.connect = ConnectTarget{.host = "::1", .port = 65535}; },
                     true},
        AcceptedCase{"ConnectName",
                     {"--connect", "bbs.example.org:1", "text.txt"},
                     [](Options& o) { o.connect = ConnectTarget{.host = "bbs.example.org", .port = 1}; },
                     true},
        AcceptedCase{"ConnectWithTelnetData",
                     {"--connect", "localhost:2323", "--socket-data", "telnet", "text.txt"},
                     [](Options& o) {
                         // The text after the colon becomes the port as a number and the rest the
                         // host; --socket-data is accepted because --connect makes the run a door.
                         o.connect = ConnectTarget{.host = "localhost", .port = 2323};
                         o.socketData = SocketData::Telnet;
                     },
                     true},
        AcceptedCase{"SocketDataRawInCapitals",
                     {"--socket", "3", "--socket-data", "RAW", "text.txt"},
                     [](Options& o) {
                         // The word is matched without regard to case, as the charset names are:
                         // RAW gives the same value as raw in the row below.
                         o.socketDescriptor = 3;
                         o.socketData = SocketData::Raw;
                     },
                     true},
        // A stdio door's standard input may be a socket; on a terminal the option is ignored.
        AcceptedCase{"SocketDataInAStdioDoor",
                     {"--dropfile", "door.sys", "--socket-data", "raw", "text.txt"},
                     [](Options& o) {
                         o.dropFile = "door.sys";
                         o.socketData = SocketData::Raw;
                     },
                     true},
        // The limits alone keep a local or SSH run local.
        AcceptedCase{"IdleTimeoutNever",
                     {"--idle-timeout", "0", "text.txt"},
                     [](Options& o) { o.idleTimeoutSeconds = 0; },
                     false},
        AcceptedCase{
            "TimeLeft", {"--time-left", "600", "text.txt"}, [](Options& o) { o.timeLeftSeconds = 600; }, false},
        AcceptedCase{"EveryDoorOptionButTelnet",
                     {"--dropfile", "DOOR.SYS", "--socket", "7", "--idle-timeout", "60", "--time-left", "4294967295",
                      "text.txt", "3"},
                     [](Options& o) {
                         // The speed is the second operand and is kept as text, as "-5" is above.
                         // A drop file and a socket may be given together, unlike --connect and
                         // --socket.
                         o.speed = "3";
                         o.dropFile = "DOOR.SYS";
                         o.socketDescriptor = 7;
                         o.idleTimeoutSeconds = 60;
                         // The highest value 32 unsigned bits hold, which is also the top of the
                         // range the parser names for --idle-timeout.
                         o.timeLeftSeconds = 4294967295u;
                     },
                     true}),
    [](const testing::TestParamInfo<AcceptedCase>& param) { return std::string{param.param.name}; });

// errors is the whole of what Parse fills in, prefix and line feed included, so a row fixes the
// message's wording as well as the refusal.
struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string errors;
};

void PrintTo(const RefusedCase& value, std::ostream* out)
{
    *out << value.name;
}

class RefusedCommandLine : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, IsAUsageError)
{
    std::string errors;
    const auto parsed = Parse(GetParam().arguments, errors);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(errors, GetParam().errors);
}

// Numbers are refused one step past their range or when they are not plain digits: 65536 for
// --socket, 0 for a port or for --stdin-limit, "+80" with its sign, "-1" for the idle timeout.
// "::1:5000" could be read as an address with or without a port, which is why brackets are asked
// for. Two options that each name the same thing are refused, not settled in favour of one. In the
// last row a line feed inside the value is shown as a backslash and an n, so the message stays on
// one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommandLine,
    testing::Values(
        RefusedCase{"AnsiAndNoAnsi",
                    {"--ansi", "--no-ansi", "text.txt"},
                    "colourpager: --ansi and --no-ansi together: one says the caller takes the colours, the other "
                    "that they do not (see --help)\n"},
        RefusedCase{"UnknownCharset",
                    {"--charset", "latin1", "text.txt"},
                    "colourpager: --charset: \"latin1\" is not cp437, utf8 or auto (see --help)\n"},
        RefusedCase{"SocketPastTheHighest",
                    {"--socket", "65536", "text.txt"},
                    "colourpager: --socket: \"65536\" is not a whole number from 0 to 65535 (see --help)\n"},
        RefusedCase{"ConnectWithoutPort",
                    {"--connect", "127.0.0.1", "text.txt"},
                    "colourpager: --connect: \"127.0.0.1\" has no port (HOST:PORT) (see --help)\n"},
        RefusedCase{"ConnectWithEmptyPort",
                    {"--connect", "[::1]:", "text.txt"},
                    "colourpager: --connect: \"[::1]:\" has no port (HOST:PORT) (see --help)\n"},
        RefusedCase{"ConnectPortZero",
                    {"--connect", "127.0.0.1:0", "text.txt"},
                    "colourpager: --connect: \"127.0.0.1:0\" has port \"0\", not a whole number from 1 to 65535 "
                    "(see --help)\n"},
        RefusedCase{"ConnectPortPastTheHighest",
                    {"--connect", "127.0.0.1:70000", "text.txt"},
                    "colourpager: --connect: \"127.0.0.1:70000\" has port \"70000\", not a whole number from 1 to "
                    "65535 (see --help)\n"},
        RefusedCase{"ConnectPortWithSign",
                    {"--connect", "127.0.0.1:+80", "text.txt"},
                    "colourpager: --connect: \"127.0.0.1:+80\" has port \"+80\", not a whole number from 1 to "
                    "65535 (see --help)\n"},
        RefusedCase{"ConnectWithoutHost",
                    {"--connect", ":5000", "text.txt"},
                    "colourpager: --connect: \":5000\" has no host before the port (see --help)\n"},
        RefusedCase{"ConnectIpv6WithoutBrackets",
                    {"--connect", "::1:5000", "text.txt"},
                    "colourpager: --connect: \"::1:5000\" is not HOST:PORT (an IPv6 address goes in brackets: "
                    "[::1]:PORT) (see --help)\n"},
        RefusedCase{"ConnectBracketNotClosed",
                    {"--connect", "[::1:5000", "text.txt"},
                    "colourpager: --connect: \"[::1:5000\" has no ] after the IPv6 address (see --help)\n"},
        RefusedCase{"ConnectWithSocket",
                    {"--socket", "3", "--connect", "127.0.0.1:5000", "text.txt"},
                    "colourpager: --connect and --socket together: each names the caller's connection (see "
                    "--help)\n"},
        RefusedCase{"ConnectWithTelnet",
                    {"--telnet", "--connect", "127.0.0.1:5000", "text.txt"},
                    "colourpager: --connect and --telnet together: each names the caller's connection (see "
                    "--help)\n"},
        RefusedCase{"SocketDataUnknown",
                    {"--socket", "3", "--socket-data", "binary", "text.txt"},
                    "colourpager: --socket-data: \"binary\" is not telnet or raw (see --help)\n"},
        RefusedCase{"SocketDataInALocalRun",
                    {"--socket-data", "raw", "text.txt"},
                    "colourpager: --socket-data without a door option: a local run has no socket to the caller (see "
                    "--help)\n"},
        RefusedCase{"SocketDataWithTelnet",
                    {"--telnet", "--socket-data", "telnet", "text.txt"},
                    "colourpager: --socket-data and --telnet together: --telnet always speaks telnet (see "
                    "--help)\n"},
        RefusedCase{
            "TelnetTwice", {"--telnet", "--telnet", "text.txt"}, "colourpager: --telnet given twice (see --help)\n"},
        RefusedCase{
            "FlagWithValue", {"--no-ansi=false", "text.txt"}, "colourpager: --no-ansi takes no value (see --help)\n"},
        RefusedCase{"IdleTimeoutNegative",
                    {"--idle-timeout=-1", "text.txt"},
                    "colourpager: --idle-timeout: \"-1\" is not a whole number from 0 to 4294967295 (see --help)\n"},
        RefusedCase{"StdinLimitNone",
                    {"--stdin-limit", "0", "-"},
                    "colourpager: --stdin-limit: \"0\" is not a whole number from 1 to 4096 (see --help)\n"},
        RefusedCase{"TimeLeftWithoutValue",
                    {"text.txt", "--time-left"},
                    "colourpager: --time-left needs a value (see --help)\n"},
        RefusedCase{"LogWithSyslog",
                    {"--syslog", "--log", "door.log", "text.txt"},
                    "colourpager: --log and --syslog together: each names where the session's line goes (see "
                    "--help)\n"},
        RefusedCase{"LogPathEmpty", {"--log", "", "text.txt"}, "colourpager: --log: the path is empty (see --help)\n"},
        RefusedCase{
            "TracePathEmpty", {"--trace", "", "text.txt"}, "colourpager: --trace: the path is empty (see --help)\n"},
        RefusedCase{"FileCharsetValueEscaped",
                    {"--file-charset", "utf\n8", "text.txt"},
                    "colourpager: --file-charset: \"utf\\n8\" is not cp437, utf8 or auto, nor a charset the C library "
                    "knows (iconv --list names them) (see --help)\n"}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return std::string{param.param.name}; });

// --help is what a user reads first: it says how to call the program and
// names every option the command line takes, in lines that fit a terminal
// 80 columns wide.
TEST(CommandLine, HelpNamesEveryOptionWithinEightyColumns)
{
    std::string errors;
    const auto parsed = Parse({"--help"}, errors);
    ASSERT_TRUE(parsed) << errors;
    // --help yields its text in shown and leaves options empty, so a caller can tell it from a
    // run.
    EXPECT_FALSE(parsed->options);
    const std::string& help = parsed->shown;
    EXPECT_TRUE(help.starts_with("Usage: colourpager [OPTIONS] FILE [SPEED]\n")) << help;
    // This list is written out by hand, apart from the option table, so an option dropped from
    // both the table and the help is still noticed here; the test of the table below starts from
    // the table instead.
    for (const char* option : {"-c, --config",   "--screen-length", "--no-ansi", "--charset",     "--file-charset",
                               "--recolour",     "--poll-us",       "--pace",    "--seed",        "--key-delay-polls",
                               "--dropfile",     "--socket",        "--connect", "--socket-data", "--telnet",
                               "--idle-timeout", "--time-left",     "--ansi",    "--verbose",     "--no-final-pause",
                               "--log",          "--syslog",        "--check",   "-h, --help",    "--version",
                               "--stdin-limit",  "--options",       "--trace"}) {
        SCOPED_TRACE(option);
        // The two spaces before and the one after make the match exact: "--socket" is not found in
        // "--socket-data", nor "--ansi" in "--no-ansi".
        EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos);
    }
    size_t lineStart = 0;
    // Each round takes one line, from lineStart to the next line feed, and moves lineStart just
    // past it. The last search finds nothing and ends the loop.
    for (size_t lineEnd = help.find('\n'); lineEnd != std::string::npos; lineEnd = help.find('\n', lineStart)) {
        // The line feed is not counted, so a line may have 79 characters at most, which leaves the
        // last column free.
        EXPECT_LT(lineEnd - lineStart, 80u) << help.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
    }
    // lineStart is now just past the last line feed, which is the end of the text only if nothing
    // follows: two lines of two letters, both ended, give 6 of 6; without the last line feed it
    // would be 3 of 5.
    EXPECT_EQ(lineStart, help.size()) << "the help ends with a line feed";
}

// What --help says of --poll-us 0 is what the pace does.
TEST(CommandLine, HelpSaysHowOftenAPollWithoutAPaceLooks)
{
    std::string errors;
    const auto parsed = Parse({"--help"}, errors);
    ASSERT_TRUE(parsed) << errors;
    const std::string& help = parsed->shown;
    // The number comes from KeyPace's own constant, so the test fails if the help gives another
    // one. The phrase has to stand unbroken on one line of the help, as a line feed between its
    // words would not match.
    const std::string looks = "only one poll in " + std::to_string(colourpager::KeyPace::PollsPerLookWithoutPace) +
                              " looks for keys";
    EXPECT_NE(help.find(looks), std::string::npos) << help;
}

// --file-charset takes any charset the C library knows, and says so of
// one it does not.
TEST(CommandLine, FileCharsetTakesAnyCharsetTheLibraryKnows)
{
    std::string errors;
    const auto latin = Parse({"--file-charset", "latin1", "news.txt"}, errors);
    ASSERT_TRUE(latin) << errors;
    EXPECT_EQ(latin->options->fileCharsetName, "latin1");
    // A charset of the library's is kept by name and the choice stays Auto, so code that looks at
    // fileCharset alone cannot tell latin1 from no option at all; fileCharsetName has to be read
    // with it.
    EXPECT_EQ(latin->options->fileCharset, colourpager::CharsetChoice::Auto);
    // The option's own names go to the choice and leave the name empty, in capitals too, so a
    // value never has to be looked up in both fields.
    const auto utf8 = Parse({"--file-charset", "UTF8", "news.txt"}, errors);
    ASSERT_TRUE(utf8) << errors;
    EXPECT_EQ(utf8->options->fileCharset, colourpager::CharsetChoice::Utf8);
    EXPECT_EQ(utf8->options->fileCharsetName, "");
    EXPECT_FALSE(Parse({"--file-charset", "no-such-charset", "news.txt"}, errors));
    // Only the part that names the value and the reason is looked for, so the prefix and the hint
    // at --help are not checked here.
    EXPECT_NE(errors.find("--file-charset: \"no-such-charset\" is not cp437, utf8 or auto, nor a charset the C "
                          "library knows (iconv --list names them)"),
              std::string::npos)
        << errors;
}

// The table the parser reads is the one --help describes: an option added
// to it is added to the help too.
TEST(CommandLine, HelpNamesEveryOptionOfTheTable)
{
    std::string errors;
    const auto parsed = Parse({"--help"}, errors);
    ASSERT_TRUE(parsed) << errors;
    for (const colourpager::OptionRow& row : colourpager::OptionRows()) {
        // The help puts a space after the comma between two names, and this puts it into the row's
        // text: a row "-c,--config" is looked for as "-c, --config". A row with one name is left
        // as it is.
        std::string shown{row.names};
        if (const size_t comma = shown.find(','); comma != std::string::npos)
            shown.insert(comma + 1, " ");
        SCOPED_TRACE(shown);
        // The line feed and two spaces in front ask for the option at the start of a line of its
        // own, so a mention of it inside another option's description does not count.
        EXPECT_NE(parsed->shown.find("\n  " + shown + " "), std::string::npos);
    }
}

// Before the command line is parsed, whether it is a door's: where its
// usage error may be shown.
TEST(NamesADoorOption, LooksAtTheOptionsBeforeTheirEnd)
{
    // The arguments come by value because the pointers need strings that can be written to; the
    // strings live until the lambda returns, so the pointers hold for the whole call.
    const auto names = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "colourpager");
        std::vector<char*> vector;
        for (auto& text : arguments)
            vector.push_back(text.data());
        vector.push_back(nullptr);
        return colourpager::NamesADoorOption(static_cast<int>(arguments.size()), vector.data());
    };
    EXPECT_TRUE(names({"--dropfile", "door.sys", "news.txt"}));
    // An unknown option does not stop the answer: the line may be one the parser will refuse, and
    // that refusal is just what the answer is needed for.
    EXPECT_TRUE(names({"--telnet", "--bogus"}));
    // The limits apply in a local run too, so they name no door in either form, joined or apart.
    EXPECT_FALSE(names({"--time-left=60", "--idle-timeout", "60", "news.txt"}));
    EXPECT_TRUE(names({"--socket", "3", "news.txt"}));
    // --socket-data alone makes no run a door. The match is on the whole name, so neither it nor
    // "--telnetx" counts as the shorter option it begins with.
    EXPECT_FALSE(names({"--socket-data", "raw", "news.txt"}));
    EXPECT_FALSE(names({"--telnetx", "news.txt"}));
    // After "--" the words are operands, so "--telnet" there is no option.
    EXPECT_FALSE(names({"news.txt", "--", "--telnet"}));
    EXPECT_FALSE(names({"--log", "x.log", "news.txt"}));
}

} // namespace
