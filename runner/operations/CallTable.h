// The call table's adapter: the module calls its host through C function
// pointers that carry no context, so the table is filled with functions that
// each pass the call on to the one host installed.
#pragma once

#include "runner/operations/ModuleHost.h"

namespace colourpager {

// Fills the call table so that every operation serves this host, until
// another is installed. The host outlives every call the module makes.
void InstallModuleHost(ModuleHost& host);

} // namespace colourpager
