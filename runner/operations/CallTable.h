// The call table's adapter: the module calls its host through C function
// pointers that carry no context, so the table is filled with functions that
// each pass the call on to the one host installed.
//
// The module makes about four calls for every byte of its file, so the
// functions are made for the host's own type: each calls that type's
// operation directly (a final class's, inlined where it is defined in its
// header), with no virtual dispatch and no lookup on the way.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "module/binding/HostCallTable.h"
#include "runner/operations/HostStrings.h"
#include "runner/operations/ModuleHost.h"

namespace colourpager {

namespace call_table {

// The module's texts as the string operations have written them (see
// TrackedText), the same whichever host is served.
inline TrackedText moduleTexts;

// The string and number operations, served the same way to every host.
inline void CopyString(char* destination, const char* source)
{
    moduleTexts.Copy(destination, source);
}
inline void AppendChars(char* destination, const char* source, int16_t count)
{
    moduleTexts.Append(destination, source, count);
}
inline uint16_t StringLength(const char* text)
{
    return moduleTexts.Length(text);
}

// Empties the table and fills the slots every host serves the same way: the
// string and number operations, on texts tracked afresh.
void FillCommonSlots();

void Fill(int slot, HostProcedure procedure);

// The served host, for the functions made for its type.
template <typename Host>
inline Host* servedHost = nullptr;

// What a HostPrint call sends: its format as it stands when the format holds
// no "%", else the formatted text, built into storage.
std::string_view PrintedText(const char* format, va_list arguments, std::string& storage);

// A text argument, as the module passes one: a pointer to characters.
template <typename Argument>
inline constexpr bool IsText = std::is_pointer_v<Argument>&& std::is_convertible_v<Argument, const char*>;

template <typename Host>
struct Served {
    static void Print(const char* format, ...)
    {
        // The module's formats are mostly fixed texts (frames, colour texts,
        // a line feed): one search finds their end, and that no "%" is in them.
        const char* stop = strchrnul(format, '%');
        if (*stop == '\0') {
            servedHost<Host>->Print(format, std::string_view(format, static_cast<size_t>(stop - format)));
            return;
        }
        va_list arguments;
        va_start(arguments, format);
        std::string storage;
        const std::string_view text = PrintedText(format, arguments, storage);
        va_end(arguments);
        servedHost<Host>->Print(format, text);
    }

    // Print for a binding that calls it directly, with the module's own
    // arguments: the compiler sees it through, and it sends what Print
    // sends. A text with no "%" (almost every one the module prints) is
    // found to be one on the way to its end; a text inserted whole goes out
    // as it is; anything else is formatted by Print.
    template <typename... Arguments>
    static void PrintDirectly(const char* format, Arguments... arguments)
    {
        if constexpr (sizeof...(Arguments) == 0) {
            const char* stop = format;
            while (*stop != '\0' && *stop != '%')
                ++stop;
            if (*stop == '\0') [[likely]] {
                servedHost<Host>->Print(format, std::string_view(format, static_cast<size_t>(stop - format)));
                return;
            }
        } else if constexpr (sizeof...(Arguments) == 1 && (IsText<Arguments> && ...)) {
            if (std::strcmp(format, "%s") == 0) {
                const char* text = (arguments, ...);
                servedHost<Host>->Print(format, text != nullptr ? std::string_view(text) : std::string_view());
                return;
            }
        }
        Print(format, arguments...);
    }

    static void PutChar(int16_t byte) { servedHost<Host>->PutChar(static_cast<uint8_t>(byte & 0xff)); }

    static void Format(char* buffer, const char* format, ...)
    {
        va_list arguments;
        va_start(arguments, format);
        FormatIntoBuffer(buffer, HostFormatLimit, format, arguments);
        va_end(arguments);
        servedHost<Host>->Formatted(buffer);
    }

    static int16_t PollKey() { return servedHost<Host>->PollKey(); }
    static int16_t Random() { return servedHost<Host>->Random(); }
    static int32_t Call117(int32_t value) { return servedHost<Host>->Call117(value); }
    static int32_t Call1(int32_t value) { return servedHost<Host>->Call1(value); }

    static HostFileHandle OpenFile(const char* name, const char* mode)
    {
        return servedHost<Host>->OpenFile(name, mode);
    }

    static int16_t ReadChar(HostFileHandle file) { return servedHost<Host>->ReadChar(file); }
    static int16_t AtEnd(HostFileHandle file) { return servedHost<Host>->AtEnd(file) ? 1 : 0; }
    static void CloseFile(HostFileHandle file) { servedHost<Host>->CloseFile(file); }

    static void ReadConfig(const char* configName, const char* key, char* buffer, int16_t limit)
    {
        servedHost<Host>->ReadConfig(configName, key, buffer, limit);
    }

    static void MenuFunction(int16_t number, const char* text) { servedHost<Host>->MenuFunction(number, text); }
};

template <typename Procedure>
void Fill(int slot, Procedure procedure)
{
    Fill(slot, reinterpret_cast<HostProcedure>(procedure));
}

} // namespace call_table

// Fills the call table so that every operation serves this host, until
// another is installed. The host outlives every call the module makes.
template <typename Host>
void InstallModuleHost(Host& host)
{
    static_assert(std::is_base_of_v<ModuleHost, Host>, "a host serves the operations of ModuleHost");
    using call_table::Fill;
    using Served = call_table::Served<Host>;
    call_table::servedHost<Host> = &host;
    call_table::FillCommonSlots();
    Fill(HostSlotPrint, &Served::Print);
    Fill(HostSlotPutChar, &Served::PutChar);
    Fill(HostSlotFormat, &Served::Format);
    Fill(HostSlotPollKey, &Served::PollKey);
    Fill(HostSlotRandom, &Served::Random);
    Fill(HostSlotCall117, &Served::Call117);
    Fill(HostSlotCall1, &Served::Call1);
    Fill(HostSlotOpenFile, &Served::OpenFile);
    Fill(HostSlotReadChar, &Served::ReadChar);
    Fill(HostSlotAtEnd, &Served::AtEnd);
    Fill(HostSlotCloseFile, &Served::CloseFile);
    Fill(HostSlotReadConfig, &Served::ReadConfig);
    Fill(HostSlotMenuFunction, &Served::MenuFunction);
}

} // namespace colourpager
