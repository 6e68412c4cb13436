// A door whose BBS is named, not numbered, while the name server does not
// answer: the name's lookup counts against the same 5 seconds as the
// connection, and a stop signal ends it at once. The door runs in a network
// and mount namespace of its own (unshare), where the only name server is a
// silent one on its loopback and the system's resolver waits far longer for
// it than the deadline of these tests.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/e2e/Child.h"
#include "tests/e2e/Loopback.h"
#include "tests/e2e/Texts.h"

namespace e2e {
namespace {

// How long the door's resolver waits for an answer: a lookup not bounded by
// the door's own limit outlasts the test's deadline.
constexpr std::chrono::seconds ResolverTimeout{30};
static_assert(ResolverTimeout > 2 * Deadline);

// A name that only the name server could know.
const std::string Target = "bbs.example.net:2323";

// The door's own network, holding a name server that takes every query and
// answers none: the resolver's configuration, the hosts file and the name
// service order are the test's, bind-mounted over the system's in the
// door's mount namespace; the queries that came are kept in a file.
class SilentNameServer {
public:
    SilentNameServer()
        : resolverConfiguration_("nameserver 127.0.0.1\noptions timeout:" + std::to_string(ResolverTimeout.count()) +
                                     " attempts:1\n",
                                 "resolv.conf"),
          nameServices_("hosts: files dns\n", "nsswitch.conf"),
          hosts_("127.0.0.1 localhost\n", "hosts"),
          queries_("", "queries")
    {
    }

    // The command the door runs under. The name server listens before the
    // door starts, so that no query finds the port closed (a quick failure
    // rather than a wait). It stays in the door's process group.
    std::vector<std::string> Command() const
    {
        return {"unshare",
                "--net",
                "--mount",
                "--propagation",
                "private",
                "sh",
                "-c",
                "ip link set lo up && mount --bind \"$1\" /etc/resolv.conf && "
                "mount --bind \"$2\" /etc/nsswitch.conf && mount --bind \"$3\" /etc/hosts || exit 99; "
                "socat -u UDP4-RECV:53 OPEN:\"$4\",append </dev/null >/dev/null 2>&1 & "
                "while ! grep -q ':0035 ' /proc/net/udp; do kill -0 $! || exit 98; done; "
                "shift 4; exec \"$@\"",
                "sh",
                resolverConfiguration_.Path(),
                nameServices_.Path(),
                hosts_.Path(),
                queries_.Path()};
    }

    // Whether a query has reached the name server.
    bool QueryCame() const
    {
        struct stat status {};
        return ::stat(queries_.Path().c_str(), &status) == 0 && status.st_size > 0;
    }

private:
    TempFile resolverConfiguration_;
    TempFile nameServices_;
    TempFile hosts_;
    TempFile queries_;
};

bool CanRunInANetworkOfItsOwn()
{
    return ::geteuid() == 0 && !FindProgram("ip").empty() && !FindProgram("socat").empty() &&
           ::system("unshare --net --mount --propagation private true >/dev/null 2>&1") == 0;
}

// Ends what the door left running in its process group: the name server.
class ProcessGroupEnd {
public:
    explicit ProcessGroupEnd(pid_t group) : group_(group) {}
    ~ProcessGroupEnd() { ::kill(-group_, SIGKILL); }
    ProcessGroupEnd(const ProcessGroupEnd&) = delete;
    ProcessGroupEnd& operator=(const ProcessGroupEnd&) = delete;

private:
    pid_t group_;
};

struct LookupCase {
    const char* name;
    int signal; // sent once a query has reached the name server; 0: none
    int status;
    std::string errors;
};

void PrintTo(const LookupCase& value, std::ostream* out)
{
    *out << value.name;
}

class UnansweredLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(UnansweredLookup, EndsInTime)
{
    if (!CanRunInANetworkOfItsOwn())
        GTEST_SKIP() << "needs root, unshare, ip and socat for a name server of the test's own";
    TempFile text(NumberedLines(3));
    const SilentNameServer nameServer;
    PipedChild door({"--connect", Target, text.Path()}, ChildStart().Under(nameServer.Command()).OwnProcessGroup());
    const ProcessGroupEnd groupEnd(door.Pid());
    if (GetParam().signal != 0) {
        ASSERT_TRUE(WaitUntil([&] { return nameServer.QueryCame(); }))
            << "the door never asked the name server: " << door.Errors();
        ::kill(door.Pid(), GetParam().signal);
    }
    EXPECT_EQ(door.WaitForExit(), GetParam().status);
    EXPECT_EQ(door.Output(), "");
    EXPECT_EQ(door.Errors(), GetParam().errors);
    EXPECT_TRUE(nameServer.QueryCame()) << "the name was not looked up through the name server";
}

// As an unanswered connection ends: the usage status and the same words
// after the limit, the status of the signal and nothing said on a stop.
INSTANTIATE_TEST_SUITE_P(Cases, UnansweredLookup,
                         testing::Values(LookupCase{"AfterAFewSeconds", 0, 2,
                                                    "colourpager: --connect " + Target +
                                                        ": no answer within 5 seconds\n"},
                                         LookupCase{"OnAStopSignal", SIGTERM, 143, ""}),
                         [](const testing::TestParamInfo<LookupCase>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace e2e
