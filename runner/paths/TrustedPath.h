// The folder of a file the program opens with the rights it runs with, often
// root's, and so must not let anyone but the sysop steer there: the log, the
// drop file.
//
// The path is walked one folder at a time from the root (a relative one from
// the root through the working directory), each folder opened without
// following a symbolic link, and every folder on the way is checked: one
// that anyone but its owner can add names to, or whose owner is neither root
// nor the run's user, is refused, unless it is sticky (as /tmp is), where
// only a name that belongs to root or the run's user is taken. A symbolic
// link on the way is followed only where its folder passed and the link
// belongs to root or the run's user (as /var/run -> /run does), its target
// walked by the same rule, and at most LinksFollowedAtMost of them. The last
// name is left to the caller, who opens it without following a link.
#pragma once

#include <string>
#include <sys/stat.h>

#include "runner/paths/OwnedDescriptor.h"
#include "runner/text/Result.h"

namespace colourpager {

inline constexpr int LinksFollowedAtMost = 40;

struct TrustedFolder {
    OwnedDescriptor folder; // the folder that holds the name (O_PATH), for openat
    std::string name;       // the path's last name, in it
    // Others can add names to the folder, which is sticky: only a name of the
    // run's own user may be taken from it.
    bool shared = false;
};

// The folder of the path's last name, walked and checked as above. The
// problem says what was refused and why, without the path in front:
// `its directory "/srv/bbs/logs" can be written by others (mode 0777, owner
// 0): refused`, `the directory "/srv/bbs" above it can be ...`.
Result<TrustedFolder> WalkToTrustedFolder(const std::string& path);

// Whether the file found at the name may be used, whatever it is; the
// problem when it has other names, or is another user's in a shared folder.
Result<void> CheckTrustedName(const TrustedFolder& place, const struct stat& file);

} // namespace colourpager
