// Storage for the two blocks the host fills before it calls the module.
#include "module/binding/HostCallTable.h"
#include "module/binding/HostVariables.h"

HostProcedure HostCallTable[HostCallTableSize];
uint8_t HostVariableBlock[HostVariableBlockSize];
