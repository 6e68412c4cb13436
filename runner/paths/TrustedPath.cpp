#include "runner/paths/TrustedPath.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "runner/text/Quoted.h"

namespace colourpager {

namespace {

// A folder reached on the walk, with what its check found.
struct WalkedFolder {
    OwnedDescriptor descriptor;
    std::string path; // as walked: through the links' targets, for messages
    struct stat status {};
};

bool IsTrustedOwner(uid_t owner)
{
    return owner == 0 || owner == ::geteuid();
}

// Whether anyone but the run's own user (and root) can add a name to the
// folder: its owner, its group, or everyone. A group of the run's own
// shares the sysop's trust already.
bool OthersCanWrite(const struct stat& folder)
{
    if (!IsTrustedOwner(folder.st_uid))
        return true;
    if ((folder.st_mode & S_IWOTH) != 0)
        return true;
    return (folder.st_mode & S_IWGRP) != 0 && folder.st_gid != 0 && folder.st_gid != ::getegid();
}

bool IsShared(const struct stat& folder)
{
    return OthersCanWrite(folder) && (folder.st_mode & S_ISVTX) != 0;
}

std::string ModeText(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string ChildPath(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The folder as the message names it: its own for the last one, one above
// it for the rest.
std::string FolderWords(const std::string& path, bool holdsTheName)
{
    return holdsTheName ? "its directory " + Quoted(path) : "the directory " + Quoted(path) + " above it";
}

// Whether a name may be looked up in the folder; the problem when someone
// but the sysop could have put it there.
Result<void> CheckFolder(const WalkedFolder& folder, bool holdsTheName)
{
    if (OthersCanWrite(folder.status) && (folder.status.st_mode & S_ISVTX) == 0)
        return Problem{FolderWords(folder.path, holdsTheName) + " can be written by others (mode " +
                       ModeText(folder.status.st_mode) + ", owner " + std::to_string(folder.status.st_uid) +
                       "): refused"};
    return {};
}

// The path's names, in the order they are walked.
std::vector<std::string> NamesOf(const std::string& path)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return names;
}

// Puts the names in front of those still to walk (kept last-first).
void PutInFront(std::vector<std::string>& toWalk, const std::string& path)
{
    const std::vector<std::string> names = NamesOf(path);
    toWalk.insert(toWalk.end(), names.rbegin(), names.rend());
}

Result<WalkedFolder> OpenRoot()
{
    WalkedFolder root{OwnedDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/"};
    if (root.descriptor.Get() < 0 || ::fstat(root.descriptor.Get(), &root.status) != 0)
        return Problem{std::strerror(errno)};
    return root;
}

} // namespace

Result<TrustedFolder> WalkToTrustedFolder(const std::string& path)
{
    std::string absolute = path;
    if (!path.starts_with('/')) {
        char workingDirectory[PATH_MAX];
        if (::getcwd(workingDirectory, sizeof workingDirectory) == nullptr)
            return Problem{std::string{"the working directory: "} + std::strerror(errno)};
        absolute = std::string{workingDirectory} + "/" + path;
    }
    std::vector<std::string> toWalk;
    PutInFront(toWalk, absolute);
    if (absolute.ends_with('/') || toWalk.empty() || toWalk.front() == "." || toWalk.front() == "..")
        return Problem{"names a directory, not a file"};
    const std::string name = toWalk.front();
    toWalk.erase(toWalk.begin());

    // The folders from the root to where the walk is, so that ".." goes back
    // to one already checked.
    std::vector<WalkedFolder> walked;
    Result<WalkedFolder> root = OpenRoot();
    if (!root)
        return root.Failure();
    walked.push_back(std::move(*root));
    int linksFollowed = 0;
    while (!toWalk.empty()) {
        const std::string next = std::move(toWalk.back());
        toWalk.pop_back();
        if (next == ".")
            continue;
        if (next == "..") {
            if (walked.size() > 1)
                walked.pop_back();
            continue;
        }
        const WalkedFolder& here = walked.back();
        if (auto checked = CheckFolder(here, false); !checked)
            return checked.Failure();
        const std::string nextPath = ChildPath(here.path, next);
        WalkedFolder found{
            OwnedDescriptor(::openat(here.descriptor.Get(), next.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)), nextPath};
        if (found.descriptor.Get() < 0 || ::fstat(found.descriptor.Get(), &found.status) != 0)
            return Problem{std::strerror(errno)};
        const bool fromShared = IsShared(here.status);
        if (S_ISLNK(found.status.st_mode)) {
            if (!IsTrustedOwner(found.status.st_uid))
                return Problem{"the symbolic link " + Quoted(nextPath) + " above it belongs to another user: refused"};
            if (++linksFollowed > LinksFollowedAtMost)
                return Problem{std::strerror(ELOOP)};
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(found.descriptor.Get(), "", target, sizeof target);
            if (length < 0 || static_cast<size_t>(length) >= sizeof target)
                return Problem{std::strerror(length < 0 ? errno : ENAMETOOLONG)};
            const std::string targetPath(target, static_cast<size_t>(length));
            if (targetPath.starts_with('/'))
                walked.resize(1);
            PutInFront(toWalk, targetPath);
            continue;
        }
        if (!S_ISDIR(found.status.st_mode))
            return Problem{std::strerror(ENOTDIR)};
        if (fromShared && !IsTrustedOwner(found.status.st_uid))
            return Problem{FolderWords(nextPath, toWalk.empty()) +
                           " belongs to another user, in a directory others can write: refused"};
        walked.push_back(std::move(found));
    }

    const WalkedFolder& holder = walked.back();
    if (auto checked = CheckFolder(holder, true); !checked)
        return checked.Failure();
    TrustedFolder place;
    place.shared = IsShared(holder.status);
    place.name = name;
    place.folder = std::move(walked.back().descriptor);
    return place;
}

Result<void> CheckTrustedName(const TrustedFolder& place, const struct stat& file)
{
    if (S_ISREG(file.st_mode) && file.st_nlink != 1)
        return Problem{"has other names (hard links): refused"};
    if (place.shared && file.st_uid != ::geteuid())
        return Problem{"belongs to another user, in a directory others can write: refused"};
    return {};
}

} // namespace colourpager
