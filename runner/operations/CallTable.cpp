/*
 * Serves the string and number operations that need no host, through C-linkage functions put into
 * the call table, and makes the text of a print that holds a "%". FillCommonSlots clears every
 * slot, so a host's own functions must be filled in after it.
 */
#include "runner/operations/CallTable.h"

#include <cstring>

namespace colourpager::call_table {

namespace {

extern "C" {

void ServeCopyString(char* destination, const char* source)
{
    CopyString(destination, source);
}

void ServeAppendChars(char* destination, const char* source, int16_t count)
{
    AppendChars(destination, source, count);
}

uint16_t ServeStringLength(const char* text)
{
    return StringLength(text);
}

int16_t ServeToInt(const char* text)
{
    return TextToInt16(text);
}

} // extern "C"

} // namespace

void Fill(int slot, HostProcedure procedure)
{
    HostCallTable[slot] = procedure;
}

void FillCommonSlots()
{
    // Drops the remembered text and length, so the first append or length asked for counts the
    // text anew.
    moduleTexts = TrackedText{};
    for (auto& slot : HostCallTable)
        slot = nullptr;
    Fill(HostSlotCopyString, &ServeCopyString);
    Fill(HostSlotAppendChars, &ServeAppendChars);
    Fill(HostSlotStringLength, &ServeStringLength);
    Fill(HostSlotToInt, &ServeToInt);
}

// A formatted text inserted whole ("%s") goes out as it is, with no copy.
std::string_view PrintedText(const char* format, va_list arguments, std::string& storage)
{
    if (std::strcmp(format, "%s") == 0) {
        const char* text = va_arg(arguments, const char*);
        return text != nullptr ? text : "";
    }
    // The view returned points into storage, which must outlive it.
    storage = FormatText(format, arguments);
    return storage;
}

} // namespace colourpager::call_table
