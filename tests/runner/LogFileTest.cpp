// The sysop's log file shared by many nodes at once: each node's line goes
// in whole, and none is taken for a line left without its end while another
// node's line is still going in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "runner/log/LogFile.h"

namespace {

using colourpager::AppendLogLine;
using colourpager::CheckLogFile;
using colourpager::CheckLogFileWithoutWriting;
using colourpager::LogLineLimit;
using colourpager::LogWrite;

// The nodes start together, each with lines that fill a page of the file or
// more, so a line is often half in when another node looks at the file's end.
constexpr int Nodes = 24;
constexpr int LinesEach = 60;

// A line of nearly the longest length that names its node and its number.
// The lengths differ, so lines straddle the file's pages: one that does is
// half in while its first page is and its second is not.
std::string NodeLine(int node, int number)
{
    std::string line = "node=" + std::to_string(node) + " line=" + std::to_string(number) + " ";
    line.resize(LogLineLimit - 1 - static_cast<size_t>((node * 37 + number * 13) % 500),
                static_cast<char>('a' + node % 26));
    return line + "\n";
}

// A node: waits for the start, appends its lines, and says by its status
// whether each went in.
[[noreturn]] void RunNode(int node, int start, const std::string& log)
{
    char go = 0;
    if (::read(start, &go, 1) < 0)
        ::_exit(2);
    for (int number = 0; number < LinesEach; ++number) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        if (AppendLogLine(log, NodeLine(node, number), end).outcome != LogWrite::Written)
            ::_exit(1);
    }
    ::_exit(0);
}

TEST(SharedLogFile, ManyNodesRacingLongLinesLeaveNoEmptyOrBrokenLine)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "colourpager-log-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string log = pattern + "/shared.log";

    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> nodes;
    for (int node = 0; node < Nodes; ++node) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            RunNode(node, start[0], log);
        }
        nodes.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]); // every node reads the end and starts
    for (const pid_t pid : nodes) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a node's line did not go in";
    }

    std::ifstream file(log, std::ios::binary);
    std::vector<int> linesOf(Nodes, 0);
    int empty = 0;
    int broken = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.empty()) {
            ++empty;
            continue;
        }
        std::istringstream fields(line);
        std::string nodeField;
        fields >> nodeField;
        const int node = nodeField.starts_with("node=") ? std::stoi(nodeField.substr(5)) : -1;
        if (node < 0 || node >= Nodes || line + "\n" != NodeLine(node, linesOf[static_cast<size_t>(node)])) {
            ++broken;
            continue;
        }
        ++linesOf[static_cast<size_t>(node)];
    }
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(broken, 0);
    for (int node = 0; node < Nodes; ++node)
        EXPECT_EQ(linesOf[static_cast<size_t>(node)], LinesEach) << "node " << node;
    std::filesystem::remove_all(pattern);
}

// A look ahead of a run (--check) says what the run would, but makes no
// file and opens nothing for writing: a FIFO no one reads is not asked for
// a reader, so it is not refused as the run may find it.
struct LookCase {
    const char* name;
    void (*plant)(const std::string& path); // what is at the log's path
    std::string problem;                    // what the look says
    bool sameAsTheRun;                      // the run's own look says the same
};

void PrintTo(const LookCase& value, std::ostream* out)
{
    *out << value.name;
}

class LookWithoutWriting : public testing::TestWithParam<LookCase> {};

// The problem's line; empty when the log may be written.
std::string ProblemOf(const colourpager::Result<void>& checked)
{
    return checked ? std::string{} : checked.Failure().line;
}

TEST_P(LookWithoutWriting, SaysWhatTheRunWouldAndLeavesThePathAsItWas)
{
    const LookCase& looked = GetParam();
    std::string folder = (std::filesystem::temp_directory_path() / "colourpager-look-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string log = folder + "/door.log";
    looked.plant(log);
    struct stat before {};
    const bool wasThere = ::lstat(log.c_str(), &before) == 0;

    EXPECT_EQ(ProblemOf(CheckLogFileWithoutWriting(log)), looked.problem);
    struct stat after {};
    EXPECT_EQ(::lstat(log.c_str(), &after) == 0, wasThere) << "the look made or took away the log";
    if (wasThere) {
        EXPECT_EQ(after.st_size, before.st_size);
    }
    if (looked.sameAsTheRun) {
        EXPECT_EQ(ProblemOf(CheckLogFile(log)), looked.problem);
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookWithoutWriting,
    testing::Values(LookCase{"Missing", [](const std::string&) {}, "", false},
                    LookCase{"AFile", [](const std::string& path) { std::ofstream{path} << "a line\n"; }, "", true},
                    LookCase{"ALink",
                             [](const std::string& path) { ASSERT_EQ(::symlink("/etc/passwd", path.c_str()), 0); },
                             "is a symbolic link: refused", true},
                    LookCase{"AFolder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); },
                             "Is a directory", true},
                    LookCase{"AFifoNoOneReads",
                             [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "", false}),
    [](const testing::TestParamInfo<LookCase>& param) { return std::string{param.param.name}; });

} // namespace
