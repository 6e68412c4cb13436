// colourpager's own binding of the module: the session is the only host the
// program ever installs, so the module built into the program calls the
// session's operations directly (through the same adapter the call table is
// filled with, CallTable.h), and the compiler inlines each one into the
// module's code where it pays. The module makes some four calls for every
// byte of its file; through the table each was an indirect call that nothing
// could be seen through.
//
// The build makes it the chosen binding of the program's build of the module
// only; every other host (the tests', the benchmarks') is reached through the
// call table. Session::Run installs the session as for any binding, which
// sets the host these functions serve.
#pragma once

#include <cstdint>

#include "module/binding/HostCallTable.h"
#include "runner/operations/CallTable.h"
#include "runner/operations/HostStrings.h"
#include "runner/session/Session.h"

namespace host_binding {

using ProgramHost = colourpager::call_table::Served<colourpager::Session>;

template <typename... Arguments>
inline void Print(const char* format, Arguments... arguments)
{
    ProgramHost::PrintDirectly(format, arguments...);
}

inline void PutChar(int16_t byte)
{
    ProgramHost::PutChar(byte);
}

template <typename... Arguments>
inline void Format(char* buffer, const char* format, Arguments... arguments)
{
    ProgramHost::Format(buffer, format, arguments...);
}

inline int16_t PollKey()
{
    return ProgramHost::PollKey();
}

inline int16_t Random()
{
    return ProgramHost::Random();
}

inline int32_t Call117(int32_t value)
{
    return ProgramHost::Call117(value);
}

inline int32_t Call1(int32_t value)
{
    return ProgramHost::Call1(value);
}

inline HostFileHandle OpenFile(const char* name, const char* mode)
{
    return ProgramHost::OpenFile(name, mode);
}

inline int16_t ReadChar(HostFileHandle file)
{
    return ProgramHost::ReadChar(file);
}

inline int16_t AtEnd(HostFileHandle file)
{
    return ProgramHost::AtEnd(file);
}

inline void CloseFile(HostFileHandle file)
{
    ProgramHost::CloseFile(file);
}

inline void CopyString(char* destination, const char* source)
{
    colourpager::call_table::CopyString(destination, source);
}

inline void AppendChars(char* destination, const char* source, int16_t count)
{
    colourpager::call_table::AppendChars(destination, source, count);
}

inline uint16_t StringLength(const char* text)
{
    return colourpager::call_table::StringLength(text);
}

inline int16_t ToInt(const char* text)
{
    return colourpager::TextToInt16(text);
}

inline void ReadConfig(const char* configName, const char* key, char* buffer, int16_t limit)
{
    ProgramHost::ReadConfig(configName, key, buffer, limit);
}

inline void MenuFunction(int16_t number, const char* text)
{
    ProgramHost::MenuFunction(number, text);
}

} // namespace host_binding
