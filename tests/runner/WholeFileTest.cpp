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
using colourpager::WholeFileReading;
using End = WholeFileReading::End;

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
    End end;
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
    const WholeFileReading reading = ReadWholeFile(Write(bytes), GetParam().limit);
    EXPECT_EQ(reading.end, GetParam().end);
    EXPECT_EQ(reading.text, GetParam().end == End::Read ? bytes : "");
    EXPECT_EQ(reading.error, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadWhole,
                         testing::Values(LimitCase{"Empty", 0, 10, End::Read}, LimitCase{"Small", 100, 1000, End::Read},
                                         LimitCase{"ExactlyTheLimitInManyReads", 100000, 100000, End::Read},
                                         LimitCase{"OneByteOver", 100001, 100000, End::TooLong},
                                         LimitCase{"FarOver", 300000, 1000, End::TooLong}),
                         [](const testing::TestParamInfo<LimitCase>& param) { return std::string{param.param.name}; });

TEST_F(WholeFileTest, GivesTheReasonAFileCannotBeRead)
{
    const WholeFileReading missing = ReadWholeFile((directory_ / "missing").string(), 100);
    EXPECT_EQ(missing.end, End::Failed);
    EXPECT_EQ(missing.error, "No such file or directory");
    const WholeFileReading directory = ReadWholeFile(directory_.string(), 100);
    EXPECT_EQ(directory.end, End::Failed);
    EXPECT_EQ(directory.error, "Is a directory");
}

// A device that never ends is refused at the limit, not read for ever.
TEST_F(WholeFileTest, RefusesAnEndlessDevice)
{
    EXPECT_EQ(ReadWholeFile("/dev/zero", 100000).end, End::TooLong);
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
    const WholeFileReading reading = ReadWholeFile(path, 1024 * 1024);
    writer.join();
    EXPECT_EQ(reading.end, End::Read);
    EXPECT_EQ(reading.text, first + second);
}

} // namespace
