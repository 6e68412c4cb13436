// colourpager when the world misbehaves: a caller who stops reading, an
// output that fails, a text file on a pipe that pauses, standard input that
// came closed. Each session still ends promptly, says why, and hands the
// terminal back.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/Child.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

void ExpectSameMode(const termios& after, const termios& before)
{
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// Reads what the terminal still holds after the child ended.
size_t DrainedBytes(PtyChild& child)
{
    const size_t before = child.Output().size();
    for (size_t seen = SIZE_MAX; seen != child.Output().size();) {
        seen = child.Output().size();
        child.Pump(std::chrono::milliseconds{50});
    }
    return child.Output().size() - before;
}

struct BlockedCase {
    const char* name;
    std::vector<std::string> arguments; // "FILE" stands for the text
    int lines;
    int signal;
    int status;
};

void PrintTo(const BlockedCase& value, std::ostream* out)
{
    *out << value.name;
}

class BlockedOutput : public testing::TestWithParam<BlockedCase> {};

// Nobody reads the terminal, so colourpager waits for room on its output;
// one stop signal ends it there, without the rest of the page, and the
// terminal's mode is put back.
TEST_P(BlockedOutput, OneSignalEndsTheSession)
{
    TempFile text(NumberedLines(GetParam().lines));
    std::vector<std::string> arguments = GetParam().arguments;
    std::replace(arguments.begin(), arguments.end(), std::string{"FILE"}, text.Path());
    PtyChild child(arguments, Feed::Cp437);
    const termios before = child.ModeBefore();
    ASSERT_TRUE(WaitUntil([&child] { return WaitingForOutputRoom(child.Pid()); }))
        << "colourpager never waited for room on its output";

    child.Signal(GetParam().signal);
    EXPECT_EQ(child.WaitForExitWithoutReading(), GetParam().status);
    ExpectSameMode(child.Mode(), before);
    // A long page stops where the output blocked: what the terminal still
    // holds is no more than its buffers, far less than the rest of the page.
    const size_t textBytes = static_cast<size_t>(GetParam().lines) * NumberedLine(1).size();
    EXPECT_LT(DrainedBytes(child), std::max<size_t>(textBytes / 4, 64 * 1024)) << "the rest of the page still went out";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockedOutput,
    testing::Values(
        // SPEED 328 draws a frame in every poll: the prompt alone fills the terminal.
        BlockedCase{"SigtermAtAPrompt", {"--charset", "cp437", "--poll-us", "10", "FILE", "328"}, 60, SIGTERM, 143},
        BlockedCase{"SighupAtAPrompt", {"--charset", "cp437", "--poll-us", "10", "FILE", "328"}, 60, SIGHUP, 0},
        BlockedCase{"SigtermMidPage", {"--charset", "cp437", "--screen-length", "32767", "FILE"}, 30000, SIGTERM, 143},
        BlockedCase{"SighupMidPage", {"--charset", "cp437", "--screen-length", "32767", "FILE"}, 30000, SIGHUP, 0}),
    [](const testing::TestParamInfo<BlockedCase>& param) { return std::string{param.param.name}; });

// A child with standard input on a pipe the test keeps open, standard output
// on the given descriptor, standard error captured.
struct Spawned {
    pid_t pid = -1;
    int input = -1;  // the write end of standard input
    int errors = -1; // the read end of standard error
};

Spawned Spawn(const std::vector<std::string>& arguments, int output)
{
    int in[2], err[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    Spawned child;
    child.pid = StartColourPager(arguments, ChildStart().Input(in[0]).Output(output).Errors(err[1]));
    ::close(in[0]);
    ::close(err[1]);
    child.input = in[1];
    child.errors = err[0];
    return child;
}

std::string ReadAll(int descriptor)
{
    std::string text;
    char chunk[4096];
    for (ssize_t count; (count = ::read(descriptor, chunk, sizeof chunk)) != 0;)
        if (count > 0)
            text.append(chunk, static_cast<size_t>(count));
        else if (errno != EINTR)
            break;
    return text;
}

// How far the process has read the file at path, as the kernel keeps its
// descriptor's offset; nothing when it has no descriptor open on it.
std::optional<long long> ReadOffset(pid_t pid, const std::string& path)
{
    const std::string process = "/proc/" + std::to_string(pid);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) != path || linkError)
            continue;
        std::ifstream info(process + "/fdinfo/" + entry.path().filename().string());
        for (std::string field; info >> field;)
            if (field == "pos:") {
                long long offset = 0;
                info >> offset;
                return offset;
            }
    }
    return std::nullopt;
}

// A screen in colour shown as it stands, unpaged, to an output that always
// has room: the session never waits, and a stop signal still ends it long
// before the end of the file (a gigabyte, sparse, that would take seconds).
TEST(PlainDisplayWithoutWaits, AStopSignalEndsIt)
{
    TempFile text("\033[1;31mRed\033[0m, and then a long way of nothing\r\n");
    ASSERT_EQ(::truncate(text.Path().c_str(), 1LL << 30), 0);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(nowhere, 0);
    Spawned child = Spawn({"--poll-us", "0", "--screen-length", "0", "--no-final-pause", text.Path()}, nowhere);
    ::close(nowhere);
    ASSERT_TRUE(WaitUntil([&] { return ReadOffset(child.pid, text.Path()).value_or(0) > 0; }))
        << "never began to show the file";

    ::kill(child.pid, SIGTERM);
    const std::optional<int> status = WaitForExitOf(child.pid);
    EXPECT_EQ(status, 143);
    if (!status) {
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
    }
    ::close(child.input);
    ::close(child.errors);
}

// Someone made standard output non-blocking (a shared pipe) and nobody
// drains it: the write that finds it full waits for room, and a stop ends
// that wait.
TEST(OutputFaults, AnUndrainedNonBlockingOutputEndsOnSigterm)
{
    TempFile text(NumberedLines(30000));
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ::fcntl(out[1], F_SETFL, ::fcntl(out[1], F_GETFL) | O_NONBLOCK);
    Spawned child = Spawn({"--screen-length", "32767", text.Path()}, out[1]);
    ::close(out[1]);
    ASSERT_TRUE(WaitUntil([&child] { return WaitingForOutputRoom(child.pid); }));
    ::kill(child.pid, SIGTERM);
    EXPECT_EQ(WaitForExitOf(child.pid), 143);
    for (const int descriptor : {out[0], child.input, child.errors})
        ::close(descriptor);
}

struct FullCase {
    const char* name;
    std::vector<std::string> arguments; // "FILE" stands for the text
};

void PrintTo(const FullCase& value, std::ostream* out)
{
    *out << value.name;
}

class FullOutput : public testing::TestWithParam<FullCase> {};

// A write error is no caller who left: the session ends at once with 1 and
// names the error, though standard input stays open and the file may never end.
TEST_P(FullOutput, EndsWithOneAndNamesTheError)
{
    TempFile text(NumberedLines(100));
    std::vector<std::string> arguments = GetParam().arguments;
    std::replace(arguments.begin(), arguments.end(), std::string{"FILE"}, text.Path());
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    Spawned child = Spawn(arguments, full);
    ::close(full);
    EXPECT_EQ(WaitForExitOf(child.pid), 1);
    // /dev/zero, all NULs, is named as a file that may be binary first.
    const std::string binary = "colourpager: \"/dev/zero\" may be a binary file (a NUL in its first 4096 bytes): "
                               "shown all the same\n";
    EXPECT_EQ(ReadAll(child.errors), (std::count(arguments.begin(), arguments.end(), "/dev/zero") ? binary : "") +
                                         "colourpager: writing standard output: No space left on device\n");
    ::close(child.input);
    ::close(child.errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullOutput,
                         testing::Values(FullCase{"ColourDisplay", {"FILE"}},
                                         FullCase{"PlainDisplay", {"--no-ansi", "FILE"}},
                                         FullCase{"PlainDisplayOfAnEndlessFile", {"--no-ansi", "/dev/zero"}}),
                         [](const testing::TestParamInfo<FullCase>& param) { return std::string{param.param.name}; });

// A text file on a named pipe whose writer pauses, with a window change
// while colourpager waits for more: every line arrives.
TEST(TextFaults, APausingPipeWithASignalInThePauseLosesNothing)
{
    char directory[] = "/tmp/colourpager-fifo-XXXXXX";
    ASSERT_NE(::mkdtemp(directory), nullptr);
    const std::string fifo = std::string{directory} + "/bulletin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    Spawned child = Spawn({"--screen-length", "100", "--poll-us", "0", "--charset", "cp437", fifo}, out[1]);
    ::close(out[1]);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);

    const std::string firstPart = NumberedLines(10);
    ASSERT_EQ(::write(writer, firstPart.data(), firstPart.size()), static_cast<ssize_t>(firstPart.size()));
    std::string output;
    ASSERT_TRUE(WaitUntil([&] {
        char chunk[4096];
        pollfd ready{out[0], POLLIN, 0};
        if (::poll(&ready, 1, 0) > 0)
            if (const ssize_t count = ::read(out[0], chunk, sizeof chunk); count > 0)
                output.append(chunk, static_cast<size_t>(count));
        return RenderedText(output, 60).find(NumberedLine(10)) != std::string::npos;
    }));
    // The reader waits for the pipe's next bytes now; a signal comes in that wait.
    ::kill(child.pid, SIGWINCH);
    std::string secondPart;
    for (int number = 11; number <= 40; ++number)
        secondPart += NumberedLine(number) + "\r\n";
    ASSERT_EQ(::write(writer, secondPart.data(), secondPart.size()), static_cast<ssize_t>(secondPart.size()));
    ::close(writer);
    ASSERT_EQ(::write(child.input, "\r", 1), 1);
    output += ReadAll(out[0]);
    EXPECT_EQ(WaitForExitOf(child.pid), 0) << ReadAll(child.errors);
    const std::string shown = RenderedText(output, 60);
    for (int number = 1; number <= 40; ++number)
        EXPECT_NE(shown.find(NumberedLine(number)), std::string::npos) << "line " << number << " lost";
    for (const int descriptor : {out[0], child.input, child.errors})
        ::close(descriptor);
    ::unlink(fifo.c_str());
    ::rmdir(directory);
}

// With standard input closed, the text file must not become the caller's
// keys (its "y" would page on): there is no caller input, so the session
// ends at the first prompt as at a hang-up.
TEST(InputFaults, AClosedStandardInputTakesNoKeysFromTheFile)
{
    TempFile text(NumberedLines(60));
    int out[2], err[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const pid_t pid = StartColourPager({"--poll-us", "0", text.Path()},
                                       ChildStart().Input(ChildStart::Closed).Output(out[1]).Errors(err[1]));
    ::close(out[1]);
    ::close(err[1]);
    const std::string output = ReadAll(out[0]);
    EXPECT_EQ(WaitForExitOf(pid), 0) << ReadAll(err[0]);
    const std::string shown = RenderedText(output);
    EXPECT_NE(shown.find(NumberedLine(23)), std::string::npos);
    EXPECT_EQ(shown.find(NumberedLine(24)), std::string::npos) << "the file's own bytes answered the prompt";
    ::close(out[0]);
    ::close(err[0]);
}

} // namespace
} // namespace e2e
