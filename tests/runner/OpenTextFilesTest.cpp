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
    const auto first = files.Open(path_.c_str(), "rt");
    ASSERT_TRUE(first) << first.Failure().line;
    ASSERT_NE(*first, nullptr);
    EXPECT_EQ(files.OpenedAhead(), nullptr);
    EXPECT_EQ(ReadAll(*files.Find(*first)), "opened ahead");
    const auto second = files.Open(path_.c_str(), "rt");
    ASSERT_TRUE(second) << second.Failure().line;
    ASSERT_NE(*second, nullptr);
    EXPECT_EQ(ReadAll(*files.Find(*second)), "on disk");
    EXPECT_TRUE(files.Close(*first));
    EXPECT_EQ(files.Find(*first), nullptr);
    EXPECT_NE(files.Find(*second), nullptr);
}

TEST_F(OpenTextFilesTest, WritingIsRefusedAndFailuresAreNamed)
{
    OpenTextFiles files(path_, nullptr, {});
    for (const char* mode : {"w", "a", "r+", "wt"}) {
        SCOPED_TRACE(mode);
        const auto refused = files.Open(path_.c_str(), mode);
        ASSERT_TRUE(refused) << refused.Failure().line;
        EXPECT_EQ(*refused, nullptr);
    }
    const std::string missing = directory_ + "/missing\n.txt";
    const auto opened = files.Open(missing.c_str(), "rt");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.Failure().line, "\"" + directory_ + "/missing\\n.txt\": No such file or directory");
    EXPECT_EQ(files.Find(nullptr), nullptr);
    EXPECT_TRUE(files.Close(nullptr));
}

} // namespace
