/*
 * Sorts a descriptor into one kind by asking the kernel about it, and turns a kind into words for
 * a message. KindOf takes the file type from fstat and hands sockets to KindOfSocket, which asks
 * for the socket's type, then whether it listens, then for its peer; the first answer that settles
 * the kind ends the questions. IsSocket and Describe work on the kind alone and touch no
 * descriptor.
 */
#include "runner/connection/DescriptorKind.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace colourpager {

namespace {

DescriptorKind KindOfSocket(int socket)
{
    int type = 0;
    socklen_t length = sizeof type;
    // A failed query also gives OtherSocket, so a socket that cannot be asked is not taken for a
    // caller's connection.
    if (::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) != 0)
        return DescriptorKind::OtherSocket;
    if (type == SOCK_DGRAM)
        return DescriptorKind::DatagramSocket;
    if (type != SOCK_STREAM)
        return DescriptorKind::OtherSocket;

    int listening = 0;
    length = sizeof listening;
    // A listening socket has no peer either, so this must come before getpeername, whose failure
    // would make it an UnconnectedStream.
    if (::getsockopt(socket, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening != 0)
        return DescriptorKind::ListeningSocket;

    sockaddr_storage peer{};
    length = sizeof peer;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0)
        return DescriptorKind::StreamConnection;
    // Kept at once, as the getsockopt below may overwrite errno.
    const int peerError = errno;

    // A caller who reset the connection before we started leaves it
    // unconnected but with the reset pending: that is a hang-up, which the
    // session's first read sees as the caller gone, not the sysop's mistake.
    int pending = 0;
    length = sizeof pending;
    // Reading SO_ERROR clears it: a second KindOf on the same reset socket would find nothing
    // pending and give UnconnectedStream.
    if (peerError == ENOTCONN && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &length) == 0 && pending != 0)
        return DescriptorKind::StreamConnection;
    return DescriptorKind::UnconnectedStream;
}

bool IsDevNull(const struct stat& status)
{
    struct stat null {};
    // The device number is compared, not a path, so another node for the same device counts too.
    // When /dev/null cannot be looked up, the answer is false.
    return ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && null.st_rdev == status.st_rdev;
}

} // namespace

DescriptorKind KindOf(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return DescriptorKind::Closed;
    if (S_ISSOCK(status.st_mode))
        return KindOfSocket(descriptor);
    // A terminal is a character device as well, so it has to be asked for before S_ISCHR.
    if (::isatty(descriptor) == 1)
        return DescriptorKind::Terminal;
    if (S_ISFIFO(status.st_mode))
        return DescriptorKind::Pipe;
    if (S_ISREG(status.st_mode))
        return DescriptorKind::RegularFile;
    if (S_ISCHR(status.st_mode))
        return IsDevNull(status) ? DescriptorKind::DevNull : DescriptorKind::CharacterDevice;
    if (S_ISDIR(status.st_mode))
        return DescriptorKind::Directory;
    return DescriptorKind::Other;
}

bool IsSocket(DescriptorKind kind)
{
    // A new socket kind must be listed here, or the default tells callers it is no socket.
    switch (kind) {
    case DescriptorKind::StreamConnection:
    case DescriptorKind::ListeningSocket:
    case DescriptorKind::UnconnectedStream:
    case DescriptorKind::DatagramSocket:
    case DescriptorKind::OtherSocket:
        return true;
    default:
        return false;
    }
}

std::string_view Describe(DescriptorKind kind)
{
    // Without a default, a compiler can warn of a kind that has no words yet.
    switch (kind) {
    case DescriptorKind::Closed:
        return "not open";
    case DescriptorKind::StreamConnection:
        return "a connected stream socket";
    case DescriptorKind::ListeningSocket:
        return "a listening socket";
    case DescriptorKind::UnconnectedStream:
        return "a stream socket with no connection";
    case DescriptorKind::DatagramSocket:
        return "a datagram socket";
    case DescriptorKind::OtherSocket:
        return "a socket that carries no byte stream";
    case DescriptorKind::Terminal:
        return "a terminal";
    case DescriptorKind::Pipe:
        return "a pipe";
    case DescriptorKind::RegularFile:
        return "a regular file";
    case DescriptorKind::DevNull:
        return "/dev/null";
    case DescriptorKind::CharacterDevice:
        return "a character device that is not a terminal";
    case DescriptorKind::Directory:
        return "a directory";
    case DescriptorKind::Other:
        break;
    }
    return "neither a socket, a terminal, a pipe nor a file";
}

} // namespace colourpager
