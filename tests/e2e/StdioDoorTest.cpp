// A stdio door as a BBS starts it, on pipes: the keys the caller typed for
// the BBS before the door's first page, and a byte 0xFF of the file, which a
// BBS's bridge to a telnet client may pass on undoubled.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/DropFiles.h"
#include "tests/e2e/LogChecks.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

// The first frame of the More prompt, at column 33 of row 24.
constexpr std::string_view MoreOnRow24 = "\033[24;33H";

// A pipe whose read end becomes the door's standard input.
struct KeysPipe {
    KeysPipe()
    {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        readEnd = Descriptor{ends[0]};
        writeEnd = Descriptor{ends[1]};
    }
    // Whether the keys went in: a door that has ended takes none, and is no
    // reason for the test to die of SIGPIPE.
    bool Type(const std::string& keys) const
    {
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        const bool typed = ::write(writeEnd.Get(), keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
        std::signal(SIGPIPE, previous);
        return typed;
    }
    Descriptor readEnd;
    Descriptor writeEnd;
};

struct TypeAheadCase {
    const char* name;
    std::vector<std::string> arguments; // before FILE; "<dropfile>" stands for an ANSI caller's DOOR.SYS
    bool firstPageWaits;                // the keys before it were dropped
    std::string ended;                  // as the log says it
};

void PrintTo(const TypeAheadCase& value, std::ostream* out)
{
    *out << value.name;
}

class TypeAhead : public testing::TestWithParam<TypeAheadCase> {};

// The BBS's Enter and an n are in the door's input before it starts.
// Dropped, the first page's prompt waits for the caller's own n; kept, the
// Enter pages on and the n ends the second page.
TEST_P(TypeAhead, IsDroppedInADoorAndKeptLocally)
{
    const TypeAheadCase& test = GetParam();
    TempFile dropFile(AnsiCallerDoorSys, "door.sys");
    TempFile text(NumberedLines(120));
    const LogFile log;
    std::vector<std::string> arguments{"--log", log.Path(), "--seed", "1"};
    for (const std::string& argument : test.arguments)
        arguments.push_back(argument == "<dropfile>" ? dropFile.Path() : argument);
    arguments.insert(arguments.end(), {text.Path(), "1"});

    KeysPipe keys;
    ASSERT_TRUE(keys.Type("\rn"));
    int outputEnds[2];
    ASSERT_EQ(::pipe2(outputEnds, O_CLOEXEC), 0);
    Descriptor output{outputEnds[0]};
    Descriptor outputWriteEnd{outputEnds[1]};
    const pid_t door = StartColourPager(arguments, ChildStart().Input(keys.readEnd.Get()).Output(outputWriteEnd.Get()));
    keys.readEnd.Close();
    outputWriteEnd.Close();
    std::string shown;
    const auto read = [&](std::string_view awaited) {
        return WaitUntil([&] {
            pollfd ready{output.Get(), POLLIN, 0};
            if (::poll(&ready, 1, 10) == 1) {
                char chunk[4096];
                const ssize_t got = ::read(output.Get(), chunk, sizeof chunk);
                if (got <= 0)
                    return true;
                shown.append(chunk, static_cast<size_t>(got));
            }
            return !awaited.empty() && shown.find(awaited) != std::string::npos;
        });
    };
    if (test.firstPageWaits) {
        // Only once the first page's prompt is drawn is the caller's own n typed.
        ASSERT_TRUE(read(MoreOnRow24) && shown.find(MoreOnRow24) != std::string::npos)
            << "the door ended before its first page's prompt";
        EXPECT_TRUE(keys.Type("n")) << "the door no longer reads its keys";
    }
    keys.writeEnd.Close();
    ASSERT_TRUE(read({})) << "the output did not end";
    EXPECT_EQ(WaitForExitOf(door), 0);
    EXPECT_NE(shown.find(MoreOnRow24), std::string::npos) << "no More prompt on row 24";
    const std::string logged = ReadFile(log.Path());
    EXPECT_NE(logged.find(" ended=" + test.ended + " "), std::string::npos) << logged;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeAhead,
    testing::Values(TypeAheadCase{"StdioDoor", {"--dropfile", "<dropfile>"}, true, "\"n at page 1\""},
                    TypeAheadCase{"Local", {"--screen-length", "24"}, false, "\"n at page 2\""}),
    [](const testing::TestParamInfo<TypeAheadCase>& param) { return std::string{param.param.name}; });

// The file's output with a 0xFF for each '!' of its 30 lines, as the run
// with the arguments (before FILE; "<dropfile>" as above) sends it.
std::string OutputWithFFBytes(const std::vector<std::string>& more)
{
    TempFile dropFile(AnsiCallerDoorSys, "door.sys");
    std::string lines = NumberedLines(30);
    std::replace(lines.begin(), lines.end(), '!', '\xff');
    TempFile text(lines);
    std::vector<std::string> arguments{"--poll-us", "0", "--key-delay-polls", "1000", "--seed", "1"};
    for (const std::string& argument : more)
        arguments.push_back(argument == "<dropfile>" ? dropFile.Path() : argument);
    arguments.insert(arguments.end(), {text.Path(), "1"});
    // Enter at the first page, then at the last.
    const PipeRun run = RunWithPipes(arguments, "\r\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    return run.output;
}

long FFBytesIn(const std::string& output)
{
    return std::count(output.begin(), output.end(), '\xff');
}

// A BBS's bridge may not double 0xFF: a stdio door sends each as a space,
// and every other byte as --keep-ff sends it, which keeps each 0xFF.
TEST(FFByteOut, IsASpaceOutOfAStdioDoorUnlessKept)
{
    const std::string asSpaces = OutputWithFFBytes({"--dropfile", "<dropfile>"});
    std::string kept = OutputWithFFBytes({"--dropfile", "<dropfile>", "--keep-ff"});
    EXPECT_EQ(FFBytesIn(asSpaces), 0);
    EXPECT_EQ(FFBytesIn(kept), 30);
    std::replace(kept.begin(), kept.end(), '\xff', ' ');
    EXPECT_EQ(asSpaces, kept);
}

TEST(FFByteOut, IsAsItIsLocally)
{
    EXPECT_EQ(FFBytesIn(OutputWithFFBytes({"--screen-length", "24", "--charset", "cp437"})), 30);
}

} // namespace
} // namespace e2e
