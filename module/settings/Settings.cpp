// The module's two settings and the buffer their configuration is read
// into; ModuleMain settles them, the pager and the prompts read them.
#include "module/settings/Settings.h"

int16_t SpeedFactor;
int16_t ColourClassTable[ColourClassCount];
char ConfigValueBuffer[ConfigValueLimit + 1];
