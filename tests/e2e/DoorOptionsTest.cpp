// A door line kept short: options from a file, the command line winning
// over it, its mistakes usage errors named by the file and the line; and a
// usage error written to the log the line (or its file) names, where a
// sysop whose BBS shows no door's standard error finds it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/LogChecks.h"

namespace e2e {
namespace {

// The arguments with TEXT, LOG and OPTS put in for the paths.
std::vector<std::string> Filled(std::vector<std::string> arguments,
                                const std::vector<std::pair<std::string, std::string>>& names)
{
    for (auto& argument : arguments)
        for (const auto& [name, path] : names)
            if (const size_t at = argument.find(name); at != std::string::npos)
                argument.replace(at, name.size(), path);
    return arguments;
}

std::string Replaced(std::string text, const std::string& name, const std::string& path)
{
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + path.size()))
        text.replace(at, name.size(), path);
    return text;
}

struct UsageLogCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string options; // the options file's lines, LOG standing for the log's path
    std::string problem; // as standard error and the log's notice say it, OPTS for the file's path
};

void PrintTo(const UsageLogCase& value, std::ostream* out)
{
    *out << value.name;
}

class UsageErrorLogged : public testing::TestWithParam<UsageLogCase> {};

TEST_P(UsageErrorLogged, InTheLogTheLineNames)
{
    const UsageLogCase& usage = GetParam();
    TempFile text("Some text.\n");
    LogFile log;
    TempFile options(Replaced(usage.options, "LOG", log.Path()), "door.opts");
    const PipeRun run = RunWithPipes(
        Filled(usage.arguments, {{"TEXT", text.Path()}, {"LOG", log.Path()}, {"OPTS", options.Path()}}));
    const std::string problem = Replaced(usage.problem, "OPTS", options.Path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "colourpager: " + problem + "\n");
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u) << ReadFile(log.Path());
    const std::vector<LoggedNotice> notices = NoticesOf(lines);
    ASSERT_EQ(notices.size(), 1u) << lines[0];
    EXPECT_EQ(notices[0].level, "problem");
    EXPECT_EQ(notices[0].text, problem);
}

INSTANTIATE_TEST_SUITE_P(Cases, UsageErrorLogged,
                         testing::Values(UsageLogCase{"LogBeforeTheBadOption",
                                                      {"--log", "LOG", "--bogus", "TEXT"},
                                                      "",
                                                      "unknown option --bogus (see --help)"},
                                         UsageLogCase{"LogAfterTheBadValue",
                                                      {"--charset", "c", "--log=LOG", "TEXT"},
                                                      "",
                                                      "--charset: \"c\" is not cp437, utf8 or auto (see --help)"},
                                         UsageLogCase{"LogWithoutFile",
                                                      {"--log", "LOG"},
                                                      "",
                                                      "missing FILE; usage: colourpager [OPTIONS] "
                                                      "FILE [SPEED] (see --help)"},
                                         // The door line cut short by a BBS, its log in the options file.
                                         UsageLogCase{"LogInTheOptionsFile",
                                                      {"--options", "OPTS", "--charset", "c", "TEXT"},
                                                      "log = LOG\n",
                                                      "--charset: \"c\" is not cp437, utf8 or auto (see --help)"},
                                         UsageLogCase{"MistakeInTheOptionsFile",
                                                      {"--options", "OPTS", "TEXT"},
                                                      "log = LOG\ncolour = 3\n",
                                                      "\"OPTS\":2: unknown option --colour (see --help)"}),
                         [](const testing::TestParamInfo<UsageLogCase>& param) {
                             return std::string{param.param.name};
                         });

// Where the log cannot be told (named twice), the usage error goes only
// where it always went.
TEST(UsageErrorLogged, NotWhereTheLogCannotBeTold)
{
    TempFile text("Some text.\n");
    LogFile log;
    LogFile other;
    const PipeRun run = RunWithPipes({"--log", log.Path(), "--log", other.Path(), text.Path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "colourpager: --log given twice (see --help)\n");
    EXPECT_EQ(ReadFile(log.Path()), "");
    EXPECT_EQ(ReadFile(other.Path()), "");
}

// --check names what came from the file and where, and what the command
// line overrode.
TEST(OptionsFile, IsShownByCheck)
{
    TempFile text("Some text.\n");
    TempFile options("# node 1\ncharset = utf8\nidle-timeout 60\n--time-left=600\nno-ansi\n", "door.opts");
    const PipeRun run = RunWithPipes(
        {"--options", options.Path(), "--check", "--idle-timeout", "5", "--ansi", text.Path()});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const std::string file = "\"" + options.Path() + "\"";
    for (const std::string& line :
         {"options file: " + file +
              ": --charset (line 2), --time-left (line 4); the command line's in place of "
              "--idle-timeout (line 3), --no-ansi (line 5)\n",
          std::string{"mode: local\n"}, "charset: utf8 (" + file + " line 2)\n",
          std::string{"ANSI: yes (the command line)\n"}, "time left: 600 seconds (" + file + " line 4)\n",
          std::string{"idle timeout: 5 seconds (the command line)\n"}}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "not in:\n" << run.output;
    }
}

struct FileMistakeCase {
    const char* name;
    std::string options; // none: no such file
    std::string problem; // OPTS for the file's path
};

void PrintTo(const FileMistakeCase& value, std::ostream* out)
{
    *out << value.name;
}

class OptionsFileMistake : public testing::TestWithParam<FileMistakeCase> {};

TEST_P(OptionsFileMistake, IsAUsageErrorBeforeAnythingIsShown)
{
    TempFile text("Some text.\n");
    TempFile options(GetParam().options, "door.opts");
    const std::string path = GetParam().name == std::string{"Missing"} ? options.Path() + ".gone" : options.Path();
    const PipeRun run = RunWithPipes({"--options", path, text.Path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "colourpager: " + Replaced(GetParam().problem, "OPTS", path) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsFileMistake,
    testing::Values(FileMistakeCase{"UnknownOption", "charset utf8\ncolour = 3\n",
                                    "\"OPTS\":2: unknown option --colour (see --help)"},
                    FileMistakeCase{"BadValue", "\n\n--charset c\n",
                                    "\"OPTS\":3: --charset: \"c\" is not cp437, utf8 or auto (see --help)"},
                    FileMistakeCase{"Missing", "", "--options \"OPTS\": No such file or directory (see --help)"}),
    [](const testing::TestParamInfo<FileMistakeCase>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
