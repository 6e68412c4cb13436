// The null host's operations, and the runs that install them.
#include "bench/NullHost.h"

#include <cstdarg>
#include <cstring>
#include <utility>

#include "module/app/ModuleEntry.h"
#include "module/app/Settings.h"
#include "module/binding/HostServices.h"
#include "module/binding/HostVariables.h"
#include "module/pager/ColourPager.h"
#include "runner/operations/HostStrings.h"
#include "module/term/Terminal.h"

namespace bench {

namespace {

constexpr int16_t Enter = 13;

// The caller: no screen length, so the pager never stops for a More prompt before its
// 16-bit line count comes round; the module's own display selected.
constexpr int16_t CallerScreenLength = 0;
constexpr uint32_t CallerFlags = UserFlagAnsiDisplay;
constexpr uint32_t CallerPace = 1;

// The operations carry no context, so a run's state lives here, set up by each run.
struct MemoryFile {
    const char* next;
    const char* end;
};
MemoryFile servedFile{};
uint64_t bytesSent = 0;
std::string capturedBytes;
uint8_t userRecord[UserRecordSize];

void Take(uint64_t& count, const char* bytes, size_t length)
{
    (void)bytes;
    count += length;
}

void Take(std::string& captured, const char* bytes, size_t length)
{
    captured.append(bytes, length);
}

// The module's texts are fixed ones without a "%" (frames, colours, a line feed) or a
// formatted text inserted whole with "%s"; anything else is formatted in full.
template <typename Sink>
void PrintInto(Sink& sink, const char* format, va_list arguments)
{
    if (format[0] == '%' && format[1] == 's' && format[2] == '\0') {
        const char* text = va_arg(arguments, const char*);
        if (text != nullptr)
            Take(sink, text, std::strlen(text));
    } else if (std::strchr(format, '%') == nullptr) {
        Take(sink, format, std::strlen(format));
    } else {
        const std::string text = colourpager::FormatText(format, arguments);
        Take(sink, text.data(), text.size());
    }
}

extern "C" {

void CountingPrint(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintInto(bytesSent, format, arguments);
    va_end(arguments);
}

void CountingPutChar(int16_t /*byte*/)
{
    ++bytesSent;
}

void CapturingPrint(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintInto(capturedBytes, format, arguments);
    va_end(arguments);
}

void CapturingPutChar(int16_t byte)
{
    capturedBytes += static_cast<char>(byte & 0xff);
}

void NullFormat(char* buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    colourpager::FormatIntoBuffer(buffer, HostFormatLimit, format, arguments);
    va_end(arguments);
}

int16_t NullPollKey()
{
    return Enter;
}

int16_t NullRandom()
{
    return 0;
}

// Passed through as the real host does, so a style is still chosen by the tenth draw.
int32_t NullCall117(int32_t value)
{
    return value;
}

int32_t NullCall1(int32_t value)
{
    return value;
}

HostFileHandle NullOpenFile(const char* name, const char* /*mode*/)
{
    return std::strcmp(name, NullHostFileName) == 0 ? &servedFile : nullptr;
}

int16_t NullReadChar(HostFileHandle handle)
{
    auto* file = static_cast<MemoryFile*>(handle);
    if (file->next == file->end)
        return 0;
    return static_cast<uint8_t>(*file->next++);
}

int16_t NullAtEnd(HostFileHandle handle)
{
    const auto* file = static_cast<const MemoryFile*>(handle);
    return file->next == file->end ? 1 : 0;
}

void NullCloseFile(HostFileHandle /*file*/) {}

// As in colourpager: the end of the display line is kept, since every write
// to it comes through these operations.
colourpager::TrackedText trackedText;

void NullCopyString(char* destination, const char* source)
{
    trackedText.Copy(destination, source);
}

void NullAppendChars(char* destination, const char* source, int16_t count)
{
    trackedText.Append(destination, source, count);
}

uint16_t NullStringLength(const char* text)
{
    return trackedText.Length(text);
}

int16_t NullToInt(const char* text)
{
    return colourpager::TextToInt16(text);
}

// No configuration: every key reads as an empty text, so the colours take their defaults.
void NullReadConfig(const char* /*configName*/, const char* /*key*/, char* buffer, int16_t /*limit*/)
{
    buffer[0] = '\0';
}

void NullMenuFunction(int16_t /*number*/, const char* /*text*/) {}

} // extern "C"

template <typename Proc>
void Fill(int slot, Proc procedure)
{
    HostCallTable[slot] = reinterpret_cast<HostProcedure>(procedure);
}

// Fills the call table and the caller's values, and puts the module's own data back to
// how a newly loaded module starts, so every run sends the same bytes.
void Install(std::string_view text, HostPrintProc print, HostPutCharProc putChar)
{
    for (auto& slot : HostCallTable)
        slot = nullptr;
    Fill(HostSlotPrint, print);
    Fill(HostSlotPutChar, putChar);
    Fill(HostSlotFormat, &NullFormat);
    Fill(HostSlotPollKey, &NullPollKey);
    Fill(HostSlotRandom, &NullRandom);
    Fill(HostSlotCall117, &NullCall117);
    Fill(HostSlotCall1, &NullCall1);
    Fill(HostSlotOpenFile, &NullOpenFile);
    Fill(HostSlotReadChar, &NullReadChar);
    Fill(HostSlotAtEnd, &NullAtEnd);
    Fill(HostSlotCloseFile, &NullCloseFile);
    Fill(HostSlotCopyString, &NullCopyString);
    Fill(HostSlotAppendChars, &NullAppendChars);
    Fill(HostSlotStringLength, &NullStringLength);
    Fill(HostSlotToInt, &NullToInt);
    Fill(HostSlotReadConfig, &NullReadConfig);
    Fill(HostSlotMenuFunction, &NullMenuFunction);

    std::memset(HostVariableBlock, 0, sizeof HostVariableBlock);
    std::memset(userRecord, 0, sizeof userRecord);
    StoreUserRecordAddress(userRecord);
    StoreScreenLength(userRecord, CallerScreenLength);
    StoreUserFlags(userRecord, CallerFlags);
    StorePaceValue(CallerPace);

    SpeedFactor = 0;
    std::memset(ColourClassTable, 0, sizeof ColourClassTable);
    std::memset(ConfigValueBuffer, 0, sizeof ConfigValueBuffer);
    std::memset(LineBuffer, 0, sizeof LineBuffer);
    CurrentColour = 0;
    ResetReadLine();

    servedFile = {text.data(), text.data() + text.size()};
}

void RunModule()
{
    char configName[] = "";
    // The module takes its arguments as writable texts, as its host's were.
    char fileName[sizeof NullHostFileName];
    std::strcpy(fileName, NullHostFileName);
    char* argumentVector[] = {configName, fileName, nullptr};
    ModuleStartUp();
    ModuleMain(1, argumentVector);
    ModuleExit();
}

} // namespace

uint64_t RunPagerOnNullHost(std::string_view text)
{
    Install(text, &CountingPrint, &CountingPutChar);
    bytesSent = 0;
    RunModule();
    return bytesSent;
}

std::string CapturePagerOutput(std::string_view text)
{
    Install(text, &CapturingPrint, &CapturingPutChar);
    capturedBytes.clear();
    RunModule();
    return std::move(capturedBytes);
}

} // namespace bench
