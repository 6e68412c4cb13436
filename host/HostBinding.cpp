// Storage for the two blocks the host fills before it calls the module.
#include "host/HostServices.h"
#include "host/HostVariables.h"

HostProcedure HostCallTable[HostCallTableSize];
uint8_t HostVariableBlock[HostVariableBlockSize];
