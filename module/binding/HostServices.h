// The module's binding to its host: the call table the host fills, the slot
// numbers the module uses, and one typed wrapper per operation.
//
// Every operation the module performs reaches the world through these
// wrappers; the module never touches a device, a file or a clock itself.
// A wrapper only casts its slot to the operation's signature and calls it,
// so a host (the real one or a test's recording host) decides everything.
#pragma once

#include <cstdint>

// A slot holds a generic function pointer; each wrapper casts it back to the
// operation's own signature before calling it.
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

template <typename Proc>
inline Proc HostOperation(int slot)
{
    return reinterpret_cast<Proc>(HostCallTable[slot]);
}

// Text to the caller: a format without "%" goes out as it is; "%s" inserts a
// text; a line feed starts the next line at the left.
template <typename... Arguments>
inline void HostPrint(const char* format, Arguments... arguments)
{
    HostOperation<HostPrintProc>(HostSlotPrint)(format, arguments...);
}

// One byte to the caller, sent raw.
inline void HostPutChar(int16_t byte)
{
    HostOperation<HostPutCharProc>(HostSlotPutChar)(byte);
}

// HostFormat writes at most this many characters and a terminating zero:
// the size of the module's only formatting buffer.
inline constexpr int HostFormatLimit = 80;

// A terminated text built in the buffer; "%d" is signed decimal.
template <typename... Arguments>
inline void HostFormat(char* buffer, const char* format, Arguments... arguments)
{
    HostOperation<HostFormatProc>(HostSlotFormat)(buffer, format, arguments...);
}

// The next key's 8-bit code (Enter is 13), 0 when none is waiting. Never waits.
inline int16_t HostPollKey()
{
    return HostOperation<HostPollKeyProc>(HostSlotPollKey)();
}

// A non-negative 16-bit pseudo-random number.
inline int16_t HostRandom()
{
    return HostOperation<HostRandomProc>(HostSlotRandom)();
}

// HostCall117 and HostCall1 together give the number of random draws the
// module makes before it takes a Press-Enter style: it passes 10 to the first
// and its answer to the second, and draws as many times as that one says.
inline int32_t HostCall117(int32_t value)
{
    return HostOperation<HostCall117Proc>(HostSlotCall117)(value);
}

inline int32_t HostCall1(int32_t value)
{
    return HostOperation<HostCall1Proc>(HostSlotCall1)(value);
}

// A handle for the named file, or null when it cannot be opened.
inline HostFileHandle HostOpenFile(const char* name, const char* mode)
{
    return HostOperation<HostOpenFileProc>(HostSlotOpenFile)(name, mode);
}

// The next character of the file; only its low 8 bits are meaningful.
inline int16_t HostReadChar(HostFileHandle file)
{
    return HostOperation<HostReadCharProc>(HostSlotReadChar)(file);
}

// Non-zero once no unread character is left.
inline int16_t HostAtEnd(HostFileHandle file)
{
    return HostOperation<HostAtEndProc>(HostSlotAtEnd)(file);
}

inline void HostCloseFile(HostFileHandle file)
{
    HostOperation<HostCloseFileProc>(HostSlotCloseFile)(file);
}

inline void HostCopyString(char* destination, const char* source)
{
    HostOperation<HostCopyStringProc>(HostSlotCopyString)(destination, source);
}

// Appends the source up to its zero byte, at most count characters, and
// terminates the destination.
inline void HostAppendChars(char* destination, const char* source, int16_t count)
{
    HostOperation<HostAppendCharsProc>(HostSlotAppendChars)(destination, source, count);
}

inline uint16_t HostStringLength(const char* text)
{
    return HostOperation<HostStringLengthProc>(HostSlotStringLength)(text);
}

// The signed 16-bit value of the text's leading decimal number, else 0.
inline int16_t HostToInt(const char* text)
{
    return HostOperation<HostToIntProc>(HostSlotToInt)(text);
}

// The configuration value of the key, at most limit characters, terminated.
inline void HostReadConfig(const char* configName, const char* key, char* buffer, int16_t limit)
{
    HostOperation<HostReadConfigProc>(HostSlotReadConfig)(configName, key, buffer, limit);
}

// Runs one of the host's numbered menu functions; 39 with a file name shows
// the file with the host's own plain display.
inline void HostMenuFunction(int16_t number, const char* text)
{
    HostOperation<HostMenuFunctionProc>(HostSlotMenuFunction)(number, text);
}
