// Reading a small file whole, as the configuration and the drop file are
// read: the limit, the failures, and a named pipe whose writer writes in
// pieces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "runner/text/WholeFile.h"

namespace {

using colourpager::ReadWholeFile;

// A directory of its own for the files a test makes, removed with them.
class WholeFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "colourpager-whole-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    std::string Write(const std::string& bytes) const
    {
        const std::string path = (directory_ / "file").string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path directory_;
};

struct LimitCase {
    const char* name;
    size_t size;
    size_t limit;
    std::string problem; // after the file's quoted name; empty: read whole
};

void PrintTo(const LimitCase& value, std::ostream* out)
{
    *out << value.name;
}

class ReadWhole : public WholeFileTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(ReadWhole, ReadsUpToTheLimit)
{
    std::string bytes(GetParam().size, 'x');
    for (size_t at = 0; at < bytes.size(); ++at)
        bytes[at] = static_cast<char>('a' + at % 26);
    const std::string path = Write(bytes);
    const auto reading = ReadWholeFile(path, GetParam().limit);
    if (GetParam().problem.empty()) {
        ASSERT_TRUE(reading) << reading.Failure().line;
        EXPECT_EQ(*reading, bytes);
    } else {
        ASSERT_FALSE(reading);
        EXPECT_EQ(reading.Failure().line, "\"" + path + "\"" + GetParam().problem);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadWhole,
                         testing::Values(LimitCase{"Empty", 0, 10, ""}, LimitCase{"Small", 100, 1000, ""},
                                         LimitCase{"ExactlyTheLimitInManyReads", 100000, 100000, ""},
                                         LimitCase{"OneByteOver", 100001, 100000, ": longer than 100000 bytes"},
                                         LimitCase{"FarOver", 300000, 1000, ": longer than 1000 bytes"},
                                         // The limit in the words a sysop uses for it.
                                         LimitCase{"OverKilobytes", 65537, 64 * 1024, ": longer than 64 KB"},
                                         LimitCase{"OverAMegabyte", 1024 * 1024 + 1, 1024 * 1024,
                                                   ": longer than 1 MB"}),
                         [](const testing::TestParamInfo<LimitCase>& param) { return std::string{param.param.name}; });

TEST_F(WholeFileTest, GivesTheReasonAFileCannotBeRead)
{
    const std::string missing = (directory_ / "missing").string();
    EXPECT_EQ(ReadWholeFile(missing, 100).Failure().line, "\"" + missing + "\": No such file or directory");
    EXPECT_EQ(ReadWholeFile(directory_.string(), 100).Failure().line,
              "\"" + directory_.string() + "\": Is a directory");
}

// A device that never ends is refused at the limit, not read for ever.
TEST_F(WholeFileTest, RefusesAnEndlessDevice)
{
    EXPECT_EQ(ReadWholeFile("/dev/zero", 100000).Failure().line, "\"/dev/zero\": longer than 100000 bytes");
}

// The open waits for the writer, the reads for each piece, and the file is
// whole once the writer closes it.
TEST_F(WholeFileTest, ReadsANamedPipeWhoseWriterWritesInPieces)
{
    const std::string path = (directory_ / "pipe").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const std::string first = "Color1 = 12\n";
    const std::string second(10000, ';');
    std::thread writer([&] {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        EXPECT_EQ(::write(descriptor, first.data(), first.size()), static_cast<ssize_t>(first.size()));
        EXPECT_EQ(::write(descriptor, second.data(), second.size()), static_cast<ssize_t>(second.size()));
        ::close(descriptor);
    });
    const auto reading = ReadWholeFile(path, 1024 * 1024);
    writer.join();
    ASSERT_TRUE(reading) << reading.Failure().line;
    EXPECT_EQ(*reading, first + second);
}

} // namespace
