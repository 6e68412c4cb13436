// ModuleMain: the speed factor from the arguments and the pace value, the
// seven class colours from the configuration through one shared value
// buffer, and the choice between the module's own display and the host's.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "module/binding/ModuleBinding.h"
#include "module/settings/Settings.h"
#include "tests/module/NamedCases.h"
#include "tests/module/PromptLog.h"

namespace {

// Mask for bit 1 of userFlags, the single bit that decides the display: 0x80000103 contains it and
// leads to the module's own pager, while ~2 sets the other 31 bits and still leads to the host's
// display.
constexpr uint32_t AnsiDisplay = 2;

// Builds the log entries for one complete pass over the colour keys, Color1 to Color7 in that
// order. The 5 is the read length each call must ask for, which is why a longer number such as
// 123456 arrives as 12345.
std::vector<std::string> ConfigReadLines(const std::string& configName)
{
    std::vector<std::string> lines;
    for (int key = 1; key <= 7; ++key)
        lines.push_back("HostReadConfig(\"" + configName + "\", \"Color" + std::to_string(key) + "\", 5)");
    return lines;
}

// The argument array is fully usable, with a file that exists and a speed of 3, so the count alone
// must hold the module back. Had the speed been settled, SpeedFactor would be 3 or a multiple of
// it instead of 0.
TEST(ModuleMainCount, BelowOneCallsNoHostOperation)
{
    // -32768 is the lowest 16-bit value: subtracting one from it in 16 bits would give 32767, so
    // it also covers a count that is reduced before it is compared.
    for (int16_t count : std::initializer_list<int16_t>{0, -1, -32768}) {
        SCOPED_TRACE("count " + std::to_string(count));
        auto& host = recording::Install();
        host.files["a.txt"] = "text\n";
        char config[] = "cfg";
        char file[] = "a.txt";
        char speed[] = "3";
        char* arguments[] = {config, file, speed, nullptr};
        ModuleMain(count, arguments);
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(host.polls, 0);
        EXPECT_EQ(host.output, "");
        EXPECT_EQ(SpeedFactor, 0);
    }
}

TEST(ModuleEntries, StartUpAndExitDoNothingAndGiveZero)
{
    auto& host = recording::Install();
    EXPECT_EQ(ModuleStartUp(), 0);
    EXPECT_EQ(ModuleExit(), 0);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.polls, 0);
}

// One argument list with the host's pace value and the factor they must lead to. The speed is the
// third argument and may be absent, which has to act like a speed of zero.
struct SpeedCase {
    const char* name;
    std::vector<std::string> arguments;
    uint32_t paceValue;
    int16_t speedFactor;
};

class ModuleMainSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(ModuleMainSpeed, SettlesTheSpeedFactor)
{
    auto& host = recording::Install();
    // Without the display flag the host shows the file, so the pager never runs and the test needs
    // neither a file nor scripted keys.
    host.userFlags = 0;
    host.paceValue = GetParam().paceValue;
    recording::RunModule(GetParam().arguments);
    EXPECT_EQ(SpeedFactor, GetParam().speedFactor);
}

// A zero speed becomes 5 first, and only then does a zero pace multiply by six: "0" gives 5 and
// then 30, whereas the other order would end at 5. Negative speeds are not replaced. The product
// is kept in 16 bits: 5461 * 6 = 32766 still fits, 5462 * 6 = 32772 becomes 32772 - 65536 =
// -32764. The pace 0x80000000 has only its top bit set, so a test of the low bits alone would take
// it for zero.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ModuleMainSpeed,
    ::testing::Values(SpeedCase{"FileAloneGives5", {"cfg", "a.txt"}, 1, 5},
                      SpeedCase{"FileAloneAtZeroPaceGives30", {"cfg", "a.txt"}, 0, 30},
                      SpeedCase{"Speed3", {"cfg", "a.txt", "3"}, 1, 3},
                      SpeedCase{"Speed3AtZeroPaceGives18", {"cfg", "a.txt", "3"}, 0, 18},
                      SpeedCase{"Speed0Gives5", {"cfg", "a.txt", "0"}, 1, 5},
                      SpeedCase{"Speed0AtZeroPaceGives30", {"cfg", "a.txt", "0"}, 0, 30},
                      SpeedCase{"NotANumberGives5", {"cfg", "a.txt", "fast"}, 1, 5},
                      SpeedCase{"NotANumberAtZeroPaceGives30", {"cfg", "a.txt", "fast"}, 0, 30},
                      SpeedCase{"EmptyGives5", {"cfg", "a.txt", ""}, 1, 5},
                      SpeedCase{"MinusTwoStays", {"cfg", "a.txt", "-2"}, 1, -2},
                      SpeedCase{"MinusTwoAtZeroPaceGivesMinus12", {"cfg", "a.txt", "-2"}, 0, -12},
                      SpeedCase{"ANonZeroPaceLeavesLargeSpeedsAlone", {"cfg", "a.txt", "6000"}, 1, 6000},
                      SpeedCase{"SixfoldWrapsIn16Bits", {"cfg", "a.txt", "6000"}, 0, -29536},
                      SpeedCase{"SixfoldJustBelowTheWrap", {"cfg", "a.txt", "5461"}, 0, 32766},
                      SpeedCase{"SixfoldJustAboveTheWrap", {"cfg", "a.txt", "5462"}, 0, -32764},
                      SpeedCase{"AnyNonZeroPaceCounts", {"cfg", "a.txt", "4"}, 0x80000000u, 4},
                      SpeedCase{"ElementsAfterTheSpeedAreIgnored", {"cfg", "a.txt", "7", "9"}, 1, 7}),
    CaseName());

using ColourTable = std::array<int16_t, 7>;

// missingKeyLeavesBuffer chooses what the host does for a key that is not in config: when true the
// shared value buffer keeps the previous key's text, so that number is read again; when false the
// key counts as 0.
struct ColourCase {
    const char* name;
    std::map<std::string, std::string> config;
    bool missingKeyLeavesBuffer;
    ColourTable table;
};

class ModuleMainColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ModuleMainColours, SettlesTheColourClassTable)
{
    auto& host = recording::Install();
    host.userFlags = 0;
    host.config = GetParam().config;
    host.missingKeyLeavesBuffer = GetParam().missingKeyLeavesBuffer;
    recording::RunModule({"cfg", "a.txt"});
    ColourTable table{};
    std::copy(std::begin(ColourClassTable), std::end(ColourClassTable), table.begin());
    EXPECT_EQ(table, GetParam().table);
}

// The whole table is replaced by these values when the first two colours both come out as 0, even
// if later keys hold valid numbers. A single zero among the first two is kept as black.
const ColourTable Defaults = {7, 15, 11, 9, 8, 3, 7};

// Numbers are stored in 16 bits without a range check: 99999 - 131072 = -31073, and "red" reads as
// 0. In the last case Color2 is missing and reads the "0" left by Color1, so both are zero and the
// defaults win although Color4 is 5.
INSTANTIATE_TEST_SUITE_P(
    Configurations, ModuleMainColours,
    ::testing::Values(
        ColourCase{"AllMissingGivesTheDefaults", {}, false, Defaults},
        ColourCase{"FirstTwoZeroGiveTheDefaultsWhateverTheRestSay",
                   {{"Color1", "0"},
                    {"Color2", "0"},
                    {"Color3", "1"},
                    {"Color4", "2"},
                    {"Color5", "4"},
                    {"Color6", "5"},
                    {"Color7", "6"}},
                   false,
                   Defaults},
        ColourCase{"FirstTwoMissingGiveTheDefaults", {{"Color3", "1"}, {"Color7", "6"}}, false, Defaults},
        ColourCase{"AllSevenAsGiven",
                   {{"Color1", "1"},
                    {"Color2", "2"},
                    {"Color3", "4"},
                    {"Color4", "5"},
                    {"Color5", "6"},
                    {"Color6", "10"},
                    {"Color7", "13"}},
                   false,
                   {1, 2, 4, 5, 6, 10, 13}},
        ColourCase{"OnlyTheFirstZeroKeepsTheBlack", {{"Color1", "0"}, {"Color2", "4"}}, false, {0, 4, 0, 0, 0, 0, 0}},
        ColourCase{"OnlyTheSecondZeroKeepsTheBlack", {{"Color1", "12"}}, false, {12, 0, 0, 0, 0, 0, 0}},
        ColourCase{"OutOfRangeValuesAreStoredUnchanged",
                   {{"Color1", "16"},
                    {"Color2", "-3"},
                    {"Color3", "255"},
                    {"Color4", "99999"},
                    {"Color5", "123456"},
                    {"Color6", "red"},
                    {"Color7", "-1"}},
                   false,
                   // 99999 wraps in 16 bits; only five characters of 123456 are read.
                   {16, -3, 255, -31073, 12345, 0, -1}},
        ColourCase{"AMissingKeyTakesThePreviousKeysNumber",
                   {{"Color1", "4"}, {"Color3", "9"}, {"Color6", "1"}},
                   true,
                   {4, 4, 9, 9, 9, 1, 1}},
        ColourCase{"TheBufferStartsEmpty", {{"Color2", "2"}, {"Color5", "14"}}, true, {0, 2, 2, 2, 14, 14, 14}},
        ColourCase{"ALeftOverZeroStillGivesTheDefaults", {{"Color1", "0"}, {"Color4", "5"}}, true, Defaults}),
    CaseName());

struct DisplayCase {
    const char* name;
    uint32_t userFlags;
    bool ownDisplay;
};

class ModuleMainDisplay : public ::testing::TestWithParam<DisplayCase> {};

// The file does not exist, so the pager stops after its failed open and each path adds exactly one
// call after the seven reads. Comparing the full call list therefore fixes both the order and the
// choice of display.
TEST_P(ModuleMainDisplay, ReadsTheKeysThenShowsTheFileItselfOnlyForTheAnsiFlag)
{
    auto& host = recording::Install();
    host.userFlags = GetParam().userFlags;
    host.config = {{"Color1", "1"}};
    recording::RunModule({"board.cfg", "missing.txt", "3"});

    std::vector<std::string> expected = ConfigReadLines("board.cfg");
    expected.push_back(GetParam().ownDisplay ? "HostOpenFile(\"missing.txt\", \"rt\")"
                                             : "HostMenuFunction(39, \"missing.txt\")");
    EXPECT_EQ(recording::CallLines(), expected);
    EXPECT_EQ(host.output, "");
    // Speed and colours are settled on both paths, also when the host shows the file. Color1 is 1,
    // so the first two colours cannot both be zero and the defaults stay out of the way.
    EXPECT_EQ(SpeedFactor, 3);
    EXPECT_EQ(ColourClassTable[0], 1);
}

INSTANTIATE_TEST_SUITE_P(Flags, ModuleMainDisplay,
                         ::testing::Values(DisplayCase{"NoFlags", 0, false},
                                           DisplayCase{"OtherBitsOnly", ~AnsiDisplay, false},
                                           DisplayCase{"BitZeroIsNotIt", 1, false},
                                           DisplayCase{"AnsiFlag", AnsiDisplay, true},
                                           DisplayCase{"AnsiFlagAmongOthers", 0x80000103u, true}),
                         CaseName());

// Runs the module from its arguments to the closing of the file, to show that the pager and its
// Press-Enter prompt use the settings made just before: the colours show in the text, the speed in
// the pass at which the prompt first draws.
TEST(ModuleMainDisplay, ThePagerGetsTheSettledSpeedAndColours)
{
    auto& host = recording::Install();
    host.files["a.txt"] = "Hi\n";
    host.config = {{"Color1", "12"}, {"Color2", "10"}};
    // Enter arrives in pass 302, one after the expected drawing in pass 301. An earlier key would
    // end the prompt before it drew anything.
    host.keys = {{13, 302}};
    recording::RunModule({"cfg", "a.txt", "3"});

    // Upper-case H takes Color1, where 12 is sent as bright red (1;31), and lower-case i takes
    // Color2, where 10 is sent as bright green (1;32).
    const std::string firstLine = "\033[2J\033[1;31mH\033[1;32mi\n";
    EXPECT_EQ(recording::Escape(host.output.substr(0, firstLine.size())), recording::Escape(firstLine));
    // The cursor at column 1 of the bottom row, where the prompt starts.
    const size_t parked = promptlog::After(host, "HostPrint(\"" + promptlog::At(1, host.screenLength) + "\")");
    // The call at parked - 1 is the cursor move itself; its poll count is the base, so passes are
    // numbered from the start of this prompt.
    const auto drawings = promptlog::Drawings(host, parked, host.calls[parked - 1].pollsBefore);
    // This must be an ASSERT, since the next line reads the first element and an empty list has
    // none.
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].pass, 301);
    EXPECT_EQ(host.calls.back().line, "HostCloseFile(\"a.txt\")");
}

} // namespace
