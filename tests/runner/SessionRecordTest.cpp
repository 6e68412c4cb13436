// The sysop's log line: every field there, a value bare only when it is one
// plain word, and whatever the caller's name holds kept inside its quotes.
#include <gtest/gtest.h>

#include "runner/log/SessionRecord.h"

namespace {

using colourpager::Ending;
using colourpager::SessionLine;
using colourpager::SessionRecord;
using namespace std::chrono_literals;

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
    record.lasted = 12'345ms;
    record.pages = 2;
    record.bytes = 10'342;
    return record;
}

// The line after its time.
std::string Fields(const SessionRecord& record)
{
    const std::string line = SessionLine(record);
    return line.substr(line.find(' ') + 1);
}

TEST(SessionLine, HoldsEveryFieldInOrder)
{
    EXPECT_EQ(Fields(ARecord()), "node=3 caller=ada file=/bbs/news.ans charset=cp437 rows=24 ansi=yes "
                                 "ended=\"read to the end\" seconds=12.3 pages=2 bytes=10342");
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
    record.stoppedAtPage = 4;
    record.signal = 15;
    record.error = "output failed";
    EXPECT_NE(SessionLine(record).find(" ended=" + GetParam().written + " "), std::string::npos) << SessionLine(record);
}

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
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(IsoTime, HasTheOffsetInItsExtendedForm)
{
    const std::string time = colourpager::IsoTime(std::chrono::system_clock::from_time_t(86'400 * 365));
    ASSERT_EQ(time.size(), 25u) << time;
    EXPECT_EQ(time[10], 'T');
    EXPECT_EQ(time[22], ':') << time;
}

} // namespace
