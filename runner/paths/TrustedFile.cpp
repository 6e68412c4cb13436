/*
 * Reads a file through two opens of the same name: the first only gives a descriptor to examine,
 * the second gives the bytes. Both start from the walked folder's descriptor, so renaming a
 * directory above it after the walk does not redirect them. The checks run on the first result,
 * and the second must prove to be the same file before anything is read.
 */
#include "runner/paths/TrustedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "runner/paths/OwnedDescriptor.h"
#include "runner/text/Quoted.h"
#include "runner/text/WholeFile.h"

namespace colourpager {

Result<TrustedText> ReadTrustedFile(const std::string& path, size_t limit)
{
    const Result<TrustedFolder> place = WalkToTrustedFolder(path);
    if (!place)
        return Problem{Quoted(path) + ": " + place.Failure().line};
    return ReadTrustedFileIn(*place, path, limit);
}

Result<TrustedText> ReadTrustedFileIn(const TrustedFolder& place, const std::string& path, size_t limit)
{
    const auto refused = [&path](const std::string& why) { return Problem{Quoted(path) + ": " + why}; };
    // With O_PATH and O_NOFOLLOW together a symbolic link is itself opened, so it reaches the
    // S_ISLNK test below instead of failing here with ELOOP.
    const OwnedDescriptor found(::openat(place.folder.Get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (found.Get() < 0 || ::fstat(found.Get(), &status) != 0)
        return refused(std::strerror(errno));
    if (S_ISLNK(status.st_mode))
        return refused("is a symbolic link: refused");
    if (S_ISDIR(status.st_mode))
        return refused(std::strerror(EISDIR));
    if (S_ISFIFO(status.st_mode))
        return refused("is a FIFO, not a file: refused");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return refused("is a device, not a file: refused");
    if (!S_ISREG(status.st_mode))
        return refused("is not a file: refused");
    if (const auto checked = CheckTrustedName(place, status); !checked)
        return refused(checked.Failure().line);

    // The name may have changed hands since the look: O_NONBLOCK keeps a FIFO put there from
    // stalling this open, and O_NOCTTY keeps a terminal from becoming the controlling one.
    const OwnedDescriptor file(
        ::openat(place.folder.Get(), place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (file.Get() < 0 || ::fstat(file.Get(), &opened) != 0)
        return refused(std::strerror(errno));
    // Device and inode together identify a file. As found is still open, its inode number cannot
    // be reused, so a match means the checks on status hold for this descriptor too.
    if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino)
        return refused("was replaced while it was opened: refused");
    Result<std::string> text = ReadWholeRegularFile(file.Get(), path, limit);
    if (!text)
        return text.Failure();
    return TrustedText{.text = std::move(*text), .ownedByRunUser = status.st_uid == ::geteuid()};
}

} // namespace colourpager
