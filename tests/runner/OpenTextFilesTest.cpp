// The files the module opens: the file opened ahead serves the first open of
// its name, every other open goes to the disk, writing is refused, and a
// failure is named.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "runner/text/OpenTextFiles.h"
#include "tests/runner/TextFileOver.h"

namespace {

using colourpager::OpenTextFiles;
using colourpager::TextFile;
using testfiles::ReadAll;

class OpenTextFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        char directory[] = "/tmp/open-text-files-XXXXXX";
        ASSERT_NE(::mkdtemp(directory), nullptr);
        directory_ = directory;
        path_ = directory_ + "/bulletin.txt";
        std::ofstream(path_) << "on disk";
    }
    void TearDown() override
    {
        std::remove(path_.c_str());
        ::rmdir(directory_.c_str());
    }

    // A file already open over other bytes than the disk's, so a test sees which one it got.
    static std::unique_ptr<TextFile> OpenedAhead() { return testfiles::TextFileOver("opened ahead"); }

    std::string directory_;
    std::string path_;
};

TEST_F(OpenTextFilesTest, TheFileOpenedAheadServesTheFirstOpenOfItsName)
{
    OpenTextFiles files(path_, OpenedAhead(), [](int) { return true; });
    ASSERT_NE(files.OpenedAhead(), nullptr);
    std::string problem;
    HostFileHandle first = files.Open(path_.c_str(), "rt", problem);
    ASSERT_NE(first, nullptr) << problem;
    EXPECT_EQ(files.OpenedAhead(), nullptr);
    EXPECT_EQ(ReadAll(*files.Find(first)), "opened ahead");
    HostFileHandle second = files.Open(path_.c_str(), "rt", problem);
    ASSERT_NE(second, nullptr) << problem;
    EXPECT_EQ(ReadAll(*files.Find(second)), "on disk");
    EXPECT_EQ(files.Close(first), std::nullopt);
    EXPECT_EQ(files.Find(first), nullptr);
    EXPECT_NE(files.Find(second), nullptr);
}

TEST_F(OpenTextFilesTest, WritingIsRefusedAndFailuresAreNamed)
{
    OpenTextFiles files(path_, nullptr, {});
    std::string problem;
    for (const char* mode : {"w", "a", "r+", "wt"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(files.Open(path_.c_str(), mode, problem), nullptr);
        EXPECT_EQ(problem, "");
    }
    const std::string missing = directory_ + "/missing\n.txt";
    EXPECT_EQ(files.Open(missing.c_str(), "rt", problem), nullptr);
    EXPECT_EQ(problem, "\"" + directory_ + "/missing\\n.txt\": No such file or directory");
    EXPECT_EQ(files.Find(nullptr), nullptr);
    EXPECT_EQ(files.Close(nullptr), std::nullopt);
}

} // namespace
