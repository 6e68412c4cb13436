// The host operations colourpager serves, as C functions in the module's
// call table.
#pragma once

namespace colourpager {

class Session;

// Fills the call table with this host's operations, each serving the session.
void InstallHostOperations(Session& session);

} // namespace colourpager
