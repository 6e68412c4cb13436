// The terminal's position reports taken out of the caller's keys: whole,
// split across reads at every byte, among keys; and what only looks like
// the start of one (a lone ESC, other escape sequences, malformed reports)
// passed on as the keys it is, at once or, when it could still become a
// report, after a moment.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/input/KeyInput.h"
#include "runner/input/PositionReports.h"
#include "tests/runner/ScriptedInput.h"

namespace {

using colourpager::Clock;
using colourpager::CursorPosition;
using colourpager::KeyInput;
using colourpager::PositionReports;
using testinput::ScriptedInput;

// The keys left of the reads, one after another, and the reports taken out.
struct Filtered {
    std::string keys;
    std::vector<CursorPosition> reports;
};

Filtered FilterReads(const std::vector<std::string>& reads)
{
    PositionReports reports;
    Filtered result;
    const Clock::time_point now{};
    for (const std::string& read : reads) {
        std::vector<uint8_t> buffer(reports.Held() + read.size());
        reports.PutHeldBack(buffer.data());
        std::copy(read.begin(), read.end(), buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() - read.size()));
        const size_t kept = reports.Filter(buffer.data(), buffer.size(), now);
        result.keys.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    std::vector<uint8_t> held(reports.Held());
    reports.ReleaseHeld(held.data());
    result.keys.append(held.begin(), held.end());
    while (const auto report = reports.TakeReport())
        result.reports.push_back(*report);
    return result;
}

struct ReportCase {
    const char* name;
    std::string input;
    std::string keys;
    std::vector<CursorPosition> reports;
};

void PrintTo(const ReportCase& value, std::ostream* out)
{
    *out << value.name;
}

class PositionReportFilter : public testing::TestWithParam<ReportCase> {};

// In one read, and split in two at every byte: the same keys, the same reports.
TEST_P(PositionReportFilter, TakesOutReportsWhereverTheReadsSplitThem)
{
    const ReportCase& c = GetParam();
    for (size_t split = 0; split <= c.input.size(); ++split) {
        SCOPED_TRACE("split after byte " + std::to_string(split));
        const Filtered filtered = FilterReads({c.input.substr(0, split), c.input.substr(split)});
        EXPECT_EQ(filtered.keys, c.keys);
        EXPECT_EQ(filtered.reports, c.reports);
    }
    SCOPED_TRACE("a byte per read");
    std::vector<std::string> bytes;
    for (const char byte : c.input)
        bytes.emplace_back(1, byte);
    const Filtered filtered = FilterReads(bytes);
    EXPECT_EQ(filtered.keys, c.keys);
    EXPECT_EQ(filtered.reports, c.reports);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionReportFilter,
    testing::Values(ReportCase{"KeysAlone", "yn\r", "yn\r", {}}, ReportCase{"AReport", "\033[25;80R", "", {{25, 80}}},
                    ReportCase{"ReportsAmongKeys", "y\033[1;2Rn\033[40;132R\r", "yn\r", {{1, 2}, {40, 132}}},
                    ReportCase{"AnEscapeBeforeAReport", "\033\033[3;4R", "\033", {{3, 4}}},
                    ReportCase{"ALoneEscape", "\033", "\033", {}},
                    ReportCase{"AnArrowKey", "\033[A\033OB", "\033[A\033OB", {}},
                    ReportCase{"AnotherSequenceEndingInR", "\033[5R", "\033[5R", {}},
                    ReportCase{"NoColumn", "\033[12;R", "\033[12;R", {}},
                    ReportCase{"NoRow", "\033[;5R", "\033[;5R", {}},
                    ReportCase{"ThreeNumbers", "\033[1;2;3R", "\033[1;2;3R", {}},
                    ReportCase{"TooManyDigits", "\033[123456;1R", "\033[123456;1R", {}},
                    ReportCase{"TheMostDigits", "\033[99999;99999R", "", {{99999, 99999}}},
                    ReportCase{"ANulInside", std::string{"\033[1\0;2R", 7}, std::string{"\033[1\0;2R", 7}, {}}),
    [](const testing::TestParamInfo<ReportCase>& param) { return std::string{param.param.name}; });

// Through the key queue: a report's beginning at the end of a read waits a
// moment for the rest; a lone ESC goes on as a key once the moment is over,
// and the queue says until when a wait for keys may last.
TEST(KeyInputReports, HoldABeginningOnlyForAMoment)
{
    ScriptedInput input;
    Clock::time_point now{};
    KeyInput keys(input, 0, [&now] { return now; });
    input.Arrive(1, 'y');
    input.Arrive(1, '\033');
    input.Arrive(1, '[');
    keys.ReadAvailable();
    EXPECT_EQ(keys.Poll(), std::optional<uint8_t>{'y'});
    EXPECT_EQ(keys.Poll(), std::nullopt) << "the beginning went on at once";
    ASSERT_EQ(keys.HeldUntil(), now + PositionReports::HoldLimit);

    // The rest comes within the moment: a report, no keys.
    now += PositionReports::HoldLimit / 2;
    for (const char byte : std::string{"30;80R"})
        input.Arrive(1, byte);
    keys.ReadAvailable();
    EXPECT_EQ(keys.Poll(), std::nullopt);
    EXPECT_EQ(keys.TakeReport(), (std::optional<CursorPosition>{{30, 80}}));
    EXPECT_EQ(keys.HeldUntil(), std::nullopt);

    // A lone ESC: held, then a key once the moment is over.
    input.Arrive(1, '\033');
    keys.ReadAvailable();
    EXPECT_EQ(keys.Poll(), std::nullopt);
    now += PositionReports::HoldLimit;
    EXPECT_EQ(keys.Poll(), std::optional<uint8_t>{'\033'});
    EXPECT_EQ(keys.HeldUntil(), std::nullopt);
}

// An input that ends lets the held bytes go as keys: nothing can complete them.
TEST(KeyInputReports, AnEndReleasesTheHeldBytes)
{
    ScriptedInput input;
    KeyInput keys(input, 0, [] { return Clock::time_point{}; });
    input.Arrive(1, '\033');
    input.Arrive(1, '[');
    input.Arrive(1, '7');
    keys.ReadAvailable();
    input.End();
    keys.ReadAvailable();
    std::string taken;
    while (const auto key = keys.Poll())
        taken += static_cast<char>(*key);
    EXPECT_EQ(taken, "\033[7");
    EXPECT_TRUE(keys.Exhausted());
}

} // namespace
