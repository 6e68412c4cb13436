// Bad use: a one-line message naming the problem, the documented exit
// status, and nothing on standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "tests/e2e/Child.h"

namespace e2e {
namespace {

struct BadUseCase {
    const char* name;
    std::vector<std::string> arguments; // "FILE" stands for a readable text file
    int status;
    std::string named; // what the message must name
};

// Failures name the case, not its bytes.
void PrintTo(const BadUseCase& value, std::ostream* out)
{
    *out << value.name;
}

class BadUse : public testing::TestWithParam<BadUseCase> {};

TEST_P(BadUse, IsReportedInOneLine)
{
    TempFile text("Some text.\n");
    std::vector<std::string> arguments = GetParam().arguments;
    std::replace(arguments.begin(), arguments.end(), std::string{"FILE"}, text.Path());
    const PipeRun run = RunWithPipes(arguments);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(run.errors.starts_with("colourpager: ")) << run.errors;
    EXPECT_NE(run.errors.find(GetParam().named), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_TRUE(run.errors.ends_with("\n")) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadUse,
    testing::Values(
        BadUseCase{"UnknownOption", {"--bogus", "FILE"}, 2, "--bogus"},
        BadUseCase{"MissingFile", {"--poll-us", "50"}, 2, "missing FILE"},
        BadUseCase{"TooManyArguments", {"FILE", "5", "extra"}, 2, "extra"},
        BadUseCase{"NotANumber", {"--poll-us", "fast", "FILE"}, 2, "--poll-us: 'fast'"},
        BadUseCase{"NumberOutOfRange", {"--screen-length", "40000", "FILE"}, 2, "--screen-length: '40000'"},
        BadUseCase{"NegativeNumber", {"--seed=-1", "FILE"}, 2, "--seed: '-1'"},
        BadUseCase{"UnknownCharset", {"--charset", "latin1", "FILE"}, 2, "--charset: 'latin1'"},
        BadUseCase{"UnreadableConfiguration", {"--config", "/nonexistent/colourpager.ini", "FILE"}, 2,
                   "/nonexistent/colourpager.ini: No such file or directory"},
        BadUseCase{"UnopenableFile", {"/nonexistent/bulletin.txt"}, 1,
                   "/nonexistent/bulletin.txt: No such file or directory"},
        BadUseCase{"DirectoryAsFile", {"/"}, 1, "/: Is a directory"},
        BadUseCase{"UnopenableFilePlainly", {"--no-ansi", "/nonexistent/bulletin.txt"}, 1,
                   "/nonexistent/bulletin.txt: No such file or directory"}),
    [](const testing::TestParamInfo<BadUseCase>& param) { return std::string{param.param.name}; });

TEST(CommandLine, HelpListsEveryOption)
{
    const PipeRun run = RunWithPipes({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"FILE", "SPEED", "--config", "--screen-length", "--no-ansi", "--pace", "--seed",
                               "--poll-us", "--key-delay-polls", "--charset", "--help", "--version"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

TEST(CommandLine, VersionNamesTheProgram)
{
    const PipeRun run = RunWithPipes({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.starts_with("colourpager ")) << run.output;
}

} // namespace
} // namespace e2e
