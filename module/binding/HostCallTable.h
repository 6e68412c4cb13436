// The call table a host fills at run time, the slot numbers of the
// operations the module uses, and each operation's signature: what a host
// that serves the module through the table needs to know of it.
#pragma once

#include <cstdint>

// A slot holds a generic function pointer; each call casts it back to the
// operation's own signature.
using HostProcedure = void (*)();

inline constexpr int HostCallTableSize = 256;

// Filled by the host before it calls any entry of the module.
extern "C" HostProcedure HostCallTable[HostCallTableSize];

// An open file as the host hands it out; the module only passes it back.
using HostFileHandle = void*;

// Slot numbers of the operations the module uses.
inline constexpr int HostSlotCall1 = 1;
inline constexpr int HostSlotOpenFile = 9;
inline constexpr int HostSlotCloseFile = 16;
inline constexpr int HostSlotReadChar = 18;
inline constexpr int HostSlotPutChar = 23;
inline constexpr int HostSlotPrint = 27;
inline constexpr int HostSlotFormat = 31;
inline constexpr int HostSlotAtEnd = 38;
inline constexpr int HostSlotToInt = 73;
inline constexpr int HostSlotRandom = 76;
inline constexpr int HostSlotCopyString = 89;
inline constexpr int HostSlotAppendChars = 92;
inline constexpr int HostSlotStringLength = 105;
inline constexpr int HostSlotCall117 = 117;
inline constexpr int HostSlotMenuFunction = 131;
inline constexpr int HostSlotPollKey = 179;
inline constexpr int HostSlotReadConfig = 193;

// The operations' signatures, as a host must provide them. HostPrint and
// HostFormat are C variadic functions in the manner of printf.
extern "C" {
using HostPrintProc = void (*)(const char* format, ...);
using HostPutCharProc = void (*)(int16_t byte);
using HostFormatProc = void (*)(char* buffer, const char* format, ...);
using HostPollKeyProc = int16_t (*)();
using HostRandomProc = int16_t (*)();
using HostCall117Proc = int32_t (*)(int32_t value);
using HostCall1Proc = int32_t (*)(int32_t value);
using HostOpenFileProc = HostFileHandle (*)(const char* name, const char* mode);
using HostReadCharProc = int16_t (*)(HostFileHandle file);
using HostAtEndProc = int16_t (*)(HostFileHandle file);
using HostCloseFileProc = void (*)(HostFileHandle file);
using HostCopyStringProc = void (*)(char* destination, const char* source);
using HostAppendCharsProc = void (*)(char* destination, const char* source, int16_t count);
using HostStringLengthProc = uint16_t (*)(const char* text);
using HostToIntProc = int16_t (*)(const char* text);
using HostReadConfigProc = void (*)(const char* configName, const char* key, char* buffer, int16_t limit);
using HostMenuFunctionProc = void (*)(int16_t number, const char* text);
}

// HostFormat writes at most this many characters and a terminating zero:
// the size of the module's only formatting buffer.
inline constexpr int HostFormatLimit = 80;
