// Text-mode reading as the module's platform does it: CR LF folds to LF,
// Ctrl-Z ends the text, and the end is known before the last character is taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "runner/text/TextFile.h"
#include "tests/runner/TextFileOver.h"

namespace {

using colourpager::TextFile;
using testfiles::ReadAll;

// Holds what lies in the file and what a reader must get from it. Both are std::string so a row
// can carry a zero byte, which then needs an explicit length, as in ZeroByteIsACharacter.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::string text;
};

// Failures name the case, not its bytes.
void PrintTo(const ReadCase& value, std::ostream* out)
{
    *out << value.name;
}

class TextModeReading : public testing::TestWithParam<ReadCase> {};

TEST_P(TextModeReading, GivesTheTextTheModuleSees)
{
    // ReadAll stops when AtEnd says so, so every row checks AtEnd together with ReadChar.
    const auto file = testfiles::TextFileOver(GetParam().bytes);
    EXPECT_EQ(ReadAll(*file), GetParam().text);
}

// A CR goes only when an LF follows it directly: "a\r\r\nb" keeps its first CR and folds the
// second into the LF. The last argument turns the row's name into the test's name, so names must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextModeReading,
    testing::Values(ReadCase{"Empty", "", ""}, ReadCase{"CrLfFoldsToLf", "one\r\ntwo\r\n", "one\ntwo\n"},
                    ReadCase{"LoneCrStays", "a\rb\r", "a\rb\r"}, ReadCase{"CrBeforeCrLf", "a\r\r\nb", "a\r\nb"},
                    ReadCase{"LfCrStaysAsItIs", "a\n\rb", "a\n\rb"},
                    ReadCase{"CtrlZEndsTheText", "shown\x1ahidden\r\n", "shown"},
                    ReadCase{"CtrlZFirst", std::string("\x1a", 1) + "all hidden", ""},
                    ReadCase{"CrBeforeCtrlZStays", "end\r\x1a", "end\r"},
                    ReadCase{"ZeroByteIsACharacter", std::string("a\0b", 3), std::string("a\0b", 3)},
                    ReadCase{"HighBytesPassUnchanged", "\x82\xc4\xff", "\x82\xc4\xff"}),
    [](const testing::TestParamInfo<ReadCase>& param) { return std::string{param.param.name}; });

TEST(TextFile, AtEndAnswersBeforeTheLastCharacterIsTaken)
{
    const auto file = testfiles::TextFileOver("x\r\n\x1a");
    EXPECT_FALSE(file->AtEnd());
    EXPECT_EQ(file->ReadChar(), 'x');
    EXPECT_FALSE(file->AtEnd());
    EXPECT_EQ(file->ReadChar(), '\n');
    // One byte is still unread here, but it is Ctrl-Z, so the text is already over.
    EXPECT_TRUE(file->AtEnd());
}

TEST(TextFile, ReadingPastTheEndGivesZero)
{
    const auto file = testfiles::TextFileOver("a");
    EXPECT_EQ(file->ReadChar(), 'a');
    // A zero byte in the text also reads as 0, so only AtEnd can tell the two apart.
    EXPECT_EQ(file->ReadChar(), 0);
    EXPECT_EQ(file->ReadChar(), 0);
    EXPECT_TRUE(file->AtEnd());
    EXPECT_FALSE(file->ReadError());
}

TEST(TextFile, OpenNamesTheReasonItFailed)
{
    EXPECT_EQ(TextFile::Open("/nonexistent/colourpager-test").Failure().line,
              "\"/nonexistent/colourpager-test\": No such file or directory");
    // On Linux a plain read-only open() of a directory succeeds, so this failure doesn't come from
    // that call alone.
    EXPECT_EQ(TextFile::Open("/").Failure().line, "\"/\": Is a directory");
}

// The open does not wait for the pipe's writer (the writer starts only once
// it is done), and the pipe is not read as empty before the writer comes.
TEST(TextFile, ANamedPipeOpensBeforeItsWriterComesAndIsReadWhole)
{
    // mkdtemp writes the name it chose over the six X's, so the string must be writable, and the
    // path is built only afterwards.
    std::string directory = (std::filesystem::temp_directory_path() / "colourpager-text-XXXXXX").string();
    ASSERT_NE(::mkdtemp(directory.data()), nullptr);
    const std::string path = directory + "/bulletin";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Runs before the writer thread exists: an open that waited for a writer would hang the test
    // here.
    const auto opened = TextFile::Open(path);
    ASSERT_TRUE(opened) << opened.Failure().line;
    const auto& file = *opened;
    const std::string bytes = "one\r\ntwo\r\n";
    std::thread writer([&] {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        EXPECT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(descriptor);
    });
    // Ends only once the writer has closed its descriptor. Before the writer opens the pipe, a
    // read gives 0 bytes, which must not count as the end.
    EXPECT_EQ(ReadAll(*file), "one\ntwo\n");
    // The thread uses path and bytes by reference, so it has to finish before they go out of
    // scope.
    writer.join();
    std::filesystem::remove_all(directory);
}

} // namespace
