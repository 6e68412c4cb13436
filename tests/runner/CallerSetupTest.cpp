// The choice of the caller's connection (PlanConnection), made from the
// options, the drop file and what the descriptors are, with real ones: the
// kind, the socket taken, what it carries, the keys typed ahead dropped or
// not, and a 0xFF's form; and the one line that says why a door has no
// caller.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <ostream>
#include <sys/socket.h>
#include <unistd.h>

#include "runner/door/CallerSetup.h"

namespace {

using namespace colourpager;

// A descriptor of the test's own, closed with it.
class Descriptor {
public:
    // The default of -1 stands for holding nothing, which lets Descriptors start with empty
    // members and fill them one by one through Reset.
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor()
    {
        // Zero is a valid descriptor, so only a negative number means there is nothing to close.
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    // A copy would hold the same number, and the second close could then hit a descriptor that
    // something else had opened under that number in the meantime.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return descriptor_; }
    // Takes ownership of the new descriptor after closing the one held before. The number already
    // held must not be passed in: it would be closed and then kept.
    void Reset(int descriptor)
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = descriptor;
    }

private:
    int descriptor_;
};

// The descriptors a case may hand the door: both ends of a connected
// stream socket, both ends of a pipe, a listening socket, /dev/null.
struct Descriptors {
    // The far ends are owned here too, so that they stay open while a case runs: the socket keeps
    // its peer, and the pipe does not stand at end of file.
    Descriptor socket, socketPeer, pipeRead, pipeWrite, listening, devNull;

    // The calls are checked with EXPECT_ because the ASSERT_ forms return a value from the
    // function, which a constructor cannot do. A failed call is therefore recorded and the
    // building goes on.
    Descriptors()
    {
        // One array serves both calls: the two socket ends are handed to their owners before pipe
        // overwrites it.
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        socket.Reset(pair[0]);
        socketPeer.Reset(pair[1]);
        EXPECT_EQ(::pipe(pair), 0);
        // pipe puts the read end first and the write end second, so the order of these two lines
        // matters.
        pipeRead.Reset(pair[0]);
        pipeWrite.Reset(pair[1]);
        listening.Reset(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address{};
        // The port stays 0 from the empty braces above, so the system picks a free one and runs
        // side by side do not clash.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listening.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Nobody connects to this socket. It is a real stream socket without a caller at its other
        // end, which is what ASocketNamedThatListens needs.
        EXPECT_EQ(::listen(listening.Get(), 1), 0);
        devNull.Reset(::open("/dev/null", O_RDWR));
    }
};

// Standard input replaced for the test's time, as a BBS would start the door.
class StandardInputAs {
public:
    // The duplicate keeps the runner's own standard input open, since dup2 closes whatever
    // descriptor 0 referred to before.
    explicit StandardInputAs(int descriptor) : saved_(::dup(STDIN_FILENO))
    {
        // Descriptor 0 becomes a second handle on the same pipe, socket or device. The number
        // passed in stays open and remains its owner's to close.
        EXPECT_EQ(::dup2(descriptor, STDIN_FILENO), STDIN_FILENO);
    }
    // Puts the saved input back on descriptor 0 first and closes the duplicate after that: closed
    // first, there would be nothing left to restore from.
    ~StandardInputAs()
    {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }
    StandardInputAs(const StandardInputAs&) = delete;
    StandardInputAs& operator=(const StandardInputAs&) = delete;

private:
    int saved_;
};

// What the test puts on descriptor 0 before it asks for the plan: the read end of the pipe, one
// end of the connected socket pair, or /dev/null.
enum class Input { Pipe, Socket, DevNull };

// Which descriptor the plan takes for the caller's socket.
enum class Taken { None, StandardInput, TheSocket };

// The cases fill this with designated initialisers, which must follow the order of declaration, so
// moving a field here means moving it in the cases. A field left out is still checked against its
// default: AStdioDoorOnAPipe does not mention dropTypeAhead and so expects true.
struct PlanCase {
    const char* name;
    Input input;
    // Sets the door up: the options, and the drop file as read.
    std::function<void(Options&, CallerDescription&, const Descriptors&)> setUp;
    // An empty kind sends the test down its failure branch, where problem is the only expectation
    // read.
    std::optional<ConnectionKind> kind; // none: a problem
    // Looked for as a substring, so a case gives just the telling part of the line and not the
    // descriptor's number or other wording around it.
    std::string problem = {};           // what the problem's line holds
    Taken taken = Taken::None;
    // Compared for each case that yields a plan, also where no socket is taken: ALocalRun expects
    // Telnet here by leaving the field out.
    SocketData data = SocketData::Telnet;
    bool dropTypeAhead = true;
    FFByte ffByte = FFByte::AsIs;
    bool notice = false; // the sysop hears how the caller was found
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside
// PlanCase. A failing case is then shown by its name instead of as raw bytes.
void PrintTo(const PlanCase& value, std::ostream* out)
{
    *out << value.name;
}

// A door started by a BBS: what DescribeCaller says of a drop file read.
void ADoor(Options& options, CallerDescription& described)
{
    // Only the path is set. This helper writes no file, and what reading one would have given is
    // put into described by hand below.
    options.dropFile = "/bbs/node1/DOOR32.SYS";
    described.profile.door = true;
    // The optional now holds a default DropFile, so a case may write through described.dropFile
    // after calling this helper. A case that skips the helper must not.
    described.dropFile = DropFile{};
}

class PlannedConnection : public testing::TestWithParam<PlanCase> {};

// Each case runs in one order: open the descriptors, let setUp fill the options and the
// description, put the chosen input on descriptor 0, then ask for the plan and compare it field by
// field.
TEST_P(PlannedConnection, FollowsTheOptionsAndTheDescriptors)
{
    const PlanCase& test = GetParam();
    const Descriptors descriptors;
    Options options;
    // Set before setUp runs, so that a case could still replace it.
    options.file = "news.txt";
    CallerDescription described;
    // Runs while the runner's own standard input is still in place. The cases only note descriptor
    // numbers, which stay the same after the replacement.
    test.setUp(options, described, descriptors);
    const int input = test.input == Input::Pipe     ? descriptors.pipeRead.Get()
                      : test.input == Input::Socket ? descriptors.socket.Get()
                                                    : descriptors.devNull.Get();
    // It needs a name: an unnamed temporary would give the old input back at the end of this line,
    // before PlanConnection looks at it. It lasts until the test returns, by either way out.
    const StandardInputAs standardInput(input);
    const Result<ConnectionPlan> plan = PlanConnection(options, described);
    if (!test.kind) {
        ASSERT_FALSE(plan);
        // The whole line is printed on a mismatch, since the search alone would only show a
        // position.
        EXPECT_NE(plan.Failure().line.find(test.problem), std::string::npos) << plan.Failure().line;
        return;
    }
    // ASSERT_ stops the case here when there is no plan, because the lines below read through it.
    ASSERT_TRUE(plan) << plan.Failure().line;
    EXPECT_EQ(plan->kind, *test.kind);
    // The explicit optional gives the branches a common type. Standard input is descriptor 0,
    // which as a value is still different from no socket at all.
    const std::optional<int> taken = test.taken == Taken::None            ? std::nullopt
                                     : test.taken == Taken::StandardInput ? std::optional<int>{STDIN_FILENO}
                                                                          : descriptors.socket.Get();
    // Numbers are compared, not what they lead to. With Input::Socket, descriptor 0 and
    // descriptors.socket reach the same connection, yet only the expected one of the two numbers
    // passes.
    EXPECT_EQ(plan->socket, taken);
    EXPECT_EQ(plan->socketData, test.data);
    EXPECT_EQ(plan->profile.dropTypeAhead, test.dropTypeAhead);
    EXPECT_EQ(plan->ffByte, test.ffByte);
    // Only whether there is a notice is checked, not its wording.
    EXPECT_EQ(plan->notice.has_value(), test.notice);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlannedConnection,
    testing::Values(PlanCase{.name = "ALocalRun",
                             .input = Input::Pipe,
                             .setUp = [](Options&, CallerDescription&, const Descriptors&) {},
                             .kind = ConnectionKind::LocalTerminal,
                             .dropTypeAhead = false},
                    PlanCase{.name = "AStdioDoorOnAPipe",
                             .input = Input::Pipe,
                             .setUp = [](Options& options, CallerDescription& described,
                                         const Descriptors&) { ADoor(options, described); },
                             .kind = ConnectionKind::StdioDoor,
                             .ffByte = FFByte::AsSpace},
                    PlanCase{.name = "AStdioDoorKeepingTheFFByte",
                             .input = Input::Pipe,
                             .setUp =
                                 [](Options& options, CallerDescription& described, const Descriptors&) {
                                     ADoor(options, described);
                                     // The only difference from AStdioDoorOnAPipe. The expected
                                     // form of a 0xFF goes from AsSpace back to the default AsIs.
                                     options.keepFF = true;
                                 },
                             .kind = ConnectionKind::StdioDoor},
                    // A script that holds its keys back writes its answers before the
                    // first page: they are kept.
                    PlanCase{.name = "AStdioDoorWithKeysHeldBack",
                             .input = Input::Pipe,
                             .setUp =
                                 [](Options& options, CallerDescription& described, const Descriptors&) {
                                     ADoor(options, described);
                                     // Against AStdioDoorOnAPipe this turns dropTypeAhead to false
                                     // and leaves the 0xFF form at AsSpace, so the two settings
                                     // are shown to be independent.
                                     options.keyDelayPolls = 5;
                                 },
                             .kind = ConnectionKind::StdioDoor,
                             .dropTypeAhead = false,
                             .ffByte = FFByte::AsSpace},
                    PlanCase{.name = "TheSocketNamed",
                             .input = Input::Pipe,
                             .setUp =
                                 [](Options& options, CallerDescription& described, const Descriptors& descriptors) {
                                     // ADoor is not called, so the socket can come only from the
                                     // option and not from a drop file.
                                     described.profile.door = true;
                                     // Standard input is a pipe here, which alone would give a
                                     // StdioDoor: the named socket has to win over it.
                                     options.socketDescriptor = descriptors.socket.Get();
                                 },
                             .kind = ConnectionKind::SocketDoor,
                             .taken = Taken::TheSocket},
                    PlanCase{.name = "TheSocketNamedCarryingPlainData",
                             .input = Input::Pipe,
                             .setUp =
                                 [](Options& options, CallerDescription& described, const Descriptors& descriptors) {
                                     described.profile.door = true;
                                     options.socketDescriptor = descriptors.socket.Get();
                                     options.socketData = SocketData::Raw;
                                 },
                             .kind = ConnectionKind::SocketDoor,
                             .taken = Taken::TheSocket,
                             .data = SocketData::Raw},
                    PlanCase{.name = "TheDropFilesSocketHandle",
                             .input = Input::Pipe,
                             .setUp =
                                 [](Options& options, CallerDescription& described, const Descriptors& descriptors) {
                                     ADoor(options, described);
                                     // The same result as TheSocketNamed, reached through the drop
                                     // file with no option set.
                                     described.dropFile->socketHandle = descriptors.socket.Get();
                                 },
                             .kind = ConnectionKind::SocketDoor,
                             .taken = Taken::TheSocket},
                    // A BBS that starts its doors on a pseudo-terminal may name a socket
                    // the door never inherited: the caller is on standard input.
                    PlanCase{.name = "ADropFilesHandleNeverInherited",
                             .input = Input::Pipe,
                             .setUp =
                                 [](Options& options, CallerDescription& described, const Descriptors&) {
                                     ADoor(options, described);
                                     // A number taken to be closed in the test process. The handle
                                     // is passed over without a problem and the result equals
                                     // AStdioDoorOnAPipe.
                                     described.dropFile->socketHandle = 999;
                                 },
                             .kind = ConnectionKind::StdioDoor,
                             .ffByte = FFByte::AsSpace},
                    PlanCase{.name = "ASocketOnStandardInput",
                             .input = Input::Socket,
                             .setUp = [](Options& options, CallerDescription& described,
                                         const Descriptors&) { ADoor(options, described); },
                             .kind = ConnectionKind::SocketDoor,
                             .taken = Taken::StandardInput},
                    // A comm type 0 whose line 2 is a connected socket while standard
                    // input carries no caller: the socket is the caller's, and the
                    // sysop is told.
                    PlanCase{.name = "ALocalHandleThatIsTheCallersSocket",
                             .input = Input::DevNull,
                             .setUp =
                                 [](Options& options, CallerDescription& described, const Descriptors& descriptors) {
                                     ADoor(options, described);
                                     // This goes in localHandle, not socketHandle, and it is the
                                     // one case that expects a notice.
                                     described.dropFile->localHandle = descriptors.socket.Get();
                                 },
                             .kind = ConnectionKind::SocketDoor,
                             .taken = Taken::TheSocket,
                             .notice = true},
                    // A telnet service is the first the caller meets: nothing typed
                    // before its first page was meant for anyone else.
                    PlanCase{.name = "ATelnetService",
                             .input = Input::Socket,
                             .setUp =
                                 [](Options& options, CallerDescription& described, const Descriptors&) {
                                     described.profile.door = true;
                                     // Standard input is a socket as in ASocketOnStandardInput,
                                     // but the kind changes and the plan is expected to name no
                                     // socket.
                                     options.telnet = true;
                                 },
                             .kind = ConnectionKind::TelnetService,
                             .dropTypeAhead = false},
                    PlanCase{.name = "AConnectionToTheBbs",
                             .input = Input::DevNull,
                             .setUp =
                                 [](Options& options, CallerDescription& described, const Descriptors&) {
                                     described.profile.door = true;
                                     // No socketData is given, and the plan is expected to say
                                     // Raw, where the socket doors above get Telnet.
                                     options.connect = ConnectTarget{.host = "bbs.example", .port = 2323};
                                 },
                             .kind = ConnectionKind::Connect,
                             .data = SocketData::Raw},
                    PlanCase{.name = "AConnectionToTheBbsSpeakingTelnet",
                             .input = Input::DevNull,
                             .setUp =
                                 [](Options& options, CallerDescription& described, const Descriptors&) {
                                     described.profile.door = true;
                                     options.connect = ConnectTarget{.host = "bbs.example", .port = 2323};
                                     // An explicit choice replaces the Raw of the case before, so
                                     // data is left at its Telnet default.
                                     options.socketData = SocketData::Telnet;
                                 },
                             .kind = ConnectionKind::Connect},
                    PlanCase{.name = "ADoorWithNoCaller",
                             .input = Input::DevNull,
                             .setUp = [](Options& options, CallerDescription& described,
                                         const Descriptors&) { ADoor(options, described); },
                             .kind = std::nullopt,
                             .problem = "the door has no caller connection: standard input is"},
                    PlanCase{
                        .name = "ASocketNamedThatIsAPipe",
                        .input = Input::Pipe,
                        .setUp =
                            [](Options& options, CallerDescription& described, const Descriptors& descriptors) {
                                described.profile.door = true;
                                // An open descriptor of the wrong sort. Standard input would do
                                // for a StdioDoor, but a socket named in the options is refused
                                // rather than passed over, unlike the drop file's 999.
                                options.socketDescriptor = descriptors.pipeWrite.Get();
                            },
                        .kind = std::nullopt,
                        .problem = ", not a socket"},
                    PlanCase{
                        .name = "ASocketNamedThatListens",
                        .input = Input::Pipe,
                        .setUp =
                            [](Options& options, CallerDescription& described, const Descriptors& descriptors) {
                                described.profile.door = true;
                                // This one is a socket, so it gets past the complaint of the case
                                // before and fails for having no peer.
                                options.socketDescriptor = descriptors.listening.Get();
                            },
                        .kind = std::nullopt,
                        .problem = ", not a caller's connection"}),
    [](const testing::TestParamInfo<PlanCase>& param) { return std::string{param.param.name}; });

} // namespace
