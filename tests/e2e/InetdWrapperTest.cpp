// The inetd wrapper, each way it can send colourpager's messages: inetd (and
// a sysop trying the line by hand) gets colourpager's own exit status, the
// caller is shown none of the messages, and each lands where the wrapper
// says, the system log hearing it at its level.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/LogChecks.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

constexpr auto npos = std::string::npos;

// How the wrapper is told where the messages go.
enum class Route {
    LogAmongArguments, // --log PATH among its arguments
    LogNamed,          // COLOURPAGER_LOG
    SystemLog,         // none: a system logger listens on /dev/log
    LogOfItsOwn,       // none, and no system logger: colourpager-USER.log in TMPDIR
};

enum class Run {
    MissingFile, // a file that is not there
    BadOption,   // an option colourpager does not know
    ToTheEnd,    // a file shown, Enter at its end
};

// Where the case's message, or the session's line, is to be found.
enum class Place { LogFile, SystemLog, Nowhere };

struct WrapperCase {
    const char* name;
    Route route;
    Run run;
    int status;
    Place place;
    const char* text;     // in the message or line found there
    const char* priority; // of the system log's message: <11> user.err, <14> user.info
};

void PrintTo(const WrapperCase& value, std::ostream* out)
{
    *out << value.name;
}

// The folder the logs go in, which is TMPDIR too; the logs removed with it.
class LogFolder {
public:
    LogFolder() : place_("", "keep.txt"), path_(place_.Path().substr(0, place_.Path().rfind('/'))) {}
    ~LogFolder()
    {
        ::unlink(NamedLog().c_str());
        ::unlink(LogOfItsOwn().c_str());
    }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string NamedLog() const { return path_ + "/sessions.log"; }
    // The tests that can stand in for the system log run as root.
    std::string LogOfItsOwn() const { return path_ + "/colourpager-root.log"; }

private:
    TempFile place_;
    std::string path_;
};

class InetdWrapperStatus : public testing::TestWithParam<WrapperCase> {};

TEST_P(InetdWrapperStatus, IsColourpagersAndTheMessageGoesWhereTheWrapperSays)
{
    if (!CanStandInForTheSystemLog())
        GTEST_SKIP() << "needs root and unshare for a system log of the test's own, or none";
    const WrapperCase& testCase = GetParam();
    LogFolder folder;
    TempFile text(NumberedLines(3));
    std::vector<std::string> arguments{COLOURPAGER_INETD_WRAPPER};
    std::vector<std::string> environment{"COLOURPAGER=" COLOURPAGER_BINARY, "TMPDIR=" + folder.Path()};
    if (testCase.route == Route::LogAmongArguments)
        arguments.insert(arguments.end(), {"--log", folder.NamedLog()});
    if (testCase.route == Route::LogNamed)
        environment.push_back("COLOURPAGER_LOG=" + folder.NamedLog());
    switch (testCase.run) {
    case Run::MissingFile:
        arguments.push_back(folder.Path() + "/missing.txt");
        break;
    case Run::BadOption:
        arguments.insert(arguments.end(), {"--bogus-option", text.Path()});
        break;
    case Run::ToTheEnd:
        arguments.insert(arguments.end(), {"--ansi", "--charset", "cp437", "--poll-us", "0", text.Path()});
        break;
    }
    // A system logger listens but where the case has none.
    SystemLogStandIn systemLog;
    const std::vector<std::string> command = testCase.route == Route::LogOfItsOwn
                                                 ? SystemLogStandIn::ProgramWithoutSystemLog(arguments)
                                                 : systemLog.Program(arguments);

    // inetd puts the caller's connection on all three standard descriptors.
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    ASSERT_EQ(::send(sockets[0], "\r", 1, MSG_NOSIGNAL), 1);
    const pid_t pid = StartProgram(
        command, ChildStart().Input(sockets[1]).Output(sockets[1]).Errors(sockets[1]).Environment(environment));
    ::close(sockets[1]);
    const std::string shown = ReadUntilEnd(sockets[0]);
    ::close(sockets[0]);
    EXPECT_EQ(WaitForExitOf(pid), testCase.status);
    // A run that ends before its session shows the caller nothing at all.
    if (testCase.run == Run::ToTheEnd)
        EXPECT_EQ(shown.find("colourpager"), npos) << shown;
    else
        EXPECT_EQ(shown, "");

    switch (testCase.place) {
    case Place::LogFile: {
        const std::string log = testCase.route == Route::LogOfItsOwn ? folder.LogOfItsOwn() : folder.NamedLog();
        const std::string logged = ReadFile(log);
        EXPECT_NE(logged.find(testCase.text), npos) << log << ":\n" << logged;
        break;
    }
    case Place::SystemLog: {
        const std::string messages = systemLog.AwaitMessage(testCase.text);
        const size_t at = messages.find(testCase.text);
        ASSERT_NE(at, npos) << messages;
        const size_t start = messages.rfind('<', at);
        ASSERT_NE(start, npos) << messages;
        EXPECT_EQ(messages.substr(start, messages.find('>', start) + 1 - start), testCase.priority) << messages;
        EXPECT_NE(messages.find("colourpager[" + std::to_string(pid) + "]: "), npos) << messages;
        break;
    }
    case Place::Nowhere:
        break;
    }
}

constexpr const char* Missing = "No such file or directory";
constexpr const char* Bogus = "--bogus-option";
constexpr const char* ReadToTheEnd = " ended=\"read to the end\" ";

INSTANTIATE_TEST_SUITE_P(
    Cases, InetdWrapperStatus,
    testing::Values(
        WrapperCase{"LogAmongArgumentsMissingFile", Route::LogAmongArguments, Run::MissingFile, 1, Place::LogFile,
                    Missing, ""},
        // A bad command line is found before the log is read: the system log has it.
        WrapperCase{"LogAmongArgumentsBadOption", Route::LogAmongArguments, Run::BadOption, 2, Place::SystemLog, Bogus,
                    "<11>"},
        WrapperCase{"LogAmongArgumentsToTheEnd", Route::LogAmongArguments, Run::ToTheEnd, 0, Place::LogFile,
                    ReadToTheEnd, ""},
        WrapperCase{"LogNamedMissingFile", Route::LogNamed, Run::MissingFile, 1, Place::LogFile, Missing, ""},
        WrapperCase{"LogNamedBadOption", Route::LogNamed, Run::BadOption, 2, Place::SystemLog, Bogus, "<11>"},
        WrapperCase{"LogNamedToTheEnd", Route::LogNamed, Run::ToTheEnd, 0, Place::LogFile, ReadToTheEnd, ""},
        WrapperCase{"SystemLogMissingFile", Route::SystemLog, Run::MissingFile, 1, Place::SystemLog, Missing, "<11>"},
        WrapperCase{"SystemLogBadOption", Route::SystemLog, Run::BadOption, 2, Place::SystemLog, Bogus, "<11>"},
        WrapperCase{"SystemLogToTheEnd", Route::SystemLog, Run::ToTheEnd, 0, Place::SystemLog, ReadToTheEnd, "<14>"},
        WrapperCase{"LogOfItsOwnMissingFile", Route::LogOfItsOwn, Run::MissingFile, 1, Place::LogFile, Missing, ""},
        // With no system logger, nothing can take a mistake found before
        // the log is read; the status still tells it.
        WrapperCase{"LogOfItsOwnBadOption", Route::LogOfItsOwn, Run::BadOption, 2, Place::Nowhere, "", ""},
        WrapperCase{"LogOfItsOwnToTheEnd", Route::LogOfItsOwn, Run::ToTheEnd, 0, Place::LogFile, ReadToTheEnd, ""}),
    [](const testing::TestParamInfo<WrapperCase>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
