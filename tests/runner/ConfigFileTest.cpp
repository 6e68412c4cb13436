// The configuration file: keys without regard to case, comments and sections
// skipped, every bad line reported with its number.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runner/config/ConfigFile.h"

namespace {

using colourpager::ConfigFile;

struct Parsed {
    ConfigFile config;
    std::vector<int> badLines;
};

Parsed ParseText(std::string_view text)
{
    std::vector<int> badLines;
    ConfigFile config = ConfigFile::Parse(text, [&](int line, std::string_view) { badLines.push_back(line); });
    return {std::move(config), badLines};
}

TEST(ConfigFile, KeysMatchWithoutRegardToCase)
{
    const Parsed parsed = ParseText("COLOR1 = 12\ncolor2=10\n");
    EXPECT_EQ(parsed.config.Value("Color1"), "12");
    EXPECT_EQ(parsed.config.Value("cOLOR2"), "10");
    EXPECT_EQ(parsed.config.Value("Color3"), std::nullopt);
    EXPECT_TRUE(parsed.badLines.empty());
}

TEST(ConfigFile, SkipsBlankLinesCommentsAndSections)
{
    const Parsed parsed = ParseText("; a comment\n"
                                    "# another = 5\n"
                                    "\n"
                                    "   \t\n"
                                    "[colours]\n"
                                    "  Color1   =   7  \r\n"
                                    "[other section]\n"
                                    "Color2 = 3\n");
    EXPECT_TRUE(parsed.badLines.empty());
    EXPECT_EQ(parsed.config.Value("another"), std::nullopt);
    EXPECT_EQ(parsed.config.Value("Color1"), "7");
    EXPECT_EQ(parsed.config.Value("Color2"), "3");
}

TEST(ConfigFile, ReportsEveryBadLineByNumberAndKeepsTheRest)
{
    const Parsed parsed = ParseText("Color1 = 1\n"
                                    "just some words\n"
                                    "Color2 = 2\n"
                                    "[unclosed section\n"
                                    "Color3: 3\n"
                                    "Color4 = 4\n");
    EXPECT_EQ(parsed.badLines, (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(parsed.config.Value("Color1"), "1");
    EXPECT_EQ(parsed.config.Value("Color2"), "2");
    EXPECT_EQ(parsed.config.Value("Color3"), std::nullopt);
    EXPECT_EQ(parsed.config.Value("Color4"), "4");
}

TEST(ConfigFile, ReportsALineTooLongToReadWhole)
{
    const Parsed parsed = ParseText("Color1 = " + std::string(300, '9') + "\nColor2 = 2\n");
    EXPECT_EQ(parsed.badLines, (std::vector<int>{1}));
    EXPECT_EQ(parsed.config.Value("Color1"), std::nullopt);
    EXPECT_EQ(parsed.config.Value("Color2"), "2");
}

TEST(ConfigFile, TheLastOfARepeatedKeyCounts)
{
    const Parsed parsed = ParseText("Color1 = 1\ncolor1 = 9\n");
    EXPECT_EQ(parsed.config.Value("Color1"), "9");
}

TEST(ConfigFile, AnEmptyValueIsAValue)
{
    const Parsed parsed = ParseText("Color1 =\n");
    EXPECT_TRUE(parsed.badLines.empty());
    EXPECT_EQ(parsed.config.Value("Color1"), "");
}

TEST(ConfigFile, LoadNamesTheReasonAFileCannotBeRead)
{
    std::string error;
    const auto ignore = [](int, std::string_view) {};
    EXPECT_FALSE(ConfigFile::Load("/nonexistent/colourpager.ini", ignore, error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(ConfigFile::Load("/", ignore, error));
    EXPECT_EQ(error, "Is a directory");
}

} // namespace
