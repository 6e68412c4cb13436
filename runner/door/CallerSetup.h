// The caller as the command line and the door's drop file describe them:
// where their bytes come from and go, and their profile.
#pragma once

#include <memory>
#include <optional>

#include "runner/cli/Options.h"
#include "runner/connection/Connection.h"
#include "runner/door/DropFile.h"
#include "runner/session/CallerProfile.h"
#include "runner/text/Result.h"

namespace colourpager {

struct CallerSetup {
    std::unique_ptr<Connection> connection;
    CallerProfile profile;
    Charset charset = Charset::Cp437;
};

// The caller as the command line and the drop file tell of them, before
// anything is connected.
struct CallerDescription {
    CallerProfile profile;
    std::optional<DropFile> dropFile;
};

// The caller's profile, the drop file read; or the problem (a drop file that
// cannot be read or makes no sense), which ends the run with the usage
// status before anything is sent.
Result<CallerDescription> DescribeCaller(const Options& options);

// The caller's connection, with the profile completed (what the terminal is
// to be asked, the charset); or the problem (a --socket or a drop file's
// handle that is no caller's connection, a door whose standard input has no
// caller behind it, a --connect that finds no BBS to connect to), which ends
// the run with the usage status before anything is sent.
Result<CallerSetup> ConnectCaller(const Options& options, CallerDescription described);

} // namespace colourpager
