// The module's binding to its host: one typed wrapper per operation, the
// only way the module reaches the world; it never touches a device, a file
// or a clock itself. A wrapper only hands its call on, arguments as they are,
// so a host (the real one or a test's recording host) decides everything.
//
// Where a call goes is the binding's: the build makes ChosenBinding.h for
// each build of the module, and it brings in either the call table
// (TableBinding.h: each call looked up in its slot, for a host that fills the
// table at run time) or a host's own operations, known while the module is
// compiled, so that each call is a direct one the compiler can inline. Either
// way the module makes the same calls, in the same order, with the same
// arguments.
#pragma once

#include <cstdint>

#include "module/binding/HostCallTable.h"

// The build's choice of binding, from the build folder.
#include "ChosenBinding.h"

// Text to the caller: a format without "%" goes out as it is; "%s" inserts a
// text; a line feed starts the next line at the left.
template <typename... Arguments>
inline void HostPrint(const char* format, Arguments... arguments)
{
    host_binding::Print(format, arguments...);
}

// One byte to the caller, sent raw.
inline void HostPutChar(int16_t byte)
{
    host_binding::PutChar(byte);
}

// A terminated text built in the buffer; "%d" is signed decimal.
template <typename... Arguments>
inline void HostFormat(char* buffer, const char* format, Arguments... arguments)
{
    host_binding::Format(buffer, format, arguments...);
}

// The next key's 8-bit code (Enter is 13), 0 when none is waiting. Never waits.
inline int16_t HostPollKey()
{
    return host_binding::PollKey();
}

// A non-negative 16-bit pseudo-random number.
inline int16_t HostRandom()
{
    return host_binding::Random();
}

// HostCall117 and HostCall1 together give the number of random draws the
// module makes before it takes a Press-Enter style: it passes 10 to the first
// and its answer to the second, and draws as many times as that one says.
inline int32_t HostCall117(int32_t value)
{
    return host_binding::Call117(value);
}

inline int32_t HostCall1(int32_t value)
{
    return host_binding::Call1(value);
}

// A handle for the named file, or null when it cannot be opened.
inline HostFileHandle HostOpenFile(const char* name, const char* mode)
{
    return host_binding::OpenFile(name, mode);
}

// The next character of the file; only its low 8 bits are meaningful.
inline int16_t HostReadChar(HostFileHandle file)
{
    return host_binding::ReadChar(file);
}

// Non-zero once no unread character is left.
inline int16_t HostAtEnd(HostFileHandle file)
{
    return host_binding::AtEnd(file);
}

inline void HostCloseFile(HostFileHandle file)
{
    host_binding::CloseFile(file);
}

inline void HostCopyString(char* destination, const char* source)
{
    host_binding::CopyString(destination, source);
}

// Appends the source up to its zero byte, at most count characters, and
// terminates the destination.
inline void HostAppendChars(char* destination, const char* source, int16_t count)
{
    host_binding::AppendChars(destination, source, count);
}

inline uint16_t HostStringLength(const char* text)
{
    return host_binding::StringLength(text);
}

// The signed 16-bit value of the text's leading decimal number, else 0.
inline int16_t HostToInt(const char* text)
{
    return host_binding::ToInt(text);
}

// The configuration value of the key, at most limit characters, terminated.
inline void HostReadConfig(const char* configName, const char* key, char* buffer, int16_t limit)
{
    host_binding::ReadConfig(configName, key, buffer, limit);
}

// Runs one of the host's numbered menu functions; 39 with a file name shows
// the file with the host's own plain display.
inline void HostMenuFunction(int16_t number, const char* text)
{
    host_binding::MenuFunction(number, text);
}
