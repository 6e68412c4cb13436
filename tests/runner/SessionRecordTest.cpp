// The sysop's log line: every field there, a value bare only when it is one
// plain word, and whatever the caller's name holds kept inside its quotes.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "runner/log/SessionRecord.h"

namespace {

using colourpager::Ending;
using colourpager::SessionLine;
using colourpager::SessionRecord;
using namespace std::chrono_literals;

// A short record that each test alters only where it matters. The ending is left at its default,
// which the first test expects to be written as "read to the end".
SessionRecord ARecord()
{
    SessionRecord record;
    record.began = std::chrono::system_clock::from_time_t(0);
    record.node = "3";
    record.caller = "ada";
    record.file = "/bbs/news.ans";
    record.charset = "cp437";
    record.rows = 24;
    record.ansi = true;
    // Written in tenths of a second, as seconds=12.3.
    record.lasted = 12'345ms;
    record.pages = 2;
    record.bytes = 10'342;
    return record;
}

// The line after its time.
std::string Fields(const SessionRecord& record)
{
    const std::string line = SessionLine(record);
    // The time holds no space, so the first space ends its field. Without any space, npos + 1
    // wraps to 0 and the whole line comes back, which fails the comparisons below.
    return line.substr(line.find(' ') + 1);
}

// Comparing the whole text also shows that no detail or cut field is written when there is nothing
// to put in it.
TEST(SessionLine, HoldsEveryFieldInOrder)
{
    EXPECT_EQ(Fields(ARecord()), "node=3 caller=ada file=/bbs/news.ans charset=cp437 rows=24 ansi=yes "
                                 "ended=\"read to the end\" seconds=12.3 pages=2 bytes=10342");
    // Only the century is compared: depending on the time zone, the epoch falls in 1969 or 1970.
    EXPECT_TRUE(SessionLine(ARecord()).starts_with("began=19")) << SessionLine(ARecord());
}

TEST(SessionLine, MarksWhatIsNotKnown)
{
    SessionRecord record = ARecord();
    record.node.reset();
    record.caller.reset();
    record.charset.reset();
    record.rows.reset();
    record.ansi.reset();
    record.ending = Ending::Error;
    // The error brings quotes of its own, which must come out escaped once the whole value is
    // quoted.
    record.error = "\"x\": No such file or directory";
    EXPECT_EQ(Fields(record), "node=- caller=- file=/bbs/news.ans charset=- rows=- ansi=- "
                              "ended=\"error: \\\"x\\\": No such file or directory\" seconds=12.3 pages=2 "
                              "bytes=10342");
}

struct EndingCase {
    Ending ending;
    std::string written;
};

class SessionLineEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(SessionLineEnding, IsNamedAsTheSysopReadsIt)
{
    SessionRecord record = ARecord();
    record.ending = GetParam().ending;
    // Page, signal and error are set for every ending, so a case also fails if its value picks up
    // a detail that belongs to another ending.
    record.stoppedAtPage = 4;
    record.signal = 15;
    record.error = "output failed";
    // The spaces on both sides make the match cover the whole value, so a longer one that merely
    // starts with the expected text fails.
    EXPECT_NE(SessionLine(record).find(" ended=" + GetParam().written + " "), std::string::npos) << SessionLine(record);
}

// Without a name generator the cases are known by their index, so reordering them renames the
// tests.
INSTANTIATE_TEST_SUITE_P(Cases, SessionLineEnding,
                         testing::Values(EndingCase{Ending::ReadToEnd, "\"read to the end\""},
                                         EndingCase{Ending::Stopped, "\"n at page 4\""},
                                         EndingCase{Ending::HungUp, "\"hung up\""}, EndingCase{Ending::Idle, "idle"},
                                         EndingCase{Ending::TimeUp, "\"time up\""},
                                         EndingCase{Ending::Signal, "\"signal 15\""},
                                         EndingCase{Ending::Error, "\"error: output failed\""}));

// A caller's name is the BBS's to write: spaces, quotes, line ends and
// escape sequences stay inside one quoted value.
TEST(SessionLine, KeepsAnOddNameInsideItsQuotes)
{
    SessionRecord record = ARecord();
    record.caller = "Ada \"Countess\" L.\n\x1b[2J";
    record.detail = "an ANSI screen: shown as it stands";
    const std::string line = SessionLine(record);
    EXPECT_NE(line.find(" caller=\"Ada \\\"Countess\\\" L.\\n\\x1b[2J\" "), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with(" detail=\"an ANSI screen: shown as it stands\"")) << line;
    // The escaped line end is a backslash and an n, so a match here could only be a raw one, which
    // would split the log entry in two.
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

// A line within its limit keeps every value whole; over it, the longest
// values lose what is over, each marked, so a line always fits one write.
struct CutCase {
    const char* name;
    // Applied to a fresh ARecord(), so fields a case leaves alone keep their short values.
    std::function<void(SessionRecord&)> lengthen;
    std::string cutKeys; // the last field's value; empty: nothing cut
    std::string kept;    // a value that must still be on the line as it stands
};

void PrintTo(const CutCase& value, std::ostream* out)
{
    *out << value.name;
}

class SessionLineLimit : public testing::TestWithParam<CutCase> {};

TEST_P(SessionLineLimit, CutsTheLongestValuesToFit)
{
    constexpr size_t Limit = 1000;
    SessionRecord record = ARecord();
    GetParam().lengthen(record);
    const std::string line = SessionLine(record, Limit);
    // The marks of a cut and the cut field itself count towards the limit too.
    EXPECT_LE(line.size(), Limit);
    // With nothing to cut, the limit must leave no trace: the line equals the one written with the
    // default limit.
    if (GetParam().cutKeys.empty())
        EXPECT_EQ(line, SessionLine(record)) << line;
    else
        EXPECT_TRUE(line.ends_with(" cut=" + GetParam().cutKeys)) << line;
    EXPECT_NE(line.find(GetParam().kept), std::string::npos) << line;
    // Every field is still there, in order.
    size_t at = 0;
    // Each search starts where the last key was found, so a key that stands too early is missed
    // and the test fails. The leading space keeps a key from matching the tail of a longer word.
    for (const char* key : {"began=", " node=", " caller=", " file=", " charset=", " rows=", " ansi=", " ended=",
                            " seconds=", " pages=", " bytes="}) {
        const size_t found = line.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in " << line;
        at = found;
    }
}

// The limit applies to the escaped text: 3000 escape bytes take 12,000 characters. With a name of
// 2000 and a path of 3005, shortening either alone cannot reach 1000, so both are cut, and they
// are listed in line order although the path is longer. A long error is listed under ended, the
// field that carries it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionLineLimit,
    testing::Values(CutCase{"WithinTheLimit", [](SessionRecord&) {}, "", " caller=ada "},
                    CutCase{"ALongName", [](SessionRecord& record) { record.caller = std::string(5000, 'A'); },
                            "caller", " caller=" + std::string(100, 'A')},
                    CutCase{"ANameOfEscapedBytes",
                            [](SessionRecord& record) { record.caller = std::string(3000, '\x1b'); }, "caller",
                            " caller=\"\\x1b\\x1b"},
                    CutCase{"ANameAndAPathBothLong",
                            [](SessionRecord& record) {
                                record.caller = std::string(2000, 'A');
                                record.file = "/bbs/" + std::string(3000, 'f');
                            },
                            "caller,file", " file=/bbs/fff"},
                    CutCase{"ALongError",
                            [](SessionRecord& record) {
                                record.ending = Ending::Error;
                                record.error = "\"" + std::string(4000, 'x') + "\": No such file or directory";
                            },
                            "ended", " ended=\"error: \\\"xxx"}),
    [](const testing::TestParamInfo<CutCase>& param) { return std::string{param.param.name}; });

TEST(SessionLineLimit, NeverCutsInTheMiddleOfACharacter)
{
    SessionRecord record = ARecord();
    std::string name;
    while (name.size() < 3000)
        name += "\xc3\xa9"; // é
    record.caller = name;
    // Ten limits in a row move the cut one byte at a time. As each character takes two bytes, a
    // cut that only counted bytes would split one at some of these limits.
    for (size_t limit = 900; limit < 910; ++limit) {
        const std::string line = SessionLine(record, limit);
        // The 8 is the length of " caller=". The value runs up to " file=", closing quote
        // included.
        const std::string caller = line.substr(line.find(" caller=") + 8,
                                               line.find(" file=") - line.find(" caller=") - 8);
        EXPECT_TRUE(caller.ends_with("\xc3\xa9...\"")) << caller.substr(caller.size() - 10);
    }
}

// A caller whose name is "-" is not a caller not known.
TEST(SessionLine, QuotesAValueThatReadsAsNotKnown)
{
    SessionRecord record = ARecord();
    // A bare - is what an unknown caller is written as, so only the quotes tell the two apart.
    record.caller = "-";
    EXPECT_NE(SessionLine(record).find(" caller=\"-\" "), std::string::npos) << SessionLine(record);
}

TEST(IsoTime, HasTheOffsetInItsExtendedForm)
{
    // One year after the epoch, in the form 1971-01-01T00:00:00+00:00: 19 characters of date and
    // time, then a sign, two digits, a colon and two digits, 25 in all. Only the layout is
    // checked, so the test holds in any time zone.
    const std::string time = colourpager::IsoTime(std::chrono::system_clock::from_time_t(86'400 * 365));
    // Stops the test on a wrong length, before the fixed positions below are read.
    ASSERT_EQ(time.size(), 25u) << time;
    EXPECT_EQ(time[10], 'T');
    EXPECT_EQ(time[22], ':') << time;
}

} // namespace
