#pragma once

#include <cstdint>

#include "module/binding/HostServices.h"
#include "module/binding/ModuleBinding.h"

// ColourPager's result when the file cannot be opened (nothing is sent then).
inline constexpr int16_t PagerFileNotOpened = 1;
inline constexpr int16_t PagerDone = 0;

// The current display line and its terminating zero byte.
extern char LineBuffer[DisplayLineLimit + 1];

// Shows the file page by page, each character in its class colour, with the
// More prompt between pages and the Press-Enter prompt after the last line.
int16_t ColourPager(const char* fileName);

// Reads the next display line of at most limit characters into the buffer
// (limit + 1 bytes) and returns the buffer. The newline ending a line is not
// stored; a character that finds the line full is kept for the next call.
char* ReadLine(char* buffer, int16_t limit, HostFileHandle file);

// Whether ReadLine holds a character for the next display line.
bool ReadLineHoldsCharacter();

// Forgets any held character: a new file starts clean.
void ResetReadLine();
