// The sysop's log file as a notice and a session's line reach it: each one
// line of key=value after the time and colourpager[PID], the longest held
// within the bound of one write with its prefix and line end.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "runner/log/LogFile.h"
#include "runner/log/SysopLog.h"

namespace {

using colourpager::LogLineLimit;
using colourpager::SessionRecord;
using colourpager::SysopLog;

// A log file in a folder of its own, which only this user may write.
class ScratchLog {
public:
    ScratchLog()
    {
        char folder[] = "/tmp/sysop-log-XXXXXX";
        EXPECT_NE(::mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/sessions.log";
    }
    ~ScratchLog()
    {
        ::unlink(path_.c_str());
        ::rmdir(folder_.c_str());
    }
    ScratchLog(const ScratchLog&) = delete;
    ScratchLog& operator=(const ScratchLog&) = delete;

    const std::string& Path() const { return path_; }

    // The file's lines, each with its line end.
    std::vector<std::string> Lines() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line + "\n");
        return lines;
    }

private:
    std::string folder_;
    std::string path_;
};

struct WrittenCase {
    const char* name;
    std::function<void(SysopLog&)> write;
    std::string holds; // after the prefix
    std::string ends;  // the line, its line end included
};

void PrintTo(const WrittenCase& value, std::ostream* out)
{
    *out << value.name;
}

class SysopLogFile : public testing::TestWithParam<WrittenCase> {};

TEST_P(SysopLogFile, TakesEachLineAsKeyEqualsValueWithinTheBound)
{
    ScratchLog file;
    auto log = SysopLog::OpenFile(file.Path());
    ASSERT_TRUE(log) << log.Failure().line;
    // Notices go to the log only when standard error is the caller's.
    log->KeepNoticesOffTheCaller();
    GetParam().write(*log);
    const std::vector<std::string> lines = file.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines.front();
    EXPECT_LE(line.size(), LogLineLimit);
    EXPECT_NE(line.find(" colourpager[" + std::to_string(::getpid()) + "]: " + GetParam().holds), std::string::npos)
        << line.substr(0, 100);
    EXPECT_TRUE(line.ends_with(GetParam().ends)) << line.substr(line.size() > 100 ? line.size() - 100 : 0);
}

SessionRecord WithCaller(std::string caller)
{
    SessionRecord record;
    record.caller = std::move(caller);
    record.file = "/bbs/news.txt";
    return record;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SysopLogFile,
    testing::Values(
        WrittenCase{"ANote",
                    [](SysopLog& log) { log.Notice(SysopLog::Severity::Note, "caller: 25 rows (the window size)"); },
                    "event=notice level=note text=\"caller: 25 rows (the window size)\"\n", "\"\n"},
        WrittenCase{"AProblemOverTheBound",
                    [](SysopLog& log) { log.Notice(SysopLog::Severity::Problem, std::string(6000, 'x')); },
                    "event=notice level=problem text=xxx", "x... cut=text\n"},
        WrittenCase{"ASessionOverTheBound", [](SysopLog& log) { log.Record(WithCaller(std::string(6000, 'A'))); },
                    "event=session began=", "bytes=0 cut=caller\n"}),
    [](const testing::TestParamInfo<WrittenCase>& param) { return std::string{param.param.name}; });

} // namespace
