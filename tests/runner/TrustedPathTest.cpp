// The walk to a file's folder that only the sysop can steer: every folder on
// the way checked, the links on it followed only where the sysop made them,
// and the folder reached the one the path names. Giving a folder or a link
// to another user needs root; without it those cases are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/paths/TrustedPath.h"
#include "tests/support/ScratchFolder.h"

namespace {

using colourpager::TrustedFolder;
using colourpager::WalkToTrustedFolder;

// Stands for a user other than the one running the tests. The expected messages spell the number
// out as "owner 65534", so a change here has to be made in those texts too.
constexpr uid_t Nobody = 65534;

// A folder of the test's own.
class Scratch : public ScratchFolder {
public:
    Scratch() : ScratchFolder("colourpager-walk") {}
};

// The ASSERT macros return only from this helper, so a failed step marks the test as failed but
// the caller's planting goes on. The default owner is the user running the tests, which needs no
// privilege; any other owner needs root.
void Folder(const std::string& path, mode_t mode = 0755, uid_t owner = ::geteuid())
{
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    // The mode given to mkdir is cut down by the umask: under 022, 0777 would come out as 0755 and
    // the cases about folders others may write would test nothing. chmod sets the bits exactly,
    // the sticky one included.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    // A group of -1 leaves the group as it is.
    ASSERT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
}

// The target is stored as written and need not exist yet. A relative one is resolved from the
// folder that holds the link, not from the working directory.
void Link(const std::string& target, const std::string& path, uid_t owner = ::geteuid())
{
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
    // lchown changes the link itself; chown would follow it and give away the target, or fail
    // where there is none.
    ASSERT_EQ(::lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
}

// The same folder, whichever way it was reached.
bool SameFolder(const TrustedFolder& place, const std::string& path)
{
    struct stat reached {};
    struct stat named {};
    // Device and inode together identify a folder, so the spelling of the path and the links on it
    // do not matter. If either call fails the answer is false.
    return ::fstat(place.folder.Get(), &reached) == 0 && ::stat(path.c_str(), &named) == 0 &&
           reached.st_dev == named.st_dev && reached.st_ino == named.st_ino;
}

struct WalkCase {
    const char* name;
    // Makes what the case needs in the scratch folder; gives the path to walk.
    std::function<std::string(const std::string& scratch)> plant;
    // The folder the walk must reach (relative to the scratch folder), or the
    // problem it must give (with the scratch folder as <s>).
    std::string reaches;
    // Empty means the walk must succeed, and only then is the folder above compared.
    std::string problem;
    bool needsRoot = false;
};

void PrintTo(const WalkCase& value, std::ostream* out)
{
    *out << value.name;
}

// Fills in the scratch folder's path, which is known only once the test runs, while the cases are
// built before that.
std::string WithScratch(std::string text, const std::string& scratch)
{
    // The search resumes behind the inserted path, so a path that itself held the mark could not
    // make this loop forever.
    for (size_t at = text.find("<s>"); at != std::string::npos; at = text.find("<s>", at + scratch.size()))
        text.replace(at, 3, scratch);
    return text;
}

class Walk : public testing::TestWithParam<WalkCase> {};

TEST_P(Walk, ReachesTheFolderOnlyWhereTheSysopSteers)
{
    const WalkCase& test = GetParam();
    if (test.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder or a link to another user";
    Scratch scratch;
    const std::string path = test.plant(scratch.Path());
    const auto walked = WalkToTrustedFolder(path);
    if (test.problem.empty()) {
        ASSERT_TRUE(walked) << walked.Failure().line;
        // The last part of the path is handed back as a name and not looked up: no case that
        // succeeds ever creates door.log.
        EXPECT_EQ(walked->name, "door.log");
        EXPECT_TRUE(SameFolder(*walked, scratch.Path() + "/" + test.reaches));
    } else {
        ASSERT_FALSE(walked);
        // The whole line is compared, so a case also fixes which folder or link is blamed and in
        // what words.
        EXPECT_EQ(walked.Failure().line, WithScratch(test.problem, scratch.Path()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Walk,
    testing::Values(
        WalkCase{"APlainPath",
                 [](const std::string& s) {
                     Folder(s + "/logs");
                     return s + "/logs/door.log";
                 },
                 "logs", ""},
        WalkCase{"DotsOnTheWay",
                 [](const std::string& s) {
                     Folder(s + "/logs");
                     Folder(s + "/other");
                     // The doubled slash, the "." and the ".." must all drop out: other is entered
                     // and left again, which is why it has to exist.
                     return s + "//other/./../logs/door.log";
                 },
                 "logs", ""},
        WalkCase{"ALinkOfTheSysopsToAFolderOfTheSysops",
                 [](const std::string& s) {
                     Folder(s + "/real");
                     Folder(s + "/real/logs");
                     Link("real", s + "/run");
                     return s + "/run/logs/door.log";
                 },
                 "real/logs", ""},
        WalkCase{"ALinkWithDotsInItsTarget",
                 [](const std::string& s) {
                     Folder(s + "/a");
                     Folder(s + "/logs");
                     // Taken from a, the folder holding the link, "../logs" is the scratch
                     // folder's logs. Taken from the scratch folder it would point outside it.
                     Link("../logs", s + "/a/up");
                     return s + "/a/up/door.log";
                 },
                 "logs", ""},
        WalkCase{"AFolderAboveThatIsAnotherUsers",
                 [](const std::string& s) {
                     // Mode 0755 lets nobody but the owner write, but here the owner is the other
                     // user, so the folder is still refused.
                     Folder(s + "/bbs", 0755, Nobody);
                     Folder(s + "/bbs/logs");
                     return s + "/bbs/logs/door.log";
                 },
                 "", "the directory \"<s>/bbs\" above it can be written by others (mode 0755, owner 65534): refused",
                 true},
        WalkCase{"AFolderAboveThatEveryoneMayWrite",
                 [](const std::string& s) {
                     Folder(s + "/bbs", 0777);
                     Folder(s + "/bbs/logs");
                     return s + "/bbs/logs/door.log";
                 },
                 "",
                 "the directory \"<s>/bbs\" above it can be written by others (mode 0777, owner " +
                     std::to_string(::geteuid()) + "): refused"},
        WalkCase{"TheFilesOwnFolderEveryoneMayWrite",
                 [](const std::string& s) {
                     // The same mode as in the case before, but on the last folder, so the message
                     // says "its directory" instead of "above it".
                     Folder(s + "/logs", 0777);
                     return s + "/logs/door.log";
                 },
                 "",
                 "its directory \"<s>/logs\" can be written by others (mode 0777, owner " +
                     std::to_string(::geteuid()) + "): refused"},
        WalkCase{"ALinkThatIsAnotherUsers",
                 [](const std::string& s) {
                     Folder(s + "/real");
                     // The folder behind the link would pass; the link's owner alone causes the
                     // refusal.
                     Link("real", s + "/logs", Nobody);
                     return s + "/logs/door.log";
                 },
                 "", "the symbolic link \"<s>/logs\" above it belongs to another user: refused", true},
        WalkCase{"ALinkThroughAFolderOthersMayWrite",
                 [](const std::string& s) {
                     Folder(s + "/open", 0777);
                     Folder(s + "/open/logs");
                     // The path names only logs, yet the walk passes through open by way of the
                     // link's target, so folders on a target are checked as well.
                     Link("open/logs", s + "/logs");
                     return s + "/logs/door.log";
                 },
                 "",
                 "the directory \"<s>/open\" above it can be written by others (mode 0777, owner " +
                     std::to_string(::geteuid()) + "): refused"},
        WalkCase{"AnotherUsersFolderInAStickyFolder",
                 [](const std::string& s) {
                     // The sticky bit keeps users from renaming or removing each other's entries,
                     // but the entry here already belongs to someone else.
                     Folder(s + "/tmp", 01777);
                     Folder(s + "/tmp/logs", 0755, Nobody);
                     return s + "/tmp/logs/door.log";
                 },
                 "", "its directory \"<s>/tmp/logs\" belongs to another user, in a directory others can write: refused",
                 true},
        WalkCase{"TheRunsOwnFolderInAStickyFolder",
                 [](const std::string& s) {
                     // With the sticky bit, a folder open to everyone is accepted on the way, as
                     // long as the next folder is the run's own. Compare bbs with plain 0777,
                     // which is refused.
                     Folder(s + "/tmp", 01777);
                     Folder(s + "/tmp/logs");
                     return s + "/tmp/logs/door.log";
                 },
                 "tmp/logs", ""},
        WalkCase{"LinksInALoop",
                 [](const std::string& s) {
                     // This link dangles until the next line makes b; after that a leads to b and
                     // b back to a.
                     Link("b", s + "/a");
                     Link("a", s + "/b");
                     return s + "/a/door.log";
                 },
                 "", "Too many levels of symbolic links"},
        WalkCase{"AFileOnTheWay",
                 [](const std::string& s) {
                     Folder(s + "/logs");
                     // One check covers both calls, since close fails on the -1 of a failed creat.
                     // It is an EXPECT because ASSERT cannot be used in a function that returns a
                     // value.
                     EXPECT_EQ(::close(::creat((s + "/logs/plain").c_str(), 0600)), 0);
                     return s + "/logs/plain/door.log";
                 },
                 "", "Not a directory"},
        WalkCase{"AMissingFolder", [](const std::string& s) { return s + "/missing/door.log"; }, "",
                 "No such file or directory"},
        WalkCase{"ATrailingSlash", [](const std::string& s) { return s + "/door.log/"; }, "",
                 "names a directory, not a file"},
        WalkCase{"DotDotLast", [](const std::string& s) { return s + "/logs/.."; }, "",
                 "names a directory, not a file"}),
    [](const testing::TestParamInfo<WalkCase>& param) { return std::string{param.param.name}; });

// Restores the working directory when it goes.
class WorkingIn {
public:
    // The old directory is saved in the initializer, before the body changes it. The working
    // directory belongs to the whole process, so without the restore later tests would start in
    // the wrong place.
    explicit WorkingIn(const std::string& path) : before_(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~WorkingIn() { std::filesystem::current_path(before_); }
    // A copy would restore the directory a second time, whenever it happened to be destroyed.
    WorkingIn(const WorkingIn&) = delete;
    WorkingIn& operator=(const WorkingIn&) = delete;

private:
    std::filesystem::path before_;
};

// A relative path is walked from the root through the working directory,
// whose own folders count as much as those the path names.
TEST(Walk, ARelativePathChecksTheWorkingDirectorysFolders)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    Scratch scratch;
    Folder(scratch.Path() + "/bbs", 0755, Nobody);
    Folder(scratch.Path() + "/bbs/node1");
    Folder(scratch.Path() + "/bbs/node1/logs");
    // Declared after the scratch folder and therefore destroyed before it, so the process has left
    // the folder by the time the scratch object goes.
    const WorkingIn node(scratch.Path() + "/bbs/node1");
    const auto walked = WalkToTrustedFolder("logs/door.log");
    ASSERT_FALSE(walked);
    // The path given names only logs; the folder refused is the parent of the working directory,
    // node1, which itself is fine.
    EXPECT_EQ(walked.Failure().line, "the directory \"" + scratch.Path() +
                                         "/bbs\" above it can be written by others (mode 0755, owner 65534): refused");
}

TEST(Walk, ARelativePathInATrustedFolderReachesIt)
{
    Scratch scratch;
    Folder(scratch.Path() + "/logs");
    const WorkingIn here(scratch.Path());
    const auto walked = WalkToTrustedFolder("logs/door.log");
    ASSERT_TRUE(walked) << walked.Failure().line;
    EXPECT_TRUE(SameFolder(*walked, scratch.Path() + "/logs"));
    // Without any slash the file's folder is the working directory itself.
    const auto bare = WalkToTrustedFolder("door.log");
    ASSERT_TRUE(bare) << bare.Failure().line;
    EXPECT_TRUE(SameFolder(*bare, scratch.Path()));
}

} // namespace
