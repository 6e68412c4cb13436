// The module's three entries, called by the host in this order once it has
// filled the call table and the variable block.
#pragma once

#include <cstdint>

extern "C" {
// Nothing of the module's own runs at start-up; the host gets 0.
int16_t ModuleStartUp();

// Shows the text file: argumentVector[0] is the configuration name,
// [1] the file, [2] the optional speed; count is the number of elements
// after element 0.
void ModuleMain(int16_t count, char** argumentVector);

// Nothing of the module's own runs at exit; the host gets 0.
int16_t ModuleExit();
}
