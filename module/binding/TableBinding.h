// The binding through the call table: each operation is looked up in its
// slot when it is called, so any host can fill the table at run time (the
// tests' recording host, the benchmarks' null host, a host loaded beside the
// module). The build chooses it, or another binding, for each build of the
// module (see HostServices.h).
#pragma once

#include "module/binding/HostCallTable.h"

namespace host_binding {

template <typename Proc>
inline Proc Operation(int slot)
{
    return reinterpret_cast<Proc>(HostCallTable[slot]);
}

template <typename... Arguments>
inline void Print(const char* format, Arguments... arguments)
{
    Operation<HostPrintProc>(HostSlotPrint)(format, arguments...);
}

inline void PutChar(int16_t byte)
{
    Operation<HostPutCharProc>(HostSlotPutChar)(byte);
}

template <typename... Arguments>
inline void Format(char* buffer, const char* format, Arguments... arguments)
{
    Operation<HostFormatProc>(HostSlotFormat)(buffer, format, arguments...);
}

inline int16_t PollKey()
{
    return Operation<HostPollKeyProc>(HostSlotPollKey)();
}

inline int16_t Random()
{
    return Operation<HostRandomProc>(HostSlotRandom)();
}

inline int32_t Call117(int32_t value)
{
    return Operation<HostCall117Proc>(HostSlotCall117)(value);
}

inline int32_t Call1(int32_t value)
{
    return Operation<HostCall1Proc>(HostSlotCall1)(value);
}

inline HostFileHandle OpenFile(const char* name, const char* mode)
{
    return Operation<HostOpenFileProc>(HostSlotOpenFile)(name, mode);
}

inline int16_t ReadChar(HostFileHandle file)
{
    return Operation<HostReadCharProc>(HostSlotReadChar)(file);
}

inline int16_t AtEnd(HostFileHandle file)
{
    return Operation<HostAtEndProc>(HostSlotAtEnd)(file);
}

inline void CloseFile(HostFileHandle file)
{
    Operation<HostCloseFileProc>(HostSlotCloseFile)(file);
}

inline void CopyString(char* destination, const char* source)
{
    Operation<HostCopyStringProc>(HostSlotCopyString)(destination, source);
}

inline void AppendChars(char* destination, const char* source, int16_t count)
{
    Operation<HostAppendCharsProc>(HostSlotAppendChars)(destination, source, count);
}

inline uint16_t StringLength(const char* text)
{
    return Operation<HostStringLengthProc>(HostSlotStringLength)(text);
}

inline int16_t ToInt(const char* text)
{
    return Operation<HostToIntProc>(HostSlotToInt)(text);
}

inline void ReadConfig(const char* configName, const char* key, char* buffer, int16_t limit)
{
    Operation<HostReadConfigProc>(HostSlotReadConfig)(configName, key, buffer, limit);
}

inline void MenuFunction(int16_t number, const char* text)
{
    Operation<HostMenuFunctionProc>(HostSlotMenuFunction)(number, text);
}

} // namespace host_binding
