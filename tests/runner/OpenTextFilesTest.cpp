// The files the module opens: the file opened ahead serves the first open of
// its name, every other open goes to the disk, writing is refused, a failure
// is named, and the reads the owner asked to see to are seen to first.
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

// The reads, out of line: inlined where the files were just made, GCC takes
// the handle compared with the one read last for the files' own address,
// which no handle is, and warns of a read past them.
[[gnu::noinline]] int16_t ReadChar(OpenTextFiles& files, HostFileHandle handle)
{
    return files.ReadChar(handle);
}
[[gnu::noinline]] bool AtEnd(OpenTextFiles& files, HostFileHandle handle)
{
    return files.AtEnd(handle);
}

// The owner's note comes before the first read and before the first after
// each ask, of whichever file and whichever of the two reads, and only then;
// looking a file up meanwhile does not take it away. A note that stops the
// reads makes every read find the end, and is asked again each time.
TEST_F(OpenTextFilesTest, AReadAskedToBeNotedIsNotedFirstAndOnce)
{
    int notes = 0;
    bool readsGoOn = true;
    OpenTextFiles files(
        path_, OpenedAhead(), [](int) { return true; },
        [&] {
            ++notes;
            return readsGoOn;
        });
    const auto ahead = files.Open(path_.c_str(), "rt");
    const auto disk = files.Open(path_.c_str(), "rt");
    ASSERT_TRUE(ahead && disk);
    EXPECT_EQ(notes, 0);
    EXPECT_EQ(ReadChar(files, *ahead), 'o');
    EXPECT_EQ(notes, 1);
    EXPECT_FALSE(AtEnd(files, *ahead));
    EXPECT_EQ(ReadChar(files, *disk), 'o');
    EXPECT_EQ(ReadChar(files, *ahead), 'p');
    EXPECT_EQ(notes, 1);

    files.NoteBeforeNextRead();
    EXPECT_NE(files.Find(*ahead), nullptr);
    EXPECT_FALSE(AtEnd(files, *ahead));
    EXPECT_EQ(notes, 2);
    EXPECT_EQ(ReadChar(files, *ahead), 'e');
    EXPECT_EQ(notes, 2);

    readsGoOn = false;
    files.NoteBeforeNextRead();
    EXPECT_EQ(ReadChar(files, *ahead), 0);
    EXPECT_TRUE(AtEnd(files, *ahead));
    EXPECT_EQ(ReadChar(files, *disk), 0);
    EXPECT_EQ(notes, 5);

    readsGoOn = true;
    EXPECT_EQ(ReadChar(files, *disk), 'n');
    EXPECT_EQ(ReadChar(files, *ahead), 'n');
    EXPECT_EQ(notes, 6);
}

} // namespace
