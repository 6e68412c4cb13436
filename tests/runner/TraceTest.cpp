// The sysop's trace: its lines timed from the run's start and marked with
// the process, the terminal's bytes escaped so the file stays readable, what
// happens too often for a line each collapsed into a count, a write that
// fails said once; and FILE opened as a root door must open a path it was
// given, or refused with the reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/trace/Trace.h"
#include "tests/support/ScratchFolder.h"

namespace {

using namespace colourpager;
using namespace std::chrono_literals;

// A folder of the test's own.
class Scratch : public ScratchFolder {
public:
    Scratch() : ScratchFolder("colourpager-trace") {}
};

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A trace into a file of the test's, on a clock of the test's.
struct TracedToFile {
    explicit TracedToFile(const std::string& path)
        : trace(OwnedDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)), Began,
                [this] { return Began + elapsed; })
    {
    }
    static constexpr Trace::TimePoint Began{};
    std::chrono::steady_clock::duration elapsed{};
    Trace trace;
};

const std::string Pid = "[" + std::to_string(::getpid()) + "] ";

TEST(TraceLine, IsTimedFromTheStartAndWritesTheTerminalsBytesEscaped)
{
    Scratch folder;
    const std::string path = folder / "trace";
    {
        TracedToFile traced(path);
        traced.elapsed = 12ms + 250us;
        traced.trace.Line("reply", TracedBytes{"\033[30;100R"});
        traced.elapsed = 1s + 500ms;
        traced.trace.Line("probe", "ask charset: ", TracedBytes{"\r\xe2\x94\x80\033[6n\\ ~\x7f\n"});
        traced.elapsed = 3601s;
        traced.trace.Line("wait", 42, " keys, ", true, ", ", false, ", up to ", 4ms, ", after ", 300s);
    }
    EXPECT_EQ(Read(path), "+0.012250 " + Pid + "reply: \\x1b[30;100R\n" +                                             //
                              "+1.500000 " + Pid + "probe: ask charset: \\r\\xe2\\x94\\x80\\x1b[6n\\\\ ~\\x7f\\n\n" + //
                              "+3601.000000 " + Pid + "wait: 42 keys, yes, no, up to 0.004000 s, after 300 s\n");
}

// An hour of a prompt's waits, one a frame, is one line: written before the
// next line that is not counted, timed from the first, and the counts left
// at the end go out as the trace closes.
TEST(TraceCount, CollapsesIntoOneLineBeforeTheNextAndAtTheEnd)
{
    Scratch folder;
    const std::string path = folder / "trace";
    {
        TracedToFile traced(path);
        for (int frame = 1; frame <= 36000; ++frame) {
            traced.elapsed = frame * 100ms;
            traced.trace.Count("wait", "ended by their time");
            if (frame % 100 == 0)
                traced.trace.Count("wait", "ended by room on the output");
        }
        traced.trace.Line("wait", "for input: ended by input after 0.000100 s");
        traced.elapsed += 1s;
        traced.trace.Count("wait", "ended by their time");
        traced.elapsed += 1s;
    }
    EXPECT_EQ(Read(path), "+0.100000 " + Pid + "wait: 36000 ended by their time, to +3600.000000\n" + "+10.000000 " +
                              Pid + "wait: 360 ended by room on the output, to +3600.000000\n" + "+3600.000000 " + Pid +
                              "wait: for input: ended by input after 0.000100 s\n" + "+3601.000000 " + Pid +
                              "wait: 1 ended by their time, to +3602.000000\n");
}

TEST(TraceWrite, ThatFailsStopsTheTraceAndSaysWhy)
{
    Trace trace(OwnedDescriptor(::open("/dev/full", O_WRONLY | O_CLOEXEC)), {});
    EXPECT_EQ(trace.WriteProblem(), "");
    trace.Line("run", "local");
    EXPECT_EQ(trace.WriteProblem(), "No space left on device");
}

// What is at FILE's path before the run, and what the run makes of it.
struct PathCase {
    const char* name;
    void (*plant)(const Scratch& folder, const std::string& path);
    std::string problem; // after `--trace "PATH": `, {node1} for the trace's folder; empty: traced
    mode_t mode;         // of the trace, when traced
    std::string before;  // the file's text before, kept in front of the trace
};

void PrintTo(const PathCase& value, std::ostream* out)
{
    *out << value.name;
}

class TraceFile : public testing::TestWithParam<PathCase> {};

// The look of --check says what the run would and makes nothing; the run
// opens the trace, or refuses it with the reason and leaves it as it was.
TEST_P(TraceFile, IsOpenedForAppendingOrRefused)
{
    const PathCase& test = GetParam();
    Scratch folder;
    const std::string path = folder / "node1/trace.log";
    ASSERT_EQ(::mkdir((folder / "node1").c_str(), 0700), 0);
    test.plant(folder, path);
    std::string problem = test.problem;
    if (const size_t at = problem.find("{node1}"); at != std::string::npos)
        problem.replace(at, 7, folder / "node1");
    struct stat before {};
    const bool wasThere = ::lstat(path.c_str(), &before) == 0;

    EXPECT_EQ(TraceFileProblemWithoutWriting(path), problem);
    EXPECT_EQ(::lstat(path.c_str(), &before) == 0, wasThere) << "the look made or took away the trace";

    // Whatever the umask, a trace made is the sysop's alone.
    const mode_t umask = ::umask(0);
    auto opened = Trace::Open(path, std::chrono::steady_clock::now());
    ::umask(umask);
    if (!problem.empty()) {
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.Failure().line, "--trace \"" + path + "\": " + problem);
        struct stat after {};
        EXPECT_EQ(::lstat(path.c_str(), &after) == 0, wasThere);
        EXPECT_EQ(Read(folder / "elsewhere"), "the sysop's own\n") << "written through a link";
        return;
    }
    ASSERT_TRUE(opened) << opened.Failure().line;
    (*opened)->Line("run", "local");
    opened->reset();
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, test.mode);
    const std::string text = Read(path);
    ASSERT_TRUE(text.starts_with(test.before)) << text;
    EXPECT_NE(text.find(Pid + "trace: colourpager ", test.before.size()), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(Pid + "run: local\n")) << text;
}

void Elsewhere(const Scratch& folder)
{
    std::ofstream{folder / "elsewhere"} << "the sysop's own\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceFile,
    testing::Values(PathCase{"Missing", [](const Scratch& folder, const std::string&) { Elsewhere(folder); }, "", 0600,
                             ""},
                    PathCase{"AFileOfTheSysops",
                             [](const Scratch& folder, const std::string& path) {
                                 Elsewhere(folder);
                                 std::ofstream{path} << "an earlier run\n";
                                 ::chmod(path.c_str(), 0640);
                             },
                             "", 0640, "an earlier run\n"},
                    PathCase{"ALink",
                             [](const Scratch& folder, const std::string& path) {
                                 Elsewhere(folder);
                                 ASSERT_EQ(::symlink((folder / "elsewhere").c_str(), path.c_str()), 0);
                             },
                             "is a symbolic link: refused", 0, ""},
                    PathCase{"AFolder",
                             [](const Scratch& folder, const std::string& path) {
                                 Elsewhere(folder);
                                 ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
                             },
                             "is not a regular file: refused", 0, ""},
                    // Not opened: a FIFO with no reader would be no trace, one with a
                    // reader could hold the door back.
                    PathCase{"AFifo",
                             [](const Scratch& folder, const std::string& path) {
                                 Elsewhere(folder);
                                 ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                             },
                             "is not a regular file: refused", 0, ""},
                    PathCase{"AFolderAnyoneWritesIn",
                             [](const Scratch& folder, const std::string&) {
                                 Elsewhere(folder);
                                 ASSERT_EQ(::chmod((folder / "node1").c_str(), 0777), 0);
                             },
                             "its directory \"{node1}\" can be written by others (mode 0777, owner " +
                                 std::to_string(::geteuid()) + "): refused",
                             0, ""}),
    [](const testing::TestParamInfo<PathCase>& param) { return std::string{param.param.name}; });

} // namespace
