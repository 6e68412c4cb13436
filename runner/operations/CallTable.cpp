#include "runner/operations/CallTable.h"

#include <cstdarg>
#include <cstring>

#include "runner/operations/HostStrings.h"

namespace colourpager {

namespace {

// The host the table serves, and the module's texts as the string operations
// have written them (see TrackedText): the only way from the table's plain C
// functions to their context.
ModuleHost* servedHost = nullptr;
TrackedText moduleTexts;

extern "C" {

// The module's texts are mostly fixed (frames, colour texts, a line feed) or
// a formatted text inserted whole ("%s"): both go out without formatting.
void ServePrint(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (std::strchr(format, '%') == nullptr) {
        servedHost->Print(format, format);
    } else if (std::strcmp(format, "%s") == 0) {
        const char* text = va_arg(arguments, const char*);
        servedHost->Print(format, text != nullptr ? text : "");
    } else {
        servedHost->Print(format, FormatText(format, arguments));
    }
    va_end(arguments);
}

void ServePutChar(int16_t byte)
{
    servedHost->PutChar(static_cast<uint8_t>(byte & 0xff));
}

void ServeFormat(char* buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatIntoBuffer(buffer, HostFormatLimit, format, arguments);
    va_end(arguments);
    servedHost->Formatted(buffer);
}

int16_t ServePollKey()
{
    return servedHost->PollKey();
}

int16_t ServeRandom()
{
    return servedHost->Random();
}

int32_t ServeCall117(int32_t value)
{
    return servedHost->Call117(value);
}

int32_t ServeCall1(int32_t value)
{
    return servedHost->Call1(value);
}

HostFileHandle ServeOpenFile(const char* name, const char* mode)
{
    return servedHost->OpenFile(name, mode);
}

int16_t ServeReadChar(HostFileHandle file)
{
    return servedHost->ReadChar(file);
}

int16_t ServeAtEnd(HostFileHandle file)
{
    return servedHost->AtEnd(file) ? 1 : 0;
}

void ServeCloseFile(HostFileHandle file)
{
    servedHost->CloseFile(file);
}

void ServeCopyString(char* destination, const char* source)
{
    moduleTexts.Copy(destination, source);
}

void ServeAppendChars(char* destination, const char* source, int16_t count)
{
    moduleTexts.Append(destination, source, count);
}

uint16_t ServeStringLength(const char* text)
{
    return moduleTexts.Length(text);
}

int16_t ServeToInt(const char* text)
{
    return TextToInt16(text);
}

void ServeReadConfig(const char* configName, const char* key, char* buffer, int16_t limit)
{
    servedHost->ReadConfig(configName, key, buffer, limit);
}

void ServeMenuFunction(int16_t number, const char* text)
{
    servedHost->MenuFunction(number, text);
}

} // extern "C"

template <typename Proc>
void Fill(int slot, Proc procedure)
{
    HostCallTable[slot] = reinterpret_cast<HostProcedure>(procedure);
}

} // namespace

void InstallModuleHost(ModuleHost& host)
{
    servedHost = &host;
    moduleTexts = TrackedText{};
    for (auto& slot : HostCallTable)
        slot = nullptr;
    Fill(HostSlotPrint, &ServePrint);
    Fill(HostSlotPutChar, &ServePutChar);
    Fill(HostSlotFormat, &ServeFormat);
    Fill(HostSlotPollKey, &ServePollKey);
    Fill(HostSlotRandom, &ServeRandom);
    Fill(HostSlotCall117, &ServeCall117);
    Fill(HostSlotCall1, &ServeCall1);
    Fill(HostSlotOpenFile, &ServeOpenFile);
    Fill(HostSlotReadChar, &ServeReadChar);
    Fill(HostSlotAtEnd, &ServeAtEnd);
    Fill(HostSlotCloseFile, &ServeCloseFile);
    Fill(HostSlotCopyString, &ServeCopyString);
    Fill(HostSlotAppendChars, &ServeAppendChars);
    Fill(HostSlotStringLength, &ServeStringLength);
    Fill(HostSlotToInt, &ServeToInt);
    Fill(HostSlotReadConfig, &ServeReadConfig);
    Fill(HostSlotMenuFunction, &ServeMenuFunction);
}

} // namespace colourpager
