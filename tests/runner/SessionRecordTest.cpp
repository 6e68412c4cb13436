// The sysop's log lines: the session's with every field there, a notice's,
// a value bare only when it is one plain word, whatever the caller's name
// holds kept inside its quotes, and the peer as the caller's socket names it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <ostream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "runner/connection/PeerAddress.h"
#include "runner/log/LogLine.h"
#include "runner/log/SessionRecord.h"

namespace {

using colourpager::Ending;
using colourpager::NoticeLevel;
using colourpager::NoticeLine;
using colourpager::SessionLine;
using colourpager::SessionRecord;
using namespace std::chrono_literals;

// The record the tests start from: each changes only the fields it is about. The ending, the error
// and the detail are left as SessionRecord sets them, and the first test below shows that this
// reads as "read to the end" with no detail.
SessionRecord ARecord()
{
    SessionRecord record;
    // The epoch is written as 1970, or as the last day of 1969 where the offset is west of UTC.
    // Both start with 19, which is why HoldsEveryFieldInOrder looks for no more than "began=19".
    record.began = std::chrono::system_clock::from_time_t(0);
    record.node = "3";
    record.caller = "ada";
    record.peer = "192.0.2.7:40312";
    record.file = "/bbs/news.ans";
    record.charset = "cp437";
    record.rows = 24;
    record.ansi = true;
    // More digits than the log keeps: 12.345 seconds must come out as 12.3.
    record.lasted = 12'345ms;
    record.pages = 2;
    record.bytes = 10'342;
    return record;
}

// The line after its kind and its time.
std::string Fields(const SessionRecord& record)
{
    // The time is cut away because its text depends on the offset in force where the test runs,
    // and the rest can then be compared as one fixed string.
    const std::string line = SessionLine(record);
    const size_t began = line.find(" began=");
    // The search starts one past the space before "began=", so it finds the space after the time,
    // and the + 1 drops that one too. A line without the field is returned whole, so a failing
    // comparison shows all of it.
    return began == std::string::npos ? line : line.substr(line.find(' ', began + 1) + 1);
}

TEST(SessionLine, HoldsEveryFieldInOrder)
{
    // Only the ending has quotes here, since it alone holds spaces; colons, dots and slashes leave
    // a value bare.
    EXPECT_EQ(Fields(ARecord()), "node=3 caller=ada peer=192.0.2.7:40312 file=/bbs/news.ans charset=cp437 rows=24 "
                                 "ansi=yes ended=\"read to the end\" seconds=12.3 pages=2 bytes=10342");
    // Its kind first, so a reader tells it from a notice.
    EXPECT_TRUE(SessionLine(ARecord()).starts_with("event=session began=19")) << SessionLine(ARecord());
}

TEST(SessionLine, MarksWhatIsNotKnown)
{
    SessionRecord record = ARecord();
    record.node.reset();
    record.caller.reset();
    record.peer.reset();
    record.charset.reset();
    record.rows.reset();
    record.ansi.reset();
    // The error text is written only with this ending, as part of the "ended" value and not as a
    // field of its own.
    record.ending = Ending::Error;
    record.error = "\"x\": No such file or directory";
    // A field not known keeps its key and gets a bare dash, so the number and order of the fields
    // stay the same for whoever parses the line.
    EXPECT_EQ(Fields(record), "node=- caller=- peer=- file=/bbs/news.ans charset=- rows=- ansi=- "
                              "ended=\"error: \\\"x\\\": No such file or directory\" seconds=12.3 pages=2 "
                              "bytes=10342");
}

struct EndingCase {
    Ending ending;
    // The value just as it stands after "ended=", its quotes included where it has them.
    std::string written;
};

class SessionLineEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(SessionLineEnding, IsNamedAsTheSysopReadsIt)
{
    // The page, the signal and the error are all set for every ending, so a case also shows that
    // an ending takes up its own value and none of the others.
    SessionRecord record = ARecord();
    record.ending = GetParam().ending;
    record.stoppedAtPage = 4;
    record.signal = 15;
    record.error = "output failed";
    // The space on each side ties the match to the whole value: "idle" followed by anything else
    // would not be found.
    EXPECT_NE(SessionLine(record).find(" ended=" + GetParam().written + " "), std::string::npos) << SessionLine(record);
}

// Idle is the one ending of a single word, and so the one without quotes.
INSTANTIATE_TEST_SUITE_P(Cases, SessionLineEnding,
                         testing::Values(EndingCase{Ending::ReadToEnd, "\"read to the end\""},
                                         EndingCase{Ending::Stopped, "\"n at page 4\""},
                                         EndingCase{Ending::HungUp, "\"hung up\""}, EndingCase{Ending::Idle, "idle"},
                                         EndingCase{Ending::TimeUp, "\"time up\""},
                                         EndingCase{Ending::Signal, "\"signal 15\""},
                                         EndingCase{Ending::Error, "\"error: output failed\""}));

// A caller's name is the BBS's to write: spaces, quotes, line ends and
// escape sequences stay inside one quoted value.
TEST(SessionLine, KeepsAnOddNameInsideItsQuotes)
{
    SessionRecord record = ARecord();
    // A quote gains a backslash, the line end becomes the two characters \n, and the escape byte
    // the four characters \x1b, so nothing in the name can close the value early or reach a
    // sysop's terminal as a control sequence.
    record.caller = "Ada \"Countess\" L.\n\x1b[2J";
    // The detail is written last and only when there is one; the lines of the tests above end at
    // the bytes.
    record.detail = "an ANSI screen: shown as it stands";
    const std::string line = SessionLine(record);
    EXPECT_NE(line.find(" caller=\"Ada \\\"Countess\\\" L.\\n\\x1b[2J\" "), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with(" detail=\"an ANSI screen: shown as it stands\"")) << line;
    // A raw line end would split the record in two for a reader that takes the log line by line.
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

// A line within its limit keeps every value whole; over it, the longest
// values lose what is over, each marked, so a line always fits one write.
struct CutCase {
    const char* name;
    // Makes one or more values of ARecord's record too long, in place; the fields it leaves alone
    // must survive.
    std::function<void(SessionRecord&)> lengthen;
    std::string cutKeys; // the last field's value; empty: nothing cut
    std::string kept;    // a value that must still be on the line as it stands
};

void PrintTo(const CutCase& value, std::ostream* out)
{
    *out << value.name;
}

class SessionLineLimit : public testing::TestWithParam<CutCase> {};

// Checks three things for each case: the line is within the limit, the cut values are named at its
// end, and no field was dropped to make room.
TEST_P(SessionLineLimit, CutsTheLongestValuesToFit)
{
    // ARecord's own line is under 200 characters, so it fits with room to spare, and only the
    // lengthened values can push a line over.
    constexpr size_t Limit = 1000;
    SessionRecord record = ARecord();
    GetParam().lengthen(record);
    const std::string line = SessionLine(record, Limit);
    EXPECT_LE(line.size(), Limit);
    // With nothing cut, the limit must leave no trace: the line equals the one written under the
    // default limit, with no "cut" field.
    if (GetParam().cutKeys.empty())
        EXPECT_EQ(line, SessionLine(record)) << line;
    else
        EXPECT_TRUE(line.ends_with(" cut=" + GetParam().cutKeys)) << line;
    EXPECT_NE(line.find(GetParam().kept), std::string::npos) << line;
    // Every field is still there, in order.
    size_t at = 0;
    // Each search starts where the last key was found, so a key out of its order is missed and
    // fails. The leading space keeps a key from matching inside a longer word.
    for (const char* key : {"event=session ", " began=", " node=", " caller=", " peer=", " file=", " charset=",
                            " rows=", " ansi=", " ended=", " seconds=", " pages=", " bytes="}) {
        const size_t found = line.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in " << line;
        at = found;
    }
}

// The limit counts what is written, not what the record holds: 3000 escape bytes become 12000
// characters. The keys in "cut" are those of the line, so a long error is named "ended".
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionLineLimit,
    testing::Values(CutCase{"WithinTheLimit", [](SessionRecord&) {}, "", " caller=ada "},
                    CutCase{"ALongName", [](SessionRecord& record) { record.caller = std::string(5000, 'A'); },
                            "caller", " caller=" + std::string(100, 'A')},
                    CutCase{"ANameOfEscapedBytes",
                            [](SessionRecord& record) { record.caller = std::string(3000, '\x1b'); }, "caller",
                            " caller=\"\\x1b\\x1b"},
                    CutCase{"ANameAndAPathBothLong",
                            [](SessionRecord& record) {
                                // 2000 characters are over the limit by themselves, so cutting
                                // only the longer path could never be enough. Both must give way,
                                // and both are named, in the order of the line.
                                record.caller = std::string(2000, 'A');
                                record.file = "/bbs/" + std::string(3000, 'f');
                            },
                            "caller,file", " file=/bbs/fff"},
                    CutCase{"ALongError",
                            [](SessionRecord& record) {
                                record.ending = Ending::Error;
                                record.error = "\"" + std::string(4000, 'x') + "\": No such file or directory";
                            },
                            "ended", " ended=\"error: \\\"xxx"}),
    [](const testing::TestParamInfo<CutCase>& param) { return std::string{param.param.name}; });

// A cut between the two bytes of é would leave invalid UTF-8 in the log.
TEST(SessionLineLimit, NeverCutsInTheMiddleOfACharacter)
{
    SessionRecord record = ARecord();
    std::string name;
    while (name.size() < 3000)
        name += "\xc3\xa9"; // é
    record.caller = name;
    // Ten limits in a row shift the room for the name by a byte each time, so the cut falls on the
    // first and on the second byte of a character in turn.
    for (size_t limit = 900; limit < 910; ++limit) {
        const std::string line = SessionLine(record, limit);
        // Takes the text between " caller=", which is 8 characters long, and " peer=".
        const std::string caller = line.substr(line.find(" caller=") + 8,
                                               line.find(" peer=") - line.find(" caller=") - 8);
        // The value must end with a whole é, then the three dots that mark the cut, then the
        // closing quote.
        EXPECT_TRUE(caller.ends_with("\xc3\xa9...\"")) << caller.substr(caller.size() - 10);
    }
}

// A caller whose name is "-" is not a caller not known.
TEST(SessionLine, QuotesAValueThatReadsAsNotKnown)
{
    SessionRecord record = ARecord();
    // Only the quotes tell this name from the bare dash of a caller that was never set.
    record.caller = "-";
    EXPECT_NE(SessionLine(record).find(" caller=\"-\" "), std::string::npos) << SessionLine(record);
}

// The peer as the log names it, read from real sockets (and what is none).
class Descriptors {
public:
    // Owns each descriptor handed to Keep and closes them all when the test ends, so a case can
    // return early or fail without leaking any.
    Descriptors() = default;
    ~Descriptors()
    {
        // A call that failed leaves a -1 in the list; closing that only gives EBADF.
        for (const int descriptor : open_)
            ::close(descriptor);
    }
    // A copy would close the same numbers a second time, when they might already belong to
    // something else.
    Descriptors(const Descriptors&) = delete;
    Descriptors& operator=(const Descriptors&) = delete;

    // Notes the descriptor and hands it back, so the call that opens one can be wrapped in place.
    int Keep(int descriptor) { return open_.push_back(descriptor), descriptor; }

    // A listening TCP socket on the address given (port 0: the system's
    // choice); -1 when this machine has no such address.
    int Listen(int family, const char* address, bool ipv6Only = true)
    {
        // Kept before anything can fail, so the return of -1 below still leaves the socket to be
        // closed.
        const int socket = Keep(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
        // Large enough for either family, and zeroed, so the port stays 0 and the system picks a
        // free one; tests run side by side do not collide.
        sockaddr_storage bound{};
        socklen_t length = 0;
        if (family == AF_INET) {
            auto& ipv4 = reinterpret_cast<sockaddr_in&>(bound);
            ipv4.sin_family = AF_INET;
            ::inet_pton(AF_INET, address, &ipv4.sin_addr);
            length = sizeof ipv4;
        } else {
            // Set either way, since the default differs between systems, and before the bind,
            // after which it can no longer be changed.
            const int only = ipv6Only ? 1 : 0;
            ::setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
            auto& ipv6 = reinterpret_cast<sockaddr_in6&>(bound);
            ipv6.sin6_family = AF_INET6;
            ::inet_pton(AF_INET6, address, &ipv6.sin6_addr);
            length = sizeof ipv6;
        }
        // An address the machine lacks fails in the bind. The listen is needed too: without it
        // Connect's connection would be refused.
        if (::bind(socket, reinterpret_cast<sockaddr*>(&bound), length) != 0 || ::listen(socket, 4) != 0)
            return -1;
        return socket;
    }

    // A connection from the address given to the listener; the two ends.
    std::pair<int, int> Connect(int listener, int family, const char* address)
    {
        // The port was the system's choice, so the listener itself is asked for it.
        sockaddr_storage target{};
        socklen_t length = sizeof target;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&target), &length);
        if (family == AF_INET && target.ss_family == AF_INET6) {
            // To a dual-stack listener over IPv4.
            const auto port = reinterpret_cast<sockaddr_in6&>(target).sin6_port;
            // The IPv6 address is replaced by an IPv4 one in the same storage, which is why the
            // port was copied out first. It is in network byte order in both forms and needs no
            // conversion.
            target = {};
            auto& ipv4 = reinterpret_cast<sockaddr_in&>(target);
            ipv4.sin_family = AF_INET;
            ipv4.sin_port = port;
            length = sizeof ipv4;
        }
        // The listener may be bound to the wildcard address, so over IPv4 the address to reach is
        // filled in here; over IPv6 the listener's own is used.
        if (family == AF_INET)
            ::inet_pton(AF_INET, address, &reinterpret_cast<sockaddr_in&>(target).sin_addr);
        const int connecting = Keep(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
        // This returns before anyone accepts, because the system completes the connection and
        // queues it on the listener. One thread can therefore play both ends.
        EXPECT_EQ(::connect(connecting, reinterpret_cast<sockaddr*>(&target), length), 0);
        // The connecting end comes first, the accepted end second; the cases depend on that order.
        return {connecting, Keep(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC))};
    }

private:
    std::vector<int> open_;
};

// The port a socket is bound to, as a text.
std::string PortOf(int socket)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    // The local port, turned from network to host byte order. What one end has as its local port
    // is what the other end sees as its peer's, and the cases build their expected texts from
    // that.
    return std::to_string(ntohs(address.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(address).sin_port
                                                             : reinterpret_cast<sockaddr_in6&>(address).sin6_port));
}

// The sockets are made when the test runs, not when the cases are listed, since their ports are
// known only then.
struct PeerCase {
    const char* name;
    // The descriptor to read, and its peer as the log writes it; no
    // descriptor (-1 and an empty text) where this machine cannot make one.
    std::function<std::pair<int, std::string>(Descriptors&)> make;
};

void PrintTo(const PeerCase& value, std::ostream* out)
{
    *out << value.name;
}

class SessionLinePeer : public testing::TestWithParam<PeerCase> {};

TEST_P(SessionLinePeer, NamesTheFarEndOfTheCallersSocket)
{
    // Declared here and not inside the case, so both ends are still open when the peer is read.
    Descriptors descriptors;
    const auto [descriptor, written] = GetParam().make(descriptors);
    if (written.empty())
        GTEST_SKIP() << "this machine has no such address";
    SessionRecord record = ARecord();
    // Where there is no peer the cases expect a bare dash, the mark of a field not set.
    record.peer = colourpager::SocketPeerAddress(descriptor);
    EXPECT_NE(SessionLine(record).find(" caller=ada peer=" + written + " file="), std::string::npos)
        << SessionLine(record);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionLinePeer,
    testing::Values(
        // A caller on a telnet service or a socket door: the accepted end.
        PeerCase{"TheCallerOverIpv4",
                 [](Descriptors& descriptors) {
                     // The caller's port is picked by the system at the connect, so it is read
                     // back from the caller's end.
                     const auto [caller, accepted] = descriptors.Connect(descriptors.Listen(AF_INET, "127.0.0.1"),
                                                                         AF_INET, "127.0.0.1");
                     return std::pair{accepted, "127.0.0.1:" + PortOf(caller)};
                 }},
        PeerCase{"TheCallerOverIpv6",
                 [](Descriptors& descriptors) {
                     const int listener = descriptors.Listen(AF_INET6, "::1");
                     if (listener < 0)
                         return std::pair{-1, std::string{}};
                     const auto [caller, accepted] = descriptors.Connect(listener, AF_INET6, "::1");
                     // The brackets keep the colons of the address apart from the one before the
                     // port.
                     return std::pair{accepted, "[::1]:" + PortOf(caller)};
                 }},
        // A listener for both kinds sees an IPv4 caller as ::ffff:127.0.0.1.
        PeerCase{"AnIpv4CallerOnADualStackListener",
                 [](Descriptors& descriptors) {
                     const int listener = descriptors.Listen(AF_INET6, "::", false);
                     if (listener < 0)
                         return std::pair{-1, std::string{}};
                     const auto [caller, accepted] = descriptors.Connect(listener, AF_INET, "127.0.0.1");
                     // The log must give the plain IPv4 form, the same as for a listener of IPv4
                     // alone.
                     return std::pair{accepted, "127.0.0.1:" + PortOf(caller)};
                 }},
        // A door's own connection: the BBS's port it connected to.
        PeerCase{"TheBbsADoorConnectedTo",
                 [](Descriptors& descriptors) {
                     const int listener = descriptors.Listen(AF_INET, "127.0.0.1");
                     const auto ends = descriptors.Connect(listener, AF_INET, "127.0.0.1");
                     // The connecting end is read this time, so the port expected is the
                     // listener's and not the one the system picked.
                     return std::pair{ends.first, "127.0.0.1:" + PortOf(listener)};
                 }},
        PeerCase{"AUnixSocketWithAPath",
                 [](Descriptors& descriptors) {
                     // An array and not a pointer to a literal, since mkdtemp writes the name it
                     // chose over the X's.
                     char directory[] = "/tmp/peer-XXXXXX";
                     EXPECT_NE(::mkdtemp(directory), nullptr);
                     sockaddr_un address{};
                     address.sun_family = AF_UNIX;
                     const std::string path = std::string{directory} + "/bbs.sock";
                     // copy adds no terminator; the zeroed address and the one byte held back
                     // supply it.
                     path.copy(address.sun_path, sizeof address.sun_path - 1);
                     const int listener = descriptors.Keep(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
                     EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                     EXPECT_EQ(::listen(listener, 1), 0);
                     const int connecting = descriptors.Keep(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
                     EXPECT_EQ(::connect(connecting, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                     ::unlink(path.c_str());
                     ::rmdir(directory);
                     // The socket file and its folder are already removed, the file first since
                     // rmdir takes only an empty folder. The peer's name is still the path the
                     // listener was bound to.
                     return std::pair{connecting, path};
                 }},
        // What names no peer: an unnamed socket's, a socket never connected,
        // a pipe, a descriptor not open.
        PeerCase{"AUnixSocketPair",
                 [](Descriptors& descriptors) {
                     int pair[2];
                     EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
                     // The other end is kept open as well, so the socket read is still connected
                     // and lacks only a name.
                     descriptors.Keep(pair[1]);
                     return std::pair{descriptors.Keep(pair[0]), std::string{"-"}};
                 }},
        PeerCase{
            "ASocketNeverConnected",
            [](Descriptors& descriptors) {
                return std::pair{descriptors.Keep(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), std::string{"-"}};
            }},
        PeerCase{"APipe",
                 [](Descriptors& descriptors) {
                     int pipe[2];
                     EXPECT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
                     descriptors.Keep(pipe[1]);
                     return std::pair{descriptors.Keep(pipe[0]), std::string{"-"}};
                 }},
        PeerCase{"ADescriptorNotOpen",
                 [](Descriptors&) {
                     // Far above the few descriptors a test here opens, and not handed to Keep,
                     // since there is nothing to close.
                     return std::pair{1000, std::string{"-"}};
                 }}),
    [](const testing::TestParamInfo<PeerCase>& param) { return std::string{param.param.name}; });

// FILE as the log names it: absolute, found again whatever the directory
// the reader of the log is in.
struct FileNameCase {
    const char* name;
    std::string file;
    // Empty when the working directory is not known; the name is then logged as it was given.
    std::string directory;
    std::string logged;
};

void PrintTo(const FileNameCase& value, std::ostream* out)
{
    *out << value.name;
}

class AbsoluteFileName : public testing::TestWithParam<FileNameCase> {};

TEST_P(AbsoluteFileName, IsMadeFromTheWorkingDirectory)
{
    // The directory is an argument, so the result does not hang on where the tests are run.
    EXPECT_EQ(colourpager::AbsoluteFileName(GetParam().file, GetParam().directory), GetParam().logged);
}

// A "./" and a doubled slash are dropped, and a directory that ends in a slash gains no second
// one: "./text//news.txt" in "/bbs/" gives "/bbs/text/news.txt". A lone dash means standard input
// and is no name to complete.
INSTANTIATE_TEST_SUITE_P(
    Cases, AbsoluteFileName,
    testing::Values(FileNameCase{"Relative", "news.txt", "/bbs", "/bbs/news.txt"},
                    FileNameCase{"WithDotsAndDoubleSlashes", "./text//news.txt", "/bbs/", "/bbs/text/news.txt"},
                    FileNameCase{"InTheRoot", "news.txt", "/", "/news.txt"},
                    // ".." stays: the folder before it may be a symbolic link.
                    FileNameCase{"UpAFolder", "../text/news.txt", "/bbs/door", "/bbs/door/../text/news.txt"},
                    FileNameCase{"Absolute", "/srv/text/news.txt", "/bbs", "/srv/text/news.txt"},
                    FileNameCase{"StandardInput", "-", "/bbs", "-"},
                    FileNameCase{"NoWorkingDirectory", "news.txt", "", "news.txt"}),
    [](const testing::TestParamInfo<FileNameCase>& param) { return std::string{param.param.name}; });

// A notice beside the sessions' lines: its kind, its level and its text.
struct NoticeCase {
    const char* name;
    NoticeLevel level;
    std::string text;
    std::string line;
};

void PrintTo(const NoticeCase& value, std::ostream* out)
{
    *out << value.name;
}

class NoticeLineForm : public testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeLineForm, IsKeyEqualsValueLikeTheSessions)
{
    // Compared whole, as a notice carries no time that would change from run to run.
    EXPECT_EQ(NoticeLine(GetParam().level, GetParam().text), GetParam().line);
}

// The quoting is that of the session's values: spaces or quotes bring quotes around the text, and
// a lone dash is quoted so that it does not read as a value not known.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeLineForm,
    testing::Values(
        NoticeCase{"ANote", NoticeLevel::Note, "\"/bbs/colourpager.ini\":2: not a \"Key = Value\" line",
                   "event=notice level=note text=\"\\\"/bbs/colourpager.ini\\\":2: not a \\\"Key = Value\\\" line\""},
        NoticeCase{"AProblem", NoticeLevel::Problem, "session ended: no key from the caller for 1 seconds",
                   "event=notice level=problem text=\"session ended: no key from the caller for 1 seconds\""},
        // Whatever a message quotes stays inside the one line.
        NoticeCase{"OddBytes", NoticeLevel::Problem, "\"x\ny\x1b[2J\"",
                   "event=notice level=problem text=\"\\\"x\\ny\\x1b[2J\\\"\""},
        NoticeCase{"ADash", NoticeLevel::Note, "-", "event=notice level=note text=\"-\""}),
    [](const testing::TestParamInfo<NoticeCase>& param) { return std::string{param.param.name}; });

// A notice over the bound loses the end of its text, marked and named, as a
// session's line loses its values' ends.
struct NoticeCutCase {
    const char* name;
    std::string text;
    std::string begins; // the line
    std::string ends;
};

void PrintTo(const NoticeCutCase& value, std::ostream* out)
{
    *out << value.name;
}

class NoticeLineBound : public testing::TestWithParam<NoticeCutCase> {};

TEST_P(NoticeLineBound, CutsTheTextToFit)
{
    constexpr size_t Bound = 4000;
    // The bound covers the whole line, the keys and the cut mark included. "event=notice
    // level=problem text=" takes 32 characters and "... cut=text" 12, which leaves 3956 of the
    // 4000 for plain text, and two fewer when it is quoted.
    const std::string line = NoticeLine(NoticeLevel::Problem, GetParam().text, Bound);
    EXPECT_LE(line.size(), Bound);
    // Cut no shorter than it must be: an escape takes at most four bytes.
    EXPECT_GE(line.size(), Bound - 4);
    EXPECT_TRUE(line.starts_with(GetParam().begins)) << line.substr(0, 60);
    EXPECT_TRUE(line.ends_with(GetParam().ends)) << line.substr(line.size() - 60);
}

// The 3000 line ends are under the bound as bytes but 6000 characters once escaped, so they must
// be cut, and between two escapes: a lone backslash before the dots would garble the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeLineBound,
    testing::Values(NoticeCutCase{"PlainText", std::string(5000, 'x'), "event=notice level=problem text=xxx",
                                  "xxx... cut=text"},
                    NoticeCutCase{"EscapedBytes", std::string(3000, '\n'), "event=notice level=problem text=\"\\n\\n",
                                  "\\n...\" cut=text"},
                    NoticeCutCase{"NotInTheMiddleOfACharacter",
                                  [] {
                                      std::string text;
                                      // 6000 bytes, well over the bound, of two-byte characters
                                      // only, so a cut at the wrong byte would show.
                                      while (text.size() < 6000)
                                          text += "\xc3\xa9"; // é
                                      return text;
                                  }(),
                                  "event=notice level=problem text=\"\xc3\xa9", "\xc3\xa9...\" cut=text"}),
    [](const testing::TestParamInfo<NoticeCutCase>& param) { return std::string{param.param.name}; });

TEST(NoticeLineBound, LeavesANoticeWithinItWhole)
{
    const std::string text(100, 'x');
    // 29 characters of keys and 100 of text make 129, under the 200 allowed: no dots, no "cut"
    // field, and no quotes around a single plain word.
    EXPECT_EQ(NoticeLine(NoticeLevel::Note, text, 200), "event=notice level=note text=" + text);
}

TEST(IsoTime, HasTheOffsetInItsExtendedForm)
{
    // 365 days after the epoch is the start of 1971 in UTC. The local offset may move the date and
    // hour, so only the form is checked.
    const std::string time = colourpager::IsoTime(std::chrono::system_clock::from_time_t(86'400 * 365));
    // Ten characters of date, the T, eight of time and six of offset, as in
    // 1971-01-01T00:00:00+00:00. An offset without its colon would make 24. The assertion stops
    // the test here, so the indexes below stay within the text.
    ASSERT_EQ(time.size(), 25u) << time;
    EXPECT_EQ(time[10], 'T');
    // The offset starts with its sign at index 19, and two digits of hours put the colon at 22.
    EXPECT_EQ(time[22], ':') << time;
}

} // namespace
