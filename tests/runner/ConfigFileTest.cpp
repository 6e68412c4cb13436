// The configuration file: keys without regard to case (ColourN as ColorN),
// comments and sections skipped, bad lines and unknown keys reported by
// number up to a limit, colours that are no colour numbers named with what
// the module makes of them, missing colours named, and a file read only up
// to its size limit.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "runner/config/ConfigFile.h"

namespace {

using colourpager::ConfigFile;
using namespace std::string_literals;

// Every colour key given, so that only the lines a case adds are reported.
const std::string AllColours = "Color1 = 1\nColor2 = 2\nColor3 = 3\nColor4 = 4\nColor5 = 5\nColor6 = 6\nColor7 = 7\n";

// Each report as "LINE: problem", 0 for the file as a whole.
struct Parsed {
    // Returned beside the reports, so that a test can check both what was kept and what was said
    // about the same text.
    ConfigFile config;
    std::vector<std::string> reports;
};

// Runs the parser on text in memory and gathers what it reports, in the order of the calls, so the
// tests can compare order as well as wording.
Parsed ParseText(std::string_view text)
{
    std::vector<std::string> reports;
    // The callback fills the local vector by reference, so the vector has to be declared before
    // the parse and read after it.
    ConfigFile config = ConfigFile::Parse(text, [&](int line, std::string_view problem) {
        // The problem arrives as a view and is copied into a string of its own, so the stored
        // report does not depend on how long the parser's text lives.
        reports.push_back(std::to_string(line) + ": " + std::string(problem));
    });
    return {std::move(config), reports};
}

TEST(ConfigFile, KeysMatchWithoutRegardToCaseInEitherSpelling)
{
    // The spellings are mixed on both sides: the second key is written as colour2 and asked for as
    // cOLOR2, so the lookup has to ignore case just as the parser does.
    const Parsed parsed = ParseText("COLOR1 = 12\ncolour2=10\nColOuR3 = 9\n");
    EXPECT_EQ(parsed.config.Value("Color1"), "12");
    EXPECT_EQ(parsed.config.Value("cOLOR2"), "10");
    EXPECT_EQ(parsed.config.Value("Color3"), "9");
    // A key that was not in the text gives no value at all, which differs from the empty string.
    EXPECT_EQ(parsed.config.Value("Color4"), std::nullopt);
}

TEST(ConfigFile, SkipsBlankLinesCommentsAndSections)
{
    // The Color1 line has spaces on both sides of the key and the value and ends in a carriage
    // return, and all of that must be trimmed to leave 7. The other six keys are cut from
    // AllColours so that no missing key is reported.
    const Parsed parsed = ParseText("; a comment\n"
                                    "# another = 5\n"
                                    "\n"
                                    "   \t\n"
                                    "[colours]\n"
                                    "  Color1   =   7  \r\n"
                                    "[other section]\n" +
                                    AllColours.substr(AllColours.find("Color2")));
    EXPECT_EQ(parsed.reports, std::vector<std::string>{});
    // The line starting with # has the shape of a key and value, so this shows that it was dropped
    // as a comment and not stored.
    EXPECT_EQ(parsed.config.Value("another"), std::nullopt);
    EXPECT_EQ(parsed.config.Value("Color1"), "7");
    EXPECT_EQ(parsed.config.Value("Color2"), "2");
}

TEST(ConfigFile, KeepsTheGoodLinesAroundBadOnes)
{
    // Three lines are bad in different ways: plain words, a colon where the equals sign belongs,
    // and a line of 309 characters, 9 before the digits and 300 nines, against a limit of 199.
    const Parsed parsed = ParseText(
        "Color1 = 1\njust some words\nColor2 = 2\nColor3: 3\nColor4 = " + std::string(300, '9') + "\nColor5 = 5\n");
    EXPECT_EQ(parsed.config.Value("Color1"), "1");
    EXPECT_EQ(parsed.config.Value("Color2"), "2");
    // The bad line leaves the key unset. It is not stored with a guessed or shortened value.
    EXPECT_EQ(parsed.config.Value("Color3"), std::nullopt);
    EXPECT_EQ(parsed.config.Value("Color4"), std::nullopt);
    EXPECT_EQ(parsed.config.Value("Color5"), "5");
}

TEST(ConfigFile, TheLastOfARepeatedKeyCountsWhateverItsSpelling)
{
    // Both spellings count as one key, so the second line replaces the first instead of standing
    // beside it.
    const Parsed parsed = ParseText("Color1 = 1\ncolour1 = 9\n");
    EXPECT_EQ(parsed.config.Value("Color1"), "9");
}

// Not a missing key: the warning is of the value, on its line.
TEST(ConfigFile, AnEmptyValueIsAValue)
{
    const Parsed parsed = ParseText(AllColours + "Color1 =\n");
    EXPECT_EQ(parsed.reports, std::vector<std::string>{"8: Color1 \"\" is not a colour number 0 to 15: it reads as 0, "
                                                       "so capitals show black"});
    // The empty string is a value that was given, where a key that is absent would give nullopt.
    EXPECT_EQ(parsed.config.Value("Color1"), "");
}

// A value that is no colour number is kept as it stands: the module reads it
// as it always does.
TEST(ConfigFile, KeepsAValueThatIsNoColourNumber)
{
    // Both lines override earlier ones from AllColours. All six characters of 000015 come back,
    // although only the first five count when the value is read as a colour.
    const Parsed parsed = ParseText(AllColours + "Color3 = 0x0F\nColor4 = 000015\n");
    EXPECT_EQ(parsed.config.Value("Color3"), "0x0F");
    EXPECT_EQ(parsed.config.Value("Color4"), "000015");
}

// One configuration text and the full list of reports it must give, in order. An empty list means
// that the parser has to stay silent.
struct ReportCase {
    const char* name;
    std::string text;
    std::vector<std::string> reports;
};

// Picked up by GoogleTest through the namespace of ReportCase, so that a failure shows the case's
// name and not the whole text.
void PrintTo(const ReportCase& value, std::ostream* out)
{
    *out << value.name;
}

// The cases put the line number and a colon before this.
const std::string NotAKeyValueLine = "not a \"Key = Value\" line, a comment or a [section], skipped";
// Sits between the quoted value and what the value reads as, so the spaces at both ends are part
// of the expected text.
const std::string NoColourNumber = " is not a colour number 0 to 15: ";
// Follows the name of the other key of the first two, as in "and with Color2 also 0 all seven
// colours take their defaults".
const std::string TakeTheDefaults = " also 0 all seven colours take their defaults";

// 25 bad lines after the seven keys: the first 20 by number, then the count.
ReportCase TwentyFiveBadLines()
{
    // The seven good keys come first so that no missing key adds a report of its own.
    ReportCase c{"TwentyFiveBadLinesReportTwentyAndTheCount", AllColours, {}};
    // The bad lines are numbers 8 to 32, as AllColours takes up the first seven.
    for (int line = 8; line < 8 + 25; ++line) {
        c.text += "bad line\n";
        if (line < 8 + ConfigFile::ReportedBadLines)
            c.reports.push_back(std::to_string(line) + ": " + NotAKeyValueLine);
    }
    // The count belongs to no single line, hence 0. The 5 is 25 less the limit of 20 and is
    // written out, so it must change along with ConfigFile::ReportedBadLines.
    c.reports.push_back("0: ... and 5 more bad lines");
    return c;
}

class ConfigReports : public testing::TestWithParam<ReportCase> {};

TEST_P(ConfigReports, AreTheExpectedLines)
{
    // Whole lists are compared, so an extra report, a lost one or a change of order fails the
    // case.
    EXPECT_EQ(ParseText(GetParam().text).reports, GetParam().reports);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigReports,
    testing::Values(
        ReportCase{"AllKeysNothingToSay", AllColours, {}},
        ReportCase{"BritishSpellingAnyCase",
                   "Colour1 = 1\nCOLOUR2 = 2\ncolour3 = 3\nColOur4 = 4\nColour5 = 5\nColour6 = 6\nColour7 = 7\n",
                   {}},
        ReportCase{"UnknownKeyByNumberAsSpelt",
                   AllColours + "Colour8 = 1\n",
                   {"8: unknown key \"Colour8\", skipped: the keys are Color1 to Color7"}},
        ReportCase{"UnknownKeyEscaped",
                   AllColours + "Col\x1bor = 1\n",
                   {"8: unknown key \"Col\\x1bor\", skipped: the keys are Color1 to Color7"}},
        ReportCase{"EveryKindOfBadLineByNumber",
                   AllColours + "just some words\n[unclosed section\nColor3: 3\nColor4 = " + std::string(300, '9') +
                       "\nColor5 = \0\n"s,
                   {"8: " + NotAKeyValueLine, "9: " + NotAKeyValueLine, "10: " + NotAKeyValueLine,
                    "11: longer than 199 characters, skipped", "12: holds a zero byte, skipped"}},
        TwentyFiveBadLines(),
        ReportCase{"SomeKeysMissingNamedOnce",
                   "Color1 = 4\nColor3 = 2\n",
                   {"0: Color2, Color4, Color5, Color6 and Color7 missing: they read as 0, black"}},
        ReportCase{"OneKeyMissing",
                   AllColours.substr(0, AllColours.find("Color7")),
                   {"0: Color7 missing: it reads as 0, black"}},
        ReportCase{"MissingAfterBadLines",
                   "Color2 = 15\nwords\n",
                   {"2: " + NotAKeyValueLine,
                    "0: Color1, Color3, Color4, Color5, Color6 and Color7 missing: they read as 0, black"}},
        // The module takes its defaults for all seven: nothing reads black.
        ReportCase{"NoKeyAtAllSaysNothing", "; only a comment\n", {}},
        // The others count for nothing then: the sysop hears so, once.
        ReportCase{"FirstTwoMissingWhileOthersAreSet",
                   "Color3 = 5\nColor6 = 1\n",
                   {"0: Color1 and Color2 missing: all seven colours take their defaults, so Color3 and Color6 do "
                    "not count"}},
        ReportCase{"FirstTwoMissingWhileOneOtherIsSet",
                   "Color7 = 12\n",
                   {"0: Color1 and Color2 missing: all seven colours take their defaults, so Color7 does not count"}},
        ReportCase{"FirstTwoZeroSaysNothing", "Color1 = 0\nColor2 = 00\nColor3 = 5\n", {}},
        // Nothing reads black, but neither value is a colour number.
        ReportCase{"FirstTwoReadAsZeroByTheModuleNamesNoKeyMissing",
                   "Color1 = zero\nColor2 = 000007\nColor3 = 5\n",
                   {"1: Color1 \"zero\"" + NoColourNumber + "it reads as 0, and with Color2" + TakeTheDefaults,
                    "2: Color2 \"000007\"" + NoColourNumber + "its first 5 characters read as 0, and with Color1" +
                        TakeTheDefaults}},
        ReportCase{"OneOfTheFirstTwoNonZero",
                   "Color1 = 0\nColor2 = 0007\n",
                   {"0: Color3, Color4, Color5, Color6 and Color7 missing: they read as 0, black"}},
        // What the module makes of a colour that is no colour number 0 to 15.
        ReportCase{"WordReadsAsBlack",
                   AllColours + "Color3 = bright\n",
                   {"8: Color3 \"bright\"" + NoColourNumber + "it reads as 0, so digits show black"}},
        ReportCase{"HexReadsAsBlack",
                   AllColours + "Color2 = 0x0F\n",
                   {"8: Color2 \"0x0F\"" + NoColourNumber + "it reads as 0, so small letters show black"}},
        ReportCase{"EmptyValueReadsAsBlack",
                   AllColours + "Color6 =\n",
                   {"8: Color6 \"\"" + NoColourNumber + "it reads as 0, so other characters show black"}},
        ReportCase{"NumberBeforeAWordReadsAsTheNumber",
                   AllColours + "Color5 = 7 bright\n",
                   {"8: Color5 \"7 bright\"" + NoColourNumber + "it reads as 7, so brackets show light grey"}},
        ReportCase{"SixteenIsNoColour",
                   AllColours + "Color3 = 16\n",
                   {"8: Color3 \"16\"" + NoColourNumber +
                    "it reads as 16, no colour, so digits show in whatever colour the terminal is in"}},
        ReportCase{"NegativeIsNoColour",
                   AllColours + "Color7 = -1\n",
                   {"8: Color7 \"-1\"" + NoColourNumber +
                    "it reads as -1, no colour, so bytes above 127 show in whatever colour the terminal is in"}},
        ReportCase{"OnlyTheFirstFiveCharactersAreRead",
                   AllColours + "Color1 = 000015\nColor4 = 123456\n",
                   {"8: Color1 \"000015\"" + NoColourNumber + "its first 5 characters read as 1, so capitals show blue",
                    "9: Color4 \"123456\"" + NoColourNumber +
                        "its first 5 characters read as 12345, no colour, so full stops and commas show in whatever "
                        "colour the terminal is in"}},
        ReportCase{"WrappedRoundSixteenBits",
                   AllColours + "Color2 = 65537\n",
                   {"8: Color2 \"65537\"" + NoColourNumber + "it reads as 1, so small letters show blue"}},
        ReportCase{"LeadingZerosAndSignsAreColourNumbers",
                   AllColours + "Color3 = 015\nColor4 = 00009\nColor5 = +8\nColor6 = -0\n",
                   {}},
        ReportCase{"ValueEscaped",
                   AllColours + "Color3 = \x1b[1m\n",
                   {"8: Color3 \"\\x1b[1m\"" + NoColourNumber + "it reads as 0, so digits show black"}},
        // A key given twice: only the value that counts is warned of.
        ReportCase{"TheValueThatCountsIsWarnedOf",
                   "Color3 = dim\n" + AllColours + "colour3 = bright\n",
                   {"9: Color3 \"bright\"" + NoColourNumber + "it reads as 0, so digits show black"}},
        ReportCase{"ABadValueGivenAgainAsAColourNumberSaysNothing", "Color3 = bright\n" + AllColours, {}},
        ReportCase{"AfterTheBadLinesInTheOrderOfTheLines",
                   "Color2 = 2\nColor1 = one\nwords\nColor3 = 3\nColor4 = 4\nColor5 = 5\nColor6 = =\nColor7 = 7\n",
                   {"3: " + NotAKeyValueLine,
                    "2: Color1 \"one\"" + NoColourNumber + "it reads as 0, so capitals show black",
                    "7: Color6 \"=\"" + NoColourNumber + "it reads as 0, so other characters show black"}},
        ReportCase{"BeforeTheMissingKeys",
                   "Color1 = 4\nColor2 = light\n",
                   {"2: Color2 \"light\"" + NoColourNumber + "it reads as 0, so small letters show black",
                    "0: Color3, Color4, Color5, Color6 and Color7 missing: they read as 0, black"}},
        // Color1 and Color2 both 0: every colour takes its default.
        ReportCase{"SecondOfTheFirstTwoEmptyTakesTheDefaults",
                   "Color2 =\nColor3 = 4\n",
                   {"1: Color2 \"\"" + NoColourNumber + "it reads as 0, and with Color1" + TakeTheDefaults}},
        ReportCase{"WithTheDefaultsAnotherColourDoesNotCount",
                   "Color3 = bright\n",
                   {"1: Color3 \"bright\"" + NoColourNumber +
                    "it does not count: Color1 and Color2 both read 0, so all seven colours take their defaults"}}),
    [](const testing::TestParamInfo<ReportCase>& param) { return std::string{param.param.name}; });

// The colour each class takes, as the module reads the file: "NUMBER LINE"
// per class, "d" for the module's default, line 0 for a missing key.
struct ColoursCase {
    const char* name;
    std::string text;
    std::string colours;
};

// The same hook as for ReportCase, needed again because the cases have a type of their own.
void PrintTo(const ColoursCase& value, std::ostream* out)
{
    *out << value.name;
}

// Turns the array into one line of text, so that a failed comparison shows all seven colours at
// once and not just the first that differs.
std::string Described(const std::array<ConfigFile::ClassColour, ColourKeyCount>& colours)
{
    std::string described;
    for (const ConfigFile::ClassColour& colour : colours)
        described += (described.empty() ? "" : ", ") + std::to_string(colour.number) +
                     (colour.fromDefault ? " d" : " " + std::to_string(colour.lineNumber));
    return described;
}

class ClassColours : public testing::TestWithParam<ColoursCase> {};

TEST_P(ClassColours, AreWhatTheModuleReads)
{
    // The reports gathered by ParseText are ignored here; only the resulting colours count.
    EXPECT_EQ(Described(ParseText(GetParam().text).config.Colours()), GetParam().colours);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassColours,
    testing::Values(ColoursCase{"Empty", "", "7 d, 15 d, 11 d, 9 d, 8 d, 3 d, 7 d"},
                    ColoursCase{"AllGiven", AllColours, "1 1, 2 2, 3 3, 4 4, 5 5, 6 6, 7 7"},
                    // Both read 0: the others do not count.
                    ColoursCase{"FirstTwoReadZero", "Color1 = bright\nColor2 =\nColor3 = 9\n",
                                "7 d, 15 d, 11 d, 9 d, 8 d, 3 d, 7 d"},
                    ColoursCase{"MissingAndNoColour", "Color1 = 1\nColor2 = 2\nColor3 = 16\ncolour3 = 000015\n",
                                "1 1, 2 2, 1 4, 0 0, 0 0, 0 0, 0 0"},
                    ColoursCase{"OutsideSixteen", "Color1 = 1\nColor2 = -1\n", "1 1, -1 2, 0 0, 0 0, 0 0, 0 0, 0 0"}),
    [](const testing::TestParamInfo<ColoursCase>& param) { return std::string{param.param.name}; });

// A file on disk for Load, removed with the fixture.
class ConfigLoad : public testing::Test {
protected:
    // GoogleTest builds a fresh fixture for each test, so each test removes its own file, also
    // when an assertion has ended it early.
    ~ConfigLoad() override
    {
        // The path is empty in tests that never call Write, such as those that load /dev/zero or a
        // path that does not exist.
        if (!path_.empty())
            ::unlink(path_.c_str());
    }

    // Creates the file and returns a reference to the stored path, good for as long as the fixture
    // lives. Meant to be called once per test: a second call would overwrite the path, and the
    // first file would not be removed.
    const std::string& Write(const std::string& contents)
    {
        // This has to be an array and not a pointer to the literal, because mkstemp writes the
        // chosen name over the six X characters.
        char pattern[] = "/tmp/colourpager-config-XXXXXX";
        const int descriptor = ::mkstemp(pattern);
        EXPECT_GE(descriptor, 0);
        // One write has to take the whole contents, about a megabyte in the limit tests, and a
        // short write fails the test. The cast avoids comparing a signed number with an unsigned
        // one.
        EXPECT_EQ(::write(descriptor, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
        ::close(descriptor);
        // Copied only after mkstemp has filled in the real name.
        path_ = pattern;
        return path_;
    }

    // Hides the report callback, since these tests look only at whether the file was read and at
    // the line that says why it was not.
    static colourpager::Result<ConfigFile> Load(const std::string& path)
    {
        return ConfigFile::Load(path, [](int, std::string_view) {});
    }

private:
    std::string path_;
};

TEST_F(ConfigLoad, NamesTheFileAndTheReasonItCannotBeRead)
{
    // The path is quoted first and the system's own text for the error follows.
    EXPECT_EQ(Load("/nonexistent/colourpager.ini").Failure().line,
              "\"/nonexistent/colourpager.ini\": No such file or directory");
    // On Linux a directory can be opened for reading and only the read itself fails, so this
    // covers an error that comes later than the one above.
    EXPECT_EQ(Load("/").Failure().line, "\"/\": Is a directory");
}

TEST_F(ConfigLoad, TakesAFileOfExactlyTheLimit)
{
    // The padding is made of newlines, which are skipped as blank lines, so the file reaches the
    // limit exactly without adding a bad line or touching the keys.
    const std::string text = AllColours + std::string(ConfigFile::LongestFile - AllColours.size(), '\n');
    const auto config = Load(Write(text));
    // Stops the test when loading failed, before the value is read through the result.
    ASSERT_TRUE(config) << config.Failure().line;
    // Color7 is the last key before the padding, so finding it shows that the keys were read to
    // their end.
    EXPECT_EQ(config->Value("Color7"), "7");
}

TEST_F(ConfigLoad, RefusesAFileOneByteOverTheLimit)
{
    // Only the size can be at fault here: the contents are blank lines throughout, one byte more
    // than the test above allows.
    const std::string& path = Write(std::string(ConfigFile::LongestFile + 1, '\n'));
    EXPECT_EQ(Load(path).Failure().line, "\"" + path + "\": longer than 1 MB");
}

TEST_F(ConfigLoad, RefusesAnEndlessFile)
{
    // The device never reaches an end and has no useful size to ask for beforehand, so the limit
    // has to be applied to the bytes as they are read. Without that this test would not finish.
    EXPECT_EQ(Load("/dev/zero").Failure().line, "\"/dev/zero\": longer than 1 MB");
}

} // namespace
