// The sysop's trace of a real run: a door on a pseudo-terminal whose
// terminal answers the door's questions leaves a trace of what it asked,
// heard and chose, and nothing secret; a trace the run may not write is
// refused in one line while the caller's session goes on; and without
// --trace the run makes no file anywhere it could.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/DropFiles.h"
#include "tests/e2e/LogChecks.h"
#include "tests/e2e/ScreenChecks.h"
#include "tests/e2e/Texts.h"
#include "tests/support/ScratchFolder.h"

namespace e2e {
namespace {

// A folder of the test's own.
class Folder : public ScratchFolder {
public:
    Folder() : ScratchFolder("colourpager-trace") {}

    // The names it holds, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(Trace, OfADoorHoldsWhatItAskedHeardAndChoseInOrder)
{
    Folder folder;
    Write(folder / "door.sys", AnsiCallerDoorSys);
    Write(folder / "text.txt", NumberedLines(60));
    const std::string trace = folder / "trace.log";
    PtyChild child({"--trace", trace, "--dropfile", folder / "door.sys", "--seed", "1", folder / "text.txt", "1"},
                   Feed::Cp437);
    ASSERT_TRUE(child.WaitFor(ShowsMore)) << child.Output();
    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0) << child.Errors();

    struct stat status {};
    ASSERT_EQ(::stat(trace.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    const std::string text = ReadFile(trace);
    const std::vector<std::string> lines = LinesOf(text);
    const std::regex timed(R"(\+[0-9]+\.[0-9]{6} \[)" + std::to_string(child.Pid()) + R"(\] [a-z ]+: .*)");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, timed)) << line;
    // In the order they happen.
    size_t at = 0;
    for (const std::string& expected : {
             std::string{"trace: colourpager "},
             "run: a door, FILE \"" + folder / "text.txt" + "\"\n",
             "drop file: \"" + folder / "door.sys" + "\" (DOOR.SYS)\n",
             std::string{"connection: stdio door on a pseudo-terminal\n"},
             std::string{"caller: a door, ANSI yes (the drop file), charset cp437 (the default), drop file's page "
                         "length 24, time left 3600 s, idle timeout 300 s, keys before the first page dropped\n"},
             std::string{"rows: 25, from the window size\n"},
             std::string{"probe: ask rows: \\r\\x1b7\\x1b[999;999H\\x1b[?6n\\x1b[6n\\x1b8\n"},
             std::string{"reply: \\x1b["},
             std::string{"probe: answers rows\n"},
             std::string{"first page: caller: 25 rows (the terminal's answer), ANSI (the drop file), charset cp437"},
             std::string{"display: the module's, in colour"},
             std::string{"input: 1 byte read, 1 key: 1 printable\n"},
             std::string{"end: n at page 1\n"},
             std::string{"finish: exit status 0, pages 1, bytes sent "},
         }) {
        const size_t found = text.find(expected, at);
        ASSERT_NE(found, std::string::npos) << "no " << expected << " after\n" << text.substr(0, at) << "in\n" << text;
        at = found + expected.size();
    }
    // The drop file's password stays where it was.
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
}

// A path someone could have planted is refused as the log's is: in one
// line, the file it leads to untouched, and the caller shown the file all
// the same.
TEST(Trace, ThroughALinkIsRefusedAndTheRunGoesOn)
{
    Folder folder;
    Write(folder / "text.txt", NumberedLines(3));
    Write(folder / "passwd", "root:x:0:0\n");
    ASSERT_EQ(::symlink((folder / "passwd").c_str(), (folder / "trace.log").c_str()), 0);
    const PipeRun run = RunWithPipes({"--trace", folder / "trace.log", "--poll-us", "0", folder / "text.txt"}, "\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "colourpager: --trace \"" + folder / "trace.log" +
                              "\": is a symbolic link: refused: the run goes on without a trace\n");
    EXPECT_NE(RenderedText(run.output).find("L03 Hello"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(folder / "passwd"), "root:x:0:0\n");
}

// Off by default: a run without --trace leaves no file in its working
// directory, its home or its temporary directory.
TEST(Trace, IsOffWithoutTheOption)
{
    Folder folder;
    Write(folder / "text.txt", NumberedLines(3));
    const std::string place = folder.Path();
    const Descriptor keys = [] {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        EXPECT_EQ(::write(ends[1], "\r", 1), 1);
        ::close(ends[1]);
        return Descriptor(ends[0]);
    }();
    PipedChild child(
        {"--poll-us", "0", "text.txt"},
        ChildStart().Input(keys.Get()).Environment({"HOME=" + place, "TMPDIR=" + place}).Under({"env", "-C", place}));
    EXPECT_EQ(child.WaitForExit(), 0) << child.Errors();
    EXPECT_NE(RenderedText(child.Output()).find("L03 Hello"), std::string::npos) << child.Output();
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"text.txt"});
}

} // namespace
} // namespace e2e
