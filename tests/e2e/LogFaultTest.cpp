// The sysop's log where it goes wrong: a log that has stalled costs a run no
// more than a short grace and gives way to a stop signal, a log path that
// someone else could have planted is refused, a full disk neither tears a
// line nor glues the next one to it, a log that fails is named, and a log
// rotated by renaming it gets the next line in the new file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/Child.h"
#include "tests/e2e/DropFiles.h"
#include "tests/e2e/LogChecks.h"
#include "tests/e2e/ScreenChecks.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

constexpr auto npos = std::string::npos;

// What the run says when a log it was given kept a line waiting too long.
constexpr std::string_view NoRoom = ": no room for 2 seconds: a line was not written there";

// Names the process holds open, as the kernel shows them.
std::vector<std::string> OpenNames(pid_t pid)
{
    std::vector<std::string> names;
    const std::string directory = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error)
            names.push_back(target.string());
    }
    return names;
}

bool HoldsOpen(pid_t pid, const std::function<bool(const std::string&)>& matches)
{
    for (const std::string& name : OpenNames(pid))
        if (matches(name))
            return true;
    return false;
}

// A folder of the test's own, removed with all it holds.
class Scratch {
public:
    Scratch() : place_("", "keep.txt"), path_(place_.Path().substr(0, place_.Path().rfind('/')) + "/scratch")
    {
        EXPECT_EQ(::mkdir(path_.c_str(), 0700), 0);
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& Path() const { return path_; }

private:
    TempFile place_;
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& contents, mode_t mode = 0640)
{
    std::ofstream(path, std::ios::binary) << contents;
    ::chmod(path.c_str(), mode);
}

// A FIFO whose reader has stalled: it is open, it reads nothing, and the
// FIFO is full.
class StalledFifo {
public:
    StalledFifo() : path_(scratch_.Path() + "/session.log")
    {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0640), 0);
        reader_ = Descriptor(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        const Descriptor writer(::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        const std::string filler(4096, 'x');
        while (::write(writer.Get(), filler.data(), filler.size()) > 0) {
        }
    }
    const std::string& Path() const { return path_; }

private:
    Scratch scratch_;
    std::string path_;
    Descriptor reader_;
};

// A pipe that holds the keys and is closed after them.
Descriptor KeysPipe(const std::string& keys)
{
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    EXPECT_EQ(::write(ends[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    ::close(ends[1]);
    return Descriptor(ends[0]);
}

TEST(LogFault, AStalledFifoLogEndsTheRunWithinTheGrace)
{
    StalledFifo log;
    TempFile text(NumberedLines(3));
    const PipeRun run = RunWithPipes({"--log", log.Path(), "--poll-us", "0", text.Path()}, "\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("--log \"" + log.Path() + "\"" + std::string{NoRoom}), npos) << run.errors;
}

TEST(LogFault, AStopSignalEndsTheWaitForAStalledLogAtOnce)
{
    StalledFifo log;
    TempFile text(NumberedLines(3));
    const Descriptor keys = KeysPipe("\r");
    PipedChild child({"--log", log.Path(), "--poll-us", "0", text.Path()}, ChildStart().Input(keys.Get()));
    ASSERT_TRUE(WaitUntil([&] {
        return HoldsOpen(child.Pid(), [&](const std::string& name) { return name == log.Path(); }) &&
               BlockedInWait(child.Pid());
    }));
    ::kill(child.Pid(), SIGTERM);
    EXPECT_EQ(child.WaitForExit(), 143);
    EXPECT_EQ(child.Errors().find("no room"), npos) << child.Errors();
}

// A log path that someone other than the sysop could have made: refused,
// said, and whatever it leads to left as it was. The session still runs.
struct RefusalCase {
    const char* name;
    // Makes the folder and the log path as the case has them; the file that
    // must stay as it is (empty: none).
    std::function<std::string(const std::string& folder, const std::string& log)> plant;
    std::string said;
    bool needsRoot = false;
};

void PrintTo(const RefusalCase& value, std::ostream* out)
{
    *out << value.name;
}

class LogRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(LogRefusal, LeavesWhatTheLogPathLeadsToAlone)
{
    const RefusalCase& test = GetParam();
    if (test.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    Scratch folder;
    const std::string log = folder.Path() + "/session.log";
    const std::string untouched = test.plant(folder.Path(), log);
    const std::string before = untouched.empty() ? "" : ReadFile(untouched);
    TempFile text(NumberedLines(3));
    const PipeRun run = RunWithPipes({"--log", log, "--poll-us", "0", text.Path()}, "\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("--log \"" + log + "\": " + test.said), npos) << run.errors;
    EXPECT_NE(RenderedText(run.output).find("L03 Hello"), npos);
    if (!untouched.empty()) {
        EXPECT_EQ(ReadFile(untouched), before);
    }
    // Nothing was made where the link pointed.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/missing"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogRefusal,
    testing::Values(RefusalCase{"ASymbolicLink",
                                [](const std::string& folder, const std::string& log) {
                                    WriteFile(folder + "/secret", "the sysop's own\n", 0600);
                                    EXPECT_EQ(::symlink((folder + "/secret").c_str(), log.c_str()), 0);
                                    return folder + "/secret";
                                },
                                "is a symbolic link: refused"},
                    RefusalCase{"ASymbolicLinkToNothing",
                                [](const std::string& folder, const std::string& log) {
                                    EXPECT_EQ(::symlink((folder + "/missing").c_str(), log.c_str()), 0);
                                    return std::string{};
                                },
                                "is a symbolic link: refused"},
                    RefusalCase{"AHardLink",
                                [](const std::string& folder, const std::string& log) {
                                    WriteFile(folder + "/secret", "the sysop's own\n", 0600);
                                    EXPECT_EQ(::link((folder + "/secret").c_str(), log.c_str()), 0);
                                    return folder + "/secret";
                                },
                                "has other names (hard links): refused"},
                    RefusalCase{"AnotherUsersFileInAStickyFolder",
                                [](const std::string& folder, const std::string& log) {
                                    ::chmod(folder.c_str(), 01777);
                                    WriteFile(log, "another user's\n", 0666);
                                    EXPECT_EQ(::chown(log.c_str(), 65534, 65534), 0);
                                    return log;
                                },
                                "belongs to another user, in a directory others can write: refused", true}),
    [](const testing::TestParamInfo<RefusalCase>& param) { return std::string{param.param.name}; });

// A folder everyone may write is refused for what anyone could plant there...
TEST(LogFault, AFolderOthersCanWriteIsNamedWithItsMode)
{
    Scratch folder;
    ::chmod(folder.Path().c_str(), 0777);
    TempFile text(NumberedLines(3));
    const PipeRun run = RunWithPipes({"--log", folder.Path() + "/session.log", "--poll-us", "0", text.Path()}, "\r");
    EXPECT_NE(run.errors.find("its directory \"" + folder.Path() + "\" can be written by others (mode 0777, owner " +
                              std::to_string(::geteuid()) + "): refused"),
              npos)
        << run.errors;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/session.log"));
}

// ...but where it is sticky, as /tmp is, the run's own file is its own.
TEST(LogFault, AStickyFolderTakesTheRunsOwnFile)
{
    Scratch folder;
    ::chmod(folder.Path().c_str(), 01777);
    const std::string log = folder.Path() + "/session.log";
    TempFile text(NumberedLines(3));
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(RunWithPipes({"--log", log, "--poll-us", "0", text.Path()}, "\r").status, 0);
    EXPECT_EQ(LinesOf(ReadFile(log)).size(), 2u) << ReadFile(log);
}

// Whoever owns a folder above the log's can swap the log's folder for a
// link to any other: /bbs given to another user, its logs moved aside and a
// link put in its place. The walk stops at /bbs; nothing is made or written
// where the link leads.
TEST(LogFault, AFolderAboveSwappedByItsOwnerIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    Scratch folder;
    const std::string bbs = folder.Path() + "/bbs";
    const std::string secret = folder.Path() + "/secret";
    ASSERT_EQ(::mkdir(bbs.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((bbs + "/logs.old").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(secret.c_str(), 0700), 0);
    ASSERT_EQ(::chown(bbs.c_str(), 65534, 65534), 0);
    // As the folder's owner does it: the link is theirs too.
    ASSERT_EQ(::symlink("../secret", (bbs + "/logs").c_str()), 0);
    ASSERT_EQ(::lchown((bbs + "/logs").c_str(), 65534, 65534), 0);
    const std::string log = bbs + "/logs/door.log";
    TempFile text(NumberedLines(3));
    const PipeRun run = RunWithPipes({"--log", log, "--poll-us", "0", text.Path()}, "\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("--log \"" + log + "\": the directory \"" + bbs +
                              "\" above it can be written by others (mode 0755, owner 65534): refused"),
              npos)
        << run.errors;
    EXPECT_TRUE(std::filesystem::is_empty(secret));
}

// A link of the sysop's own on the way, as /var/run is one to /run, is
// followed: the line goes where it leads.
TEST(LogFault, ALinkOfTheSysopsOnTheWayIsFollowed)
{
    Scratch folder;
    ASSERT_EQ(::mkdir((folder.Path() + "/run").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("run", (folder.Path() + "/var-run").c_str()), 0);
    TempFile text(NumberedLines(3));
    const PipeRun run = RunWithPipes({"--log", folder.Path() + "/var-run/door.log", "--poll-us", "0", text.Path()},
                                     "\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(LinesOf(ReadFile(folder.Path() + "/run/door.log")).size(), 1u);
}

TEST(LogFault, ALogWhoseWritesFailIsNamed)
{
    TempFile text(NumberedLines(3));
    const PipeRun run = RunWithPipes({"--log", "/dev/full", "--poll-us", "0", text.Path()}, "\r");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(
        run.errors.find("colourpager: --log \"/dev/full\": No space left on device: a line was not written there"),
        npos)
        << run.errors;
}

// A line left without its end, by a run killed in mid-write or by another
// program, is ended before the next line goes in.
TEST(LogFault, ALineLeftWithoutItsEndIsNotGluedTo)
{
    Scratch folder;
    const std::string log = folder.Path() + "/session.log";
    WriteFile(log, "a torn li");
    TempFile text(NumberedLines(3));
    EXPECT_EQ(RunWithPipes({"--log", log, "--poll-us", "0", text.Path()}, "\r").status, 0);
    const std::vector<std::string> lines = LinesOf(ReadFile(log));
    ASSERT_EQ(lines.size(), 2u) << ReadFile(log);
    EXPECT_EQ(lines[0], "a torn li");
    EXPECT_NE(lines[1].find(" colourpager["), npos) << lines[1];
    EXPECT_EQ(Field(lines[1], "ended"), "\"read to the end\"") << lines[1];
}

// A tmpfs of two pages in a mount namespace of the test process's own, so
// the machine's mounts are not touched; making one needs root.
class TinyFilesystem {
public:
    TinyFilesystem() : path_(scratch_.Path() + "/tiny")
    {
        ::mkdir(path_.c_str(), 0700);
        usable_ = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                  ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=8k,mode=0700") == 0;
    }
    ~TinyFilesystem()
    {
        if (usable_)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    TinyFilesystem(const TinyFilesystem&) = delete;
    TinyFilesystem& operator=(const TinyFilesystem&) = delete;
    bool Usable() const { return usable_; }
    const std::string& Path() const { return path_; }

private:
    Scratch scratch_;
    std::string path_;
    bool usable_ = false;
};

TEST(LogFault, AFullFilesystemNeitherTearsALineNorGluesTheNext)
{
    TinyFilesystem disk;
    if (!disk.Usable())
        GTEST_SKIP() << "needs root and a mount namespace for a tmpfs of the test's own";
    const std::string log = disk.Path() + "/session.log";
    // The log fills its first page but for a few bytes; the filler takes the other.
    const std::string earlier = std::string(3999, 'e') + "\n";
    WriteFile(log, earlier);
    WriteFile(disk.Path() + "/filler", std::string(4096, 'f'));
    TempFile text(NumberedLines(3));
    const PipeRun full = RunWithPipes({"--log", log, "--poll-us", "0", text.Path()}, "\r");
    EXPECT_EQ(full.status, 0) << full.errors;
    EXPECT_NE(full.errors.find("--log \"" + log + "\": No space left on device: a line was not written there"), npos)
        << full.errors;
    EXPECT_EQ(ReadFile(log), earlier);

    ASSERT_EQ(::unlink((disk.Path() + "/filler").c_str()), 0);
    const PipeRun roomy = RunWithPipes({"--log", log, "--poll-us", "0", text.Path()}, "\r");
    EXPECT_EQ(roomy.status, 0) << roomy.errors;
    const std::string written = ReadFile(log);
    ASSERT_TRUE(written.starts_with(earlier));
    const std::vector<std::string> lines = LinesOf(written.substr(earlier.size()));
    ASSERT_EQ(lines.size(), 1u) << written.substr(earlier.size());
    EXPECT_EQ(Field(lines[0], "ended"), "\"read to the end\"") << lines[0];
    EXPECT_TRUE(written.ends_with("\n"));
}

// logrotate renames the log between a session's start and its end: the
// line goes to a new file at the log's path, not into the renamed one.
TEST(LogFault, ALogRotatedByRenameGetsTheLineInTheNewFile)
{
    LogFile log;
    TempFile text(NumberedLines(60));
    PtyChild child({"--log", log.Path(), "--poll-us", "50", text.Path(), "1"}, Feed::Cp437);
    ASSERT_TRUE(child.WaitFor(ShowsMore)) << child.Screen().Text();
    const std::string rotated = log.Path() + ".1";
    ASSERT_EQ(::rename(log.Path().c_str(), rotated.c_str()), 0);
    child.Type("n");
    EXPECT_EQ(child.WaitForExit(), 0);
    EXPECT_EQ(ReadFile(rotated), "");
    ::unlink(rotated.c_str());
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Field(lines.front(), "ended"), "\"n at page 1\"") << lines.front();
    struct stat status {};
    ASSERT_EQ(::stat(log.Path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A drop file's names are logged as they stand only while the line stays
// within what one write to a FIFO keeps whole: many doors with a long name,
// on one log daemon's FIFO, each leave one whole line, the name cut.
TEST(LogFault, LongNamesOnASharedFifoStayWithinOneLineEach)
{
    Scratch folder;
    const std::string fifo = folder.Path() + "/session.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0640), 0);
    const Descriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    std::string dropFile = AnsiCallerDoorSys;
    const std::string longName(10'000, 'A');
    dropFile.replace(dropFile.find("Ada Lovelace"), 12, longName);
    TempFile door(dropFile, "DOOR.SYS");
    TempFile text(NumberedLines(3));

    constexpr int Doors = 30;
    std::vector<pid_t> doors;
    for (int at = 0; at < Doors; ++at) {
        const Descriptor keys = KeysPipe("\r");
        doors.push_back(
            StartColourPager({"--log", fifo, "--dropfile", door.Path(), "--no-ansi", "--poll-us", "0", text.Path()},
                             ChildStart().Input(keys.Get())));
    }
    std::string logged;
    EXPECT_TRUE(WaitUntil([&] {
        char buffer[65536];
        for (ssize_t got; (got = ::read(reader.Get(), buffer, sizeof buffer)) > 0;)
            logged.append(buffer, static_cast<size_t>(got));
        return std::count(logged.begin(), logged.end(), '\n') >= Doors;
    }));
    for (const pid_t pid : doors)
        EXPECT_EQ(WaitForExitOf(pid), 0);
    const std::vector<std::string> lines = LinesOf(logged);
    ASSERT_EQ(lines.size(), static_cast<size_t>(Doors));
    for (const std::string& line : lines) {
        EXPECT_LT(line.size(), 4096u);
        EXPECT_NE(line.find(" colourpager["), npos) << line.substr(0, 80);
        EXPECT_TRUE(Field(line, "caller").starts_with("AAAA")) << line.substr(0, 80);
        EXPECT_TRUE(Field(line, "caller").ends_with("A...")) << Field(line, "caller").substr(0, 20);
        EXPECT_EQ(Field(line, "ended"), "\"read to the end\"") << line.substr(0, 80);
        EXPECT_TRUE(line.ends_with(" cut=caller")) << line.substr(line.size() - 40);
    }
}

// The system log's own faults, with a stand-in for it (see LogChecks.h):
// one whose queue is full, as a stalled system logger leaves it, and a
// session sent to it that has read its file to the end.
class StalledSystemLog : public testing::Test {
protected:
    void SetUp() override
    {
        if (!CanStandInForTheSystemLog())
            GTEST_SKIP() << "needs root and unshare for a system log of the test's own";
        systemLog_.emplace();
        systemLog_->Stall();
        child_.emplace(systemLog_->Command({"--syslog", "--poll-us", "0", text_.Path()}),
                       ChildStart().Input(keys_.Get()).OtherProgram());
    }

    PipedChild& Child() { return *child_; }

private:
    std::optional<SystemLogStandIn> systemLog_;
    TempFile text_{NumberedLines(3)};
    Descriptor keys_ = KeysPipe("\r");
    std::optional<PipedChild> child_;
};

TEST_F(StalledSystemLog, CostsTheRunNoMoreThanTheGrace)
{
    EXPECT_EQ(Child().WaitForExit(), 0);
    EXPECT_NE(Child().Errors().find("colourpager: the system log" + std::string{NoRoom}), npos) << Child().Errors();
    // The line is not lost: the sysop's standard error has it.
    EXPECT_NE(Child().Errors().find(" ended=\"read to the end\" "), npos) << Child().Errors();
}

TEST_F(StalledSystemLog, GivesWayToAStopSignal)
{
    ASSERT_TRUE(WaitUntil([&] {
        return HoldsOpen(Child().Pid(), [](const std::string& name) { return name.starts_with("socket:"); }) &&
               BlockedInWait(Child().Pid());
    }));
    ::kill(Child().Pid(), SIGTERM);
    EXPECT_EQ(Child().WaitForExit(), 143);
    EXPECT_EQ(Child().Errors().find("no room"), npos) << Child().Errors();
}

TEST(SystemLogFault, ThatIsNotThereIsNamedAndTheLineGoesToStandardError)
{
    if (!CanStandInForTheSystemLog())
        GTEST_SKIP() << "needs root and unshare for a system log of the test's own";
    TempFile text(NumberedLines(3));
    const Descriptor keys = KeysPipe("\r");
    PipedChild child(SystemLogStandIn::CommandWithoutSystemLog({"--syslog", "--poll-us", "0", text.Path()}),
                     ChildStart().Input(keys.Get()).OtherProgram());
    EXPECT_EQ(child.WaitForExit(), 0);
    EXPECT_NE(child.Errors().find("colourpager: the system log: no system logger listens at /dev/log: a line was "
                                  "not written there\n"),
              npos)
        << child.Errors();
    EXPECT_NE(child.Errors().find("colourpager: event=session began="), npos) << child.Errors();
}

// inetd puts the caller's socket on standard error too: the wrapper keeps
// the notices where the sysop reads them, even where no system logger
// listens and logger would drop them.
struct WrapperCase {
    const char* name;
    bool logNamed; // COLOURPAGER_LOG names the log
};

void PrintTo(const WrapperCase& value, std::ostream* out)
{
    *out << value.name;
}

class InetdWrapper : public testing::TestWithParam<WrapperCase> {};

TEST_P(InetdWrapper, KeepsNoticesWhereNoSystemLoggerListens)
{
    if (!CanStandInForTheSystemLog())
        GTEST_SKIP() << "needs root and unshare for a machine without a system log";
    Scratch folder;
    const std::string missing = folder.Path() + "/missing.txt";
    const std::string log = GetParam().logNamed ? folder.Path() + "/sessions.log"
                                                : folder.Path() + "/colourpager-root.log";
    std::vector<std::string> environment{"COLOURPAGER=" COLOURPAGER_BINARY, "TMPDIR=" + folder.Path()};
    if (GetParam().logNamed)
        environment.push_back("COLOURPAGER_LOG=" + log);
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    const pid_t pid = StartProgram(
        SystemLogStandIn::ProgramWithoutSystemLog({COLOURPAGER_INETD_WRAPPER, missing}),
        ChildStart().Input(sockets[1]).Output(sockets[1]).Errors(sockets[1]).Environment(environment));
    ::close(sockets[1]);
    const std::string shown = ReadUntilEnd(sockets[0]);
    ::close(sockets[0]);
    EXPECT_EQ(WaitForExitOf(pid), 1);
    EXPECT_EQ(shown.find("colourpager"), npos) << shown;
    const std::string logged = ReadFile(log);
    EXPECT_NE(logged.find("colourpager[" + std::to_string(pid) + "]: event=notice level=problem "), npos) << logged;
    EXPECT_TRUE(HasNotice(NoticesOf(LinesOf(logged)), "problem", "\"" + missing + "\": No such file or directory"))
        << logged;
    EXPECT_NE(logged.find(" ended=\"error: "), npos) << logged;
}

INSTANTIATE_TEST_SUITE_P(Cases, InetdWrapper,
                         testing::Values(WrapperCase{"InItsOwnLog", false}, WrapperCase{"InTheLogNamed", true}),
                         [](const testing::TestParamInfo<WrapperCase>& param) {
                             return std::string{param.param.name};
                         });

} // namespace
} // namespace e2e
