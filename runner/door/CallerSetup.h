// The caller as the command line and the door's drop file describe them:
// where their bytes come from and go, and their profile.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "runner/cli/Options.h"
#include "runner/connection/Connection.h"
#include "runner/session/CallerProfile.h"

namespace colourpager {

struct CallerSetup {
    std::unique_ptr<Connection> connection;
    CallerProfile profile;
    Charset charset = Charset::Cp437;
};

// The caller's connection and profile; or the one-line problem (a drop file
// that cannot be read or makes no sense, a --socket or a drop file's handle
// that is no caller's connection, a door whose standard input has no caller
// behind it, a --connect that finds no BBS to connect to), which ends the run with the usage status before anything is
// sent.
std::variant<CallerSetup, std::string> SetUpCaller(const Options& options);

} // namespace colourpager
