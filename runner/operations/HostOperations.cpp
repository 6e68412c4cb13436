#include "runner/operations/HostOperations.h"

#include <cstdarg>
#include <cstring>

#include "module/binding/HostServices.h"
#include "runner/operations/HostStrings.h"
#include "runner/session/Session.h"

namespace colourpager {

namespace {

// The module calls its host through plain C function pointers that carry no
// context: this is the one way from them to the session they serve.
Session* servedSession = nullptr;

// The only plain display among the host's numbered menu functions.
constexpr int16_t PlainDisplayMenuFunction = 39;

extern "C" {

// The module's texts are mostly fixed (frames, colour texts, a line feed)
// or a formatted text inserted whole ("%s"): both go out without formatting.
void ServePrint(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (std::strchr(format, '%') == nullptr) {
        servedSession->Send(format);
    } else if (std::strcmp(format, "%s") == 0) {
        const char* text = va_arg(arguments, const char*);
        servedSession->Send(text != nullptr ? text : "");
    } else {
        servedSession->Send(FormatText(format, arguments));
    }
    va_end(arguments);
}

void ServePutChar(int16_t byte)
{
    servedSession->SendByte(static_cast<uint8_t>(byte & 0xff));
}

void ServeFormat(char* buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatIntoBuffer(buffer, HostFormatLimit, format, arguments);
    va_end(arguments);
}

int16_t ServePollKey()
{
    return servedSession->PollKey();
}

int16_t ServeRandom()
{
    return servedSession->Random();
}

// The module draws as many times as HostCall1(HostCall117(10)) says before
// taking a prompt style; passing the value through makes that ten draws.
int32_t ServeCall117(int32_t value)
{
    return value;
}

int32_t ServeCall1(int32_t value)
{
    return value;
}

HostFileHandle ServeOpenFile(const char* name, const char* mode)
{
    return servedSession->OpenFile(name, mode);
}

int16_t ServeReadChar(HostFileHandle file)
{
    return servedSession->ReadChar(file);
}

int16_t ServeAtEnd(HostFileHandle file)
{
    return servedSession->AtEnd(file);
}

void ServeCloseFile(HostFileHandle file)
{
    servedSession->CloseFile(file);
}

void ServeCopyString(char* destination, const char* source)
{
    servedSession->Texts().Copy(destination, source);
}

void ServeAppendChars(char* destination, const char* source, int16_t count)
{
    servedSession->Texts().Append(destination, source, count);
}

uint16_t ServeStringLength(const char* text)
{
    return servedSession->Texts().Length(text);
}

int16_t ServeToInt(const char* text)
{
    return TextToInt16(text);
}

// The configuration name the module hands back is element 0 of its argument
// vector: the file the session loaded at start-up, or an empty text.
void ServeReadConfig(const char* /*configName*/, const char* key, char* buffer, int16_t limit)
{
    servedSession->ReadConfig(key, buffer, limit);
}

void ServeMenuFunction(int16_t number, const char* text)
{
    if (number == PlainDisplayMenuFunction)
        servedSession->ShowPlainly(text);
}

} // extern "C"

template <typename Proc>
void Fill(int slot, Proc procedure)
{
    HostCallTable[slot] = reinterpret_cast<HostProcedure>(procedure);
}

} // namespace

void InstallHostOperations(Session& session)
{
    servedSession = &session;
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
