// Options from a file: each of its forms read as the command line's option,
// the command line winning over it, every mistake a usage error naming the
// file and the line; and the log a usage error goes to, read out of a line
// that may not parse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "runner/cli/Options.h"

namespace {

using colourpager::AnsiChoice;
using colourpager::CharsetChoice;
using colourpager::CommandLine;
using colourpager::NamedLog;
using colourpager::OptionFromFile;
using colourpager::Options;
using colourpager::Result;

// The arguments as a vector of argv's, "colourpager" in front.
class Arguments {
public:
    explicit Arguments(std::vector<std::string> arguments) : texts_(std::move(arguments))
    {
        // The name goes in before a pointer is taken: inserting moves the strings, and a short
        // string keeps its characters inside itself, so a pointer taken earlier would dangle.
        texts_.insert(texts_.begin(), "colourpager");
        for (auto& text : texts_)
            vector_.push_back(text.data());
        // A null pointer closes the list as it does for main. Count() goes by texts_ and leaves
        // the null out: two arguments give a count of 3 and four pointers.
        vector_.push_back(nullptr);
    }
    int Count() const { return static_cast<int>(texts_.size()); }
    char** Vector() { return vector_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> vector_;
};

// A folder of the test's own, for its options files.
class OptionsFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the six X's in place, so the pattern has to be a
        // string that can be changed, and afterwards it is the folder's path.
        std::string pattern = (std::filesystem::temp_directory_path() / "colourpager-options-XXXXXX").string();
        // A failure here ends SetUp before directory_ is set and keeps the test's body from
        // running. TearDown still runs, and an empty path gives it nothing to remove.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    std::string Write(const std::string& bytes, const std::string& name = "door.opts") const
    {
        const std::string path = (directory_ / name).string();
        // Binary mode keeps the bytes as given, carriage returns included. The stream is a
        // temporary that closes at the end of this statement, so the file is complete before its
        // path is used.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The command line's arguments, "OPTS" standing for the path; its usage
    // error, if any, in errors with the path's place as "OPTS" again.
    Result<CommandLine> Parse(std::vector<std::string> arguments, const std::string& path, std::string& errors) const
    {
        // "OPTS" is searched for inside each argument, not compared with the whole of it, so that
        // "--options=OPTS" works as well as "OPTS" by itself.
        for (auto& argument : arguments)
            if (const size_t at = argument.find("OPTS"); at != std::string::npos)
                argument.replace(at, 4, path);
        Arguments line(arguments);
        Result<CommandLine> result = colourpager::ParseCommandLine(line.Count(), line.Vector());
        errors = result ? "" : result.Failure().line;
        // An empty path is found at position 0 of any text, and replacing it would put "OPTS" in
        // front of the message; the check leaves the message for an empty path as it is.
        if (const size_t at = errors.find(path); !path.empty() && at != std::string::npos)
            errors.replace(at, path.size(), "OPTS");
        return result;
    }

    std::filesystem::path directory_;
};

struct TakenCase {
    const char* name;
    std::string file;
    std::vector<std::string> arguments;   // "OPTS" stands for the file
    std::function<void(Options&)> expect; // applied to the options of "colourpager news.txt"
};

// GoogleTest finds this through the type's namespace and prints the row's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const TakenCase& value, std::ostream* out)
{
    *out << value.name;
}

class TakenFromTheFile : public OptionsFileTest, public testing::WithParamInterface<TakenCase> {};

TEST_P(TakenFromTheFile, GivesTheseOptions)
{
    const std::string path = Write(GetParam().file);
    std::string errors;
    const auto parsed = Parse(GetParam().arguments, path, errors);
    ASSERT_TRUE(parsed) << errors;
    Options expected;
    expected.file = "news.txt";
    expected.optionsFile = path;
    GetParam().expect(expected);
    Options got = *parsed->options;
    // The record of what came from the file is compared by itself, so that a wrong line number
    // shows as such. It is then overwritten with the expected one, which leaves the comparison of
    // the whole to fail only for some other field.
    EXPECT_EQ(got.fromOptionsFile, expected.fromOptionsFile);
    got.fromOptionsFile = expected.fromOptionsFile;
    EXPECT_TRUE(got == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakenFromTheFile,
    testing::Values(
        TakenCase{"EveryForm",
                  "# a comment\n; another\n\n  --charset utf8\r\n--idle-timeout=600\nlog = /var/log/door.log\n"
                  "no-final-pause\n\tscreen-length=40 \n",
                  {"--options", "OPTS", "news.txt"},
                  [](Options& o) {
                      // The five options differ in form: with and without dashes, with a space, an
                      // equals sign or both before the value, indented by spaces or a tab, ended
                      // by a carriage return or a trailing space. None of that may reach a value:
                      // the last line gives the plain number 40.
                      o.charset = CharsetChoice::Utf8;
                      o.idleTimeoutSeconds = 600;
                      o.logPath = "/var/log/door.log";
                      o.noFinalPause = true;
                      o.screenLength = 40;
                      o.fromOptionsFile = {{"--charset", 4},
                                           {"--idle-timeout", 5},
                                           {"--log", 6},
                                           {"--no-final-pause", 7},
                                           {"--screen-length", 8}};
                  }},
        TakenCase{"AValueKeepsItsSpaces",
                  "config = /srv/bbs/door colours.ini\n",
                  {"news.txt", "--options=OPTS"},
                  [](Options& o) {
                      // The value is the rest of the line after the equals sign, less the blanks
                      // around it, so the space in "door colours.ini" needs no quotes.
                      o.configPath = "/srv/bbs/door colours.ini";
                      o.fromOptionsFile = {{"--config", 1}};
                  }},
        TakenCase{"ADoorOptionMakesADoor",
                  "dropfile /bbs/node1/door32.sys\nsocket-data raw\n",
                  {"--options", "OPTS", "news.txt"},
                  [](Options& o) {
                      o.dropFile = "/bbs/node1/door32.sys";
                      o.socketData = colourpager::SocketData::Raw;
                      o.fromOptionsFile = {{"--dropfile", 1}, {"--socket-data", 2}};
                  }},
        // The same option, or one that cannot go with the file's.
        TakenCase{"TheCommandLineWins",
                  "charset = utf8\nansi\nidle-timeout 60\nsyslog\n",
                  {"--charset", "cp437", "--options", "OPTS", "--no-ansi", "--log", "door.log", "news.txt"},
                  [](Options& o) {
                      o.charset = CharsetChoice::Cp437;
                      o.ansi = AnsiChoice::NoAnsi;
                      o.idleTimeoutSeconds = 60;
                      o.logPath = "door.log";
                      // The third value marks an entry the command line overruled; the entry stays
                      // in the list. ansi loses to --no-ansi and syslog to --log, pairs that would
                      // be refused as a conflict if both stood on the command line.
                      o.fromOptionsFile = {
                          {"--charset", 1, true}, {"--ansi", 2, true}, {"--idle-timeout", 3}, {"--syslog", 4, true}};
                  }},
        TakenCase{"AfterAByteOrderMark",
                  "\xEF\xBB\xBFseed 7\r\n",
                  {"--options", "OPTS", "news.txt"},
                  [](Options& o) {
                      // The three bytes before "seed" are the UTF-8 byte order mark. Left in place
                      // they would become part of the name and make it an unknown option.
                      o.seed = 7;
                      o.fromOptionsFile = {{"--seed", 1}};
                  }},
        TakenCase{"AFileOfCommentsOnly", "# nothing yet\n", {"--options", "OPTS", "news.txt"}, [](Options&) {}}),
    [](const testing::TestParamInfo<TakenCase>& param) { return std::string{param.param.name}; });

struct RefusedCase {
    const char* name;
    std::string file;
    std::vector<std::string> arguments; // "OPTS" stands for the file
    std::string error;                  // "OPTS" stands for the file's path
};

void PrintTo(const RefusedCase& value, std::ostream* out)
{
    *out << value.name;
}

class RefusedInTheFile : public OptionsFileTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedInTheFile, IsAUsageErrorNamingTheLine)
{
    const std::string path = Write(GetParam().file);
    std::string errors;
    EXPECT_FALSE(Parse(GetParam().arguments, path, errors));
    EXPECT_EQ(errors, GetParam().error);
}

const std::vector<std::string> WithTheFile = {"--options", "OPTS", "news.txt"};

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInTheFile,
    testing::Values(
        RefusedCase{"UnknownOption", "charset utf8\ncolour = 3\n", WithTheFile,
                    "\"OPTS\":2: unknown option --colour (see --help)"},
        RefusedCase{"ShortName", "-c colours.ini\n", WithTheFile, "\"OPTS\":1: unknown option -c (see --help)"},
        RefusedCase{"BadValue", "# the door's\n\ncharset = c\n", WithTheFile,
                    "\"OPTS\":3: --charset: \"c\" is not cp437, utf8 or auto (see --help)"},
        RefusedCase{"NumberOutOfRange", "seed 1\nsocket = 70000\n", WithTheFile,
                    "\"OPTS\":2: --socket: \"70000\" is not a whole number from 0 to 65535 (see --help)"},
        RefusedCase{"FlagWithValue", "no-ansi yes\n", WithTheFile, "\"OPTS\":1: --no-ansi takes no value (see --help)"},
        RefusedCase{"ValueMissing", "ansi\nseed\n", WithTheFile, "\"OPTS\":2: --seed needs a value (see --help)"},
        RefusedCase{"EmptyLogPath", "log =\n", WithTheFile, "\"OPTS\":1: --log: the path is empty (see --help)"},
        RefusedCase{"GivenTwice", "seed 1\n\nseed = 2\n", WithTheFile,
                    "\"OPTS\":3: --seed given twice (first on line 1) (see --help)"},
        RefusedCase{"ConflictInTheFile", "no-ansi\nansi\n", WithTheFile,
                    "\"OPTS\":2: --ansi and --no-ansi together: one says the caller takes the colours, the other "
                    "that they do not (see --help)"},
        RefusedCase{"SocketDataWithoutADoor", "\nsocket-data raw\n", WithTheFile,
                    "\"OPTS\":2: --socket-data without a door option: a local run has no socket to the caller (see "
                    "--help)"},
        RefusedCase{"AnotherOptionsFile", "options more.opts\n", WithTheFile,
                    "\"OPTS\":1: --options belongs on the command line (see --help)"},
        RefusedCase{"Help", "help\n", WithTheFile, "\"OPTS\":1: --help belongs on the command line (see --help)"},
        // The command line's own mistakes are its own, as without a file.
        RefusedCase{"CommandLineConflict",
                    "seed 1\n",
                    {"--options", "OPTS", "--ansi", "--no-ansi", "news.txt"},
                    "--ansi and --no-ansi together: one says the caller takes the colours, the other that they do "
                    "not (see --help)"},
        RefusedCase{"GivenTwiceOnTheCommandLine",
                    "seed 1\n",
                    {"--options", "OPTS", "--options", "OPTS", "news.txt"},
                    "--options given twice (see --help)"}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return std::string{param.param.name}; });

// The door line a BBS would cut at 160 characters, as a short one and a file.
TEST_F(OptionsFileTest, HoldsALongDoorLine)
{
    const std::vector<std::string> options = {"--dropfile",      "/srv/mystic/temp1/DOOR32.SYS",
                                              "--config",        "/srv/mystic/doors/colourpager.ini",
                                              "--log",           "/var/log/colourpager/node1.log",
                                              "--charset",       "cp437",
                                              "--idle-timeout",  "240",
                                              "--screen-length", "25",
                                              "--no-final-pause"};
    std::string file;
    size_t lineLength = 0;
    for (size_t at = 0; at < options.size(); ++at) {
        lineLength += options[at].size() + 1;
        // What follows an option is its value unless it begins with two dashes. The bounds check
        // comes first, for the flag at the end has nothing after it to look at.
        const bool value = at + 1 < options.size() && !options[at + 1].starts_with("--");
        file += options[at] + (value ? " " + options[at + 1] : "") + "\n";
        if (value)
            lineLength += options[++at].size() + 1;
    }
    // The options come to 191 characters with a space after each, the program and the text file
    // not counted. A list cut to 160 or less would no longer show the point.
    ASSERT_GT(lineLength, 160u);
    const std::string path = Write(file);

    std::string errors;
    std::vector<std::string> direct = options;
    direct.push_back("news.txt");
    const auto fromTheLine = Parse(direct, path, errors);
    ASSERT_TRUE(fromTheLine) << errors;
    const auto fromTheFile = Parse({"--options", "OPTS", "news.txt"}, path, errors);
    ASSERT_TRUE(fromTheFile) << errors;
    Options got = *fromTheFile->options;
    EXPECT_EQ(got.fromOptionsFile.size(), 7u);
    EXPECT_EQ(got.FileLineOf("--idle-timeout"), "\"" + path + "\" line 5");
    EXPECT_EQ(got.FileLineOf("--seed"), std::nullopt);
    // The path and the record of lines belong to a run that read a file, so they are emptied
    // before the two runs are compared; what is left has to be the same.
    got.optionsFile.reset();
    got.fromOptionsFile.clear();
    EXPECT_TRUE(got == *fromTheLine->options);
    EXPECT_TRUE(got.DoorMode());
}

// The file is opened as a drop file is: a missing one, a link or a FIFO is
// refused with its name.
TEST_F(OptionsFileTest, IsOpenedSafely)
{
    std::string errors;
    const std::string missing = (directory_ / "missing.opts").string();
    EXPECT_FALSE(Parse({"--options", "OPTS", "news.txt"}, missing, errors));
    EXPECT_EQ(errors, "--options \"OPTS\": No such file or directory (see --help)");

    const std::string target = Write("charset utf8\n", "real.opts");
    const std::string link = (directory_ / "door.opts").string();
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_FALSE(Parse({"--options", "OPTS", "news.txt"}, link, errors));
    EXPECT_EQ(errors, "--options \"OPTS\": is a symbolic link: refused (see --help)");

    const std::string fifo = (directory_ / "fifo.opts").string();
    // Nothing writes to this FIFO, so a plain blocking open for reading would wait without end and
    // hang the test; the refusal has to come without such a wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(Parse({"--options", "OPTS", "news.txt"}, fifo, errors));
    EXPECT_EQ(errors, "--options \"OPTS\": is a FIFO, not a file: refused (see --help)");

    EXPECT_FALSE(Parse({"--options", "", "news.txt"}, "", errors));
    EXPECT_EQ(errors, "--options: the path is empty (see --help)");
}

// A file of another user's may be any file at all: its text stays out of
// the problem, which still names the line.
TEST_F(OptionsFileTest, KeepsTheTextOfAnotherUsersFileOutOfItsProblems)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the file to another user";
    constexpr uid_t Nobody = 65534;
    std::string errors;
    // In the user's own file an unknown option is quoted by name, as --colour is above; here
    // neither half of the line may appear.
    const std::string unknown = Write("secret:$6$salted\n", "unknown.opts");
    ASSERT_EQ(::chown(unknown.c_str(), Nobody, Nobody), 0);
    EXPECT_FALSE(Parse({"--options", "OPTS", "news.txt"}, unknown, errors));
    EXPECT_EQ(errors, "\"OPTS\":1: an unknown option (the file is not the run's user's: its text is not shown) "
                      "(see --help)");
    const std::string value = Write("charset secret\n", "value.opts");
    ASSERT_EQ(::chown(value.c_str(), Nobody, Nobody), 0);
    EXPECT_FALSE(Parse({"--options", "OPTS", "news.txt"}, value, errors));
    EXPECT_EQ(errors, "\"OPTS\":1: --charset: the value is refused (the file is not the run's user's: its text is "
                      "not shown) (see --help)");
}

// A door line kept short has its door options in the file: a usage error
// must stay off the caller's screen all the same.
TEST_F(OptionsFileTest, ADoorOptionInTheFileNamesADoor)
{
    const auto names = [](std::vector<std::string> arguments) {
        Arguments line(std::move(arguments));
        return colourpager::NamesADoorOption(line.Count(), line.Vector());
    };
    const std::string door = Write("dropfile = /bbs/node1/door32.sys\ncharset c\n", "door.opts");
    const std::string local = Write("idle-timeout 60\n", "local.opts");
    EXPECT_TRUE(names({"--options", door, "--bogus", "news.txt"}));
    EXPECT_TRUE(names({"--options=" + door, "news.txt"}));
    EXPECT_FALSE(names({"--options", local, "news.txt"}));
    EXPECT_FALSE(names({"news.txt", "--", "--options", door}));
    // Two --options are themselves a usage error, and the answer is then no, even though the first
    // file names a door.
    EXPECT_FALSE(names({"--options", door, "--options", local, "news.txt"}));
}

// Two absences are kept apart: no log at all is an empty optional, while the system log is a
// NamedLog without a path, which the test writes as "SYSLOG".
struct LogCase {
    const char* name;
    std::vector<std::string> arguments; // "OPTS" stands for an options file holding "log = file.log"
    std::optional<std::string> log;     // "SYSLOG" for the system log; none: no log can be told
};

void PrintTo(const LogCase& value, std::ostream* out)
{
    *out << value.name;
}

class LogOfAUsageError : public OptionsFileTest, public testing::WithParamInterface<LogCase> {};

TEST_P(LogOfAUsageError, IsReadOutOfTheLine)
{
    // The first line is a mistake, so the log on the second has to be found in a file the parser
    // would refuse.
    const std::string path = Write("charset c\nlog = file.log\n");
    std::vector<std::string> arguments = GetParam().arguments;
    for (auto& argument : arguments)
        if (argument == "OPTS")
            argument = path;
    Arguments line(arguments);
    const std::optional<NamedLog> named = colourpager::LogNamedIn(line.Count(), line.Vector());
    if (!GetParam().log) {
        // GoogleTest evaluates the streamed text only when the check fails, so named is looked
        // into only when it holds something.
        EXPECT_FALSE(named) << named->path.value_or("the system log");
        return;
    }
    ASSERT_TRUE(named);
    EXPECT_EQ(named->path.value_or("SYSLOG"), *GetParam().log);
}

// Values are skipped as the parser would skip them: "--seed --log news.txt" gives --seed the value
// "--log", so no log is named. Two logs, or a log and the system log, leave open which is meant,
// and the answer is none. A log on the command line goes before the file's.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogOfAUsageError,
    testing::Values(LogCase{"LogThenBadOption", {"--log", "door.log", "--bogus", "news.txt"}, "door.log"},
                    LogCase{"LogWithEquals", {"--bogus", "--log=door.log"}, "door.log"},
                    LogCase{"SystemLog", {"--syslog", "--charset", "c", "news.txt"}, "SYSLOG"},
                    LogCase{"AfterAValueThatLooksLikeAnOption", {"--seed", "--log", "news.txt"}, std::nullopt},
                    LogCase{"LogTwice", {"--log", "a.log", "--log", "b.log", "news.txt"}, std::nullopt},
                    LogCase{"LogAndSystemLog", {"--log", "a.log", "--syslog", "news.txt"}, std::nullopt},
                    LogCase{"LogWithoutPath", {"news.txt", "--log"}, std::nullopt},
                    LogCase{"LogPathAnOption", {"--log", "--bogus", "news.txt"}, std::nullopt},
                    LogCase{"LogPathEmpty", {"--log", "", "news.txt"}, std::nullopt},
                    LogCase{"AfterTheOptionsEnd", {"news.txt", "--", "--log", "a.log"}, std::nullopt},
                    LogCase{"InTheOptionsFile", {"--options", "OPTS", "news.txt"}, "file.log"},
                    LogCase{"TheCommandLineBeforeTheFile", {"--options", "OPTS", "--syslog", "news.txt"}, "SYSLOG"},
                    LogCase{"NoneNamed", {"--bogus", "news.txt"}, std::nullopt}),
    [](const testing::TestParamInfo<LogCase>& param) { return std::string{param.param.name}; });

} // namespace
