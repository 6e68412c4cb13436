// Bad use: one line on standard error naming the problem, the documented
// exit status, and nothing on standard output. A configuration's warnings
// name the file and the line; one that is too long ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <sys/resource.h>

#include "tests/e2e/Child.h"

namespace e2e {
namespace {

// One row of the table below: a command line and the whole outcome expected of it. In these rows,
// status 2 goes with a command line or configuration that is refused, and status 1 with a FILE
// that cannot be opened or read.
struct BadUseCase {
    const char* name;
    std::vector<std::string> arguments; // "FILE" stands for a readable text file
    int status;
    std::string line; // all that goes to standard error, but its line feed
};

// Failures name the case, not its bytes.
void PrintTo(const BadUseCase& value, std::ostream* out)
{
    *out << value.name;
}

// Carries no state of its own: it ties the parameter type to the test body, so a new case is only
// another row in the table.
class BadUse : public testing::TestWithParam<BadUseCase> {};

// Runs the program once per row and compares status, standard output and standard error exactly,
// so an extra warning or a second line fails the case as surely as a wrong message.
TEST_P(BadUse, IsReportedInOneLine)
{
    // Must outlive the run: its destructor deletes the file that the child is given to open.
    TempFile text("Some text.\n");
    // A copy, since the parameter is const and shared, while the next step rewrites elements.
    std::vector<std::string> arguments = GetParam().arguments;
    // Only an argument that is exactly "FILE" is replaced by the real path; one that merely
    // contains the word stays as written. Rows that name a nonexistent path pass through
    // unchanged.
    std::replace(arguments.begin(), arguments.end(), std::string{"FILE"}, text.Path());
    const PipeRun run = RunWithPipes(arguments);
    // The status is filled in only when both pipes ended before the deadline; a run that had to be
    // killed keeps the initial value of PipeRun.
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.output, "");
    // The rows leave out the final line feed, so it is added here; a message without one fails.
    EXPECT_EQ(run.errors, GetParam().line + "\n");
}

// Some rows also fix which check comes first. UnknownOptionBeforeMissingFile passes only "-V", so
// the unknown option must win over the absent FILE. ShortAndLongFormOfOneOption gives "-c" and
// then "--config", and expects the repetition to be reported under the long name. The lambda at
// the end turns each name into part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadUse,
    testing::Values(
        BadUseCase{"UnknownLongOption", {"--bogus", "FILE"}, 2, "colourpager: unknown option --bogus (see --help)"},
        BadUseCase{
            "UnknownLongOptionWithValue", {"--bogus=3", "FILE"}, 2, "colourpager: unknown option --bogus (see --help)"},
        BadUseCase{"UnknownShortOption", {"-x", "FILE"}, 2, "colourpager: unknown option -x (see --help)"},
        BadUseCase{"UnknownOptionBeforeMissingFile", {"-V"}, 2, "colourpager: unknown option -V (see --help)"},
        BadUseCase{"OptionTwice",
                   {"--poll-us", "50", "--poll-us", "60", "FILE"},
                   2,
                   "colourpager: --poll-us given twice (see --help)"},
        BadUseCase{"ShortAndLongFormOfOneOption",
                   {"-c", "a.ini", "--config", "b.ini", "FILE"},
                   2,
                   "colourpager: --config given twice (see --help)"},
        BadUseCase{"OptionWithoutValue", {"FILE", "--seed"}, 2, "colourpager: --seed needs a value (see --help)"},
        BadUseCase{"SocketWithTelnet",
                   {"--socket", "3", "--telnet", "FILE"},
                   2,
                   "colourpager: --socket and --telnet together: one says the BBS has negotiated the connection, "
                   "the other that colourpager must (see --help)"},
        // Malformed before anything is opened or connected.
        BadUseCase{"ConnectWithoutPort",
                   {"--connect", "127.0.0.1", "FILE"},
                   2,
                   "colourpager: --connect: \"127.0.0.1\" has no port (HOST:PORT) (see --help)"},
        BadUseCase{"ConnectPortZero",
                   {"--connect", "127.0.0.1:0", "FILE"},
                   2,
                   "colourpager: --connect: \"127.0.0.1:0\" has port \"0\", not a whole number from 1 to 65535 (see "
                   "--help)"},
        BadUseCase{"ConnectPortPastTheHighest",
                   {"--connect", "127.0.0.1:70000", "FILE"},
                   2,
                   "colourpager: --connect: \"127.0.0.1:70000\" has port \"70000\", not a whole number from 1 to "
                   "65535 (see --help)"},
        BadUseCase{"MissingFile",
                   {"--poll-us", "50"},
                   2,
                   "colourpager: missing FILE; usage: colourpager [OPTIONS] FILE [SPEED] (see --help)"},
        BadUseCase{"TooManyArguments",
                   {"FILE", "5", "extra"},
                   2,
                   "colourpager: unexpected argument \"extra\" after FILE and SPEED (see --help)"},
        BadUseCase{"NotANumber",
                   {"--poll-us", "fast", "FILE"},
                   2,
                   "colourpager: --poll-us: \"fast\" is not a whole number from 0 to 1000000 (see --help)"},
        BadUseCase{"NumberOutOfRange",
                   {"--screen-length", "40000", "FILE"},
                   2,
                   "colourpager: --screen-length: \"40000\" is not a whole number from 0 to 32767 (see --help)"},
        BadUseCase{"NegativeNumber",
                   {"--seed=-1", "FILE"},
                   2,
                   "colourpager: --seed: \"-1\" is not a whole number from 0 to 4294967295 (see --help)"},
        BadUseCase{"UnknownCharset",
                   {"--charset", "latin1", "FILE"},
                   2,
                   "colourpager: --charset: \"latin1\" is not cp437, utf8 or auto (see --help)"},
        BadUseCase{"UnknownFileCharset",
                   {"--file-charset", "latin-9000", "FILE"},
                   2,
                   "colourpager: --file-charset: \"latin-9000\" is not cp437, utf8 or auto, nor a charset the C "
                   "library knows (iconv --list names them) (see --help)"},
        // Accepted names in capitals: the run gets as far as opening FILE.
        BadUseCase{"CharsetInCapitalsAccepted",
                   {"--charset", "UTF8", "/nonexistent/bulletin.txt"},
                   1,
                   "colourpager: \"/nonexistent/bulletin.txt\": No such file or directory"},
        BadUseCase{"FileCharsetInCapitalsAccepted",
                   {"--file-charset", "Auto", "/nonexistent/bulletin.txt"},
                   1,
                   "colourpager: \"/nonexistent/bulletin.txt\": No such file or directory"},
        BadUseCase{"UnreadableConfiguration",
                   {"--config", "/nonexistent/colourpager.ini", "FILE"},
                   2,
                   "colourpager: \"/nonexistent/colourpager.ini\": No such file or directory"},
        BadUseCase{"UnopenableFile",
                   {"/nonexistent/bulletin.txt"},
                   1,
                   "colourpager: \"/nonexistent/bulletin.txt\": No such file or directory"},
        BadUseCase{"EmptyFileName", {""}, 1, "colourpager: \"\": No such file or directory"},
        BadUseCase{"FileNameWithQuoteAndControlBytes",
                   {"/nonexistent/\"new\"\n\x1b[1m.txt"},
                   1,
                   "colourpager: \"/nonexistent/\\\"new\\\"\\n\\x1b[1m.txt\": No such file or directory"},
        BadUseCase{"DirectoryAsFile", {"/"}, 1, "colourpager: \"/\": Is a directory"},
        BadUseCase{"UnopenableFilePlainly",
                   {"--no-ansi", "/nonexistent/bulletin.txt"},
                   1,
                   "colourpager: \"/nonexistent/bulletin.txt\": No such file or directory"}),
    [](const testing::TestParamInfo<BadUseCase>& param) { return std::string{param.param.name}; });

// One configuration file and the warnings it must cause. A row with status 0 may still have lines:
// those warnings do not stop the run.
struct ConfigurationCase {
    const char* name;
    std::string contents; // of the configuration file; "/dev/zero" itself is named by path
    int status;
    // In the order they are written, without line feeds. Each entry must contain "CONFIG", because
    // the test replaces that word without first checking that it is there.
    std::vector<std::string> lines; // on standard error; "CONFIG" stands for the file's quoted name
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as the
// struct. It keeps the contents, over a megabyte in one case, out of failure messages.
void PrintTo(const ConfigurationCase& value, std::ostream* out)
{
    *out << value.name;
}

const std::string AllColours = "Color1 = 1\nColor2 = 2\nColor3 = 3\nColor4 = 4\nColor5 = 5\nColor6 = 6\nColor7 = 7\n";
// Serves both as a path and as the marker in a row's contents that tells the test to use the
// device itself.
const std::string DevZero = "/dev/zero";

// Builds the case in a loop, so that the line numbers in the file and in the expected warnings
// come from the same counter.
ConfigurationCase ManyBadLines()
{
    ConfigurationCase c{"ManyBadLinesReportTwentyAndTheCount", AllColours, 0, {}};
    // Writes 25 bad lines, numbered 8 to 32, after the seven good ones.
    for (int line = 8; line < 8 + 25; ++line) {
        c.contents += "bad line " + std::to_string(line) + "\n";
        if (line < 8 + 20)
            c.lines.push_back("colourpager: CONFIG:" + std::to_string(line) +
                              ": not a \"Key = Value\" line, a comment or a [section], skipped");
    }
    c.lines.push_back("colourpager: CONFIG: ... and 5 more bad lines");
    return c;
}

class Configuration : public testing::TestWithParam<ConfigurationCase> {};

// The test's children are colourpager runs only: the largest peak memory of
// those waited for bounds this run's.
long LargestChildPeakKilobytes()
{
    // Zeroed first, so a failed call gives 0 rather than an indeterminate value.
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    // On Linux this is in kilobytes, and for children it is the largest single peak, not a sum.
    return usage.ru_maxrss;
}

// Gives each configuration to a run with a readable text, then checks the warnings, the status and
// the memory used.
TEST_P(Configuration, GetsTheseWarnings)
{
    TempFile text("Some text.\n");
    TempFile config(GetParam().contents, "my.ini");
    // In the device case the temporary file holds only the marker text and goes unused; the child
    // gets the device's path instead.
    const std::string path = GetParam().contents == DevZero ? DevZero : config.Path();
    const PipeRun run = RunWithPipes({"-c", path, text.Path()});
    EXPECT_EQ(run.status, GetParam().status);

    std::string expected;
    // Each line is copied because replace changes it in place. The 6 is the length of "CONFIG":
    // "colourpager: CONFIG:9: ..." becomes "colourpager: "<path>":9: ...". A line without the word
    // would make replace throw std::out_of_range.
    for (std::string line : GetParam().lines)
        expected += line.replace(line.find("CONFIG"), 6, "\"" + path + "\"") + "\n";
    // With no lines in the row the expected text is empty, so the run must then give no warning at
    // all.
    EXPECT_EQ(run.errors, expected);
    // Only a refused configuration must leave standard output empty; with status 0 the run goes on
    // to show the text.
    if (GetParam().status == 2) {
        EXPECT_EQ(run.output, "");
    }
    // 64 * 1024 kilobytes is 64 MB. This matters most for the endless device, which can be refused
    // within the bound only if reading stops early. The peak covers earlier children of this test
    // process too, so one large run also fails the cases after it.
    EXPECT_LT(LargestChildPeakKilobytes(), 64 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Configuration,
    testing::Values(
        ConfigurationCase{"EveryColourGiven", AllColours, 0, {}},
        ConfigurationCase{"BritishSpellingAccepted",
                          "Colour1 = 1\nCOLOUR2 = 2\ncolour3 = 3\nColour4 = 4\nColour5 = 5\nColour6 = 6\nColour7 = 7\n",
                          0,
                          {}},
        ConfigurationCase{"UnknownKey",
                          "[colours]\n" + AllColours + "Colour8 = 1\n",
                          0,
                          {"colourpager: CONFIG:9: unknown key \"Colour8\", skipped: the keys are Color1 to Color7"}},
        ConfigurationCase{"SomeKeysMissing",
                          "Color1 = 14\nColor2 = 15\n",
                          0,
                          {"colourpager: CONFIG: Color3, Color4, Color5, Color6 and Color7 missing: they read as 0, "
                           "black"}},
        ManyBadLines(),
        ConfigurationCase{"LongerThanTheLimit",
                          AllColours + std::string(1024 * 1024, '\n'),
                          2,
                          {"colourpager: CONFIG: longer than 1 MB"}},
        ConfigurationCase{"EndlessDevZero", DevZero, 2, {"colourpager: CONFIG: longer than 1 MB"}}),
    [](const testing::TestParamInfo<ConfigurationCase>& param) { return std::string{param.param.name}; });

// Looks for each name as plain text anywhere in the help, so wording and order are free here; the
// golden copy below fixes those. Pairs such as "-c, --config" must appear in just that form.
TEST(CommandLine, HelpNamesEveryOptionWithinEightyColumns)
{
    const PipeRun run = RunWithPipes({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    for (const char* option :
         {"FILE",           "SPEED",      "-c, --config", "--screen-length", "--no-ansi", "--charset",
          "--file-charset", "--recolour", "--pace",       "--seed",          "--poll-us", "--key-delay-polls",
          "--dropfile",     "--socket",   "--connect",    "--socket-data",   "--telnet",  "--idle-timeout",
          "--time-left",    "-h, --help", "--version"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    std::istringstream lines(run.output);
    int number = 0;
    // getline drops the line feed, so the limit of 80 applies to the bytes of the text alone.
    for (std::string line; std::getline(lines, line);) {
        ++number;
        EXPECT_LE(line.size(), 80u) << "line " << number << ": " << line;
    }
    // Without this, empty or cut-off help would pass the width check, since the loop would have
    // little or nothing to measure.
    EXPECT_GT(number, 20);
}

// --help is written by hand, and the man page is held to it: any change to
// it is made on purpose, in tests/data/help.txt too.
TEST(CommandLine, HelpIsItsGoldenCopy)
{
    std::ifstream golden(std::string(TEST_DATA_DIR) + "/help.txt", std::ios::binary);
    // Stops the test here, so a missing file is reported as such and not as a difference from an
    // empty text.
    ASSERT_TRUE(golden) << "no tests/data/help.txt";
    // Reads the file byte for byte, white space included, so the comparison also covers trailing
    // blanks and the last line feed.
    const std::string expected{std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()};
    const PipeRun run = RunWithPipes({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, expected);
}

// Checks only the name and the space after it, so a new version number does not break the test.
TEST(CommandLine, VersionNamesTheProgram)
{
    const PipeRun run = RunWithPipes({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.starts_with("colourpager ")) << run.output;
}

} // namespace
} // namespace e2e
