#include "tests/support/RecordingHost.h"

#include <cstdarg>
#include <cstring>
#include <memory>

#include "module/app/ModuleEntry.h"
#include "module/app/Settings.h"
#include "module/binding/HostServices.h"
#include "module/binding/HostVariables.h"
#include "module/pager/ColourPager.h"
#include "runner/operations/HostStrings.h"
#include "module/term/Terminal.h"

namespace recording {

namespace {

std::unique_ptr<HostState> state = std::make_unique<HostState>();
uint8_t userRecord[UserRecordSize];

struct OpenFile {
    std::string name;
    std::string contents;
    size_t position = 0;
};

std::string Quoted(std::string_view text)
{
    return "\"" + Escape(text) + "\"";
}

void Log(const std::string& line)
{
    state->calls.push_back({line, state->polls});
}

template <typename T>
T NextOf(const std::vector<T>& values, size_t& next)
{
    if (values.empty())
        return T{};
    const T value = values[next < values.size() ? next : values.size() - 1];
    if (next < values.size())
        ++next;
    return value;
}

extern "C" {

void FakePrint(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = colourpager::FormatText(format, arguments);
    va_end(arguments);
    state->output += text;
    state->printFormats.push_back(format);
    Log("HostPrint(" + Quoted(text) + ")");
}

void FakePutChar(int16_t byte)
{
    state->output += static_cast<char>(byte);
    Log("HostPutChar(" + std::to_string(byte) + ")");
}

void FakeFormat(char* buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    colourpager::FormatIntoBuffer(buffer, HostFormatLimit, format, arguments);
    va_end(arguments);
    Log("HostFormat(" + Quoted(buffer) + ")");
}

int16_t FakePollKey()
{
    if (state->beforePoll)
        state->beforePoll(state->polls);
    ++state->polls;
    ++state->pollsSinceKey;
    if (state->nextKey < state->keys.size()) {
        const ScriptedKey& scripted = state->keys[state->nextKey];
        if (state->pollsSinceKey < scripted.poll)
            return 0;
        ++state->nextKey;
        state->pollsSinceKey = 0;
        return scripted.key;
    }
    if (state->pollsSinceKey >= state->keyLimit) {
        state->ranOutOfKeys = true;
        state->pollsSinceKey = 0;
        return 13;
    }
    return 0;
}

int16_t FakeRandom()
{
    ++state->randomCalls;
    Log("HostRandom()");
    return NextOf(state->randomNumbers, state->nextRandom);
}

int32_t FakeCall117(int32_t value)
{
    ++state->call117Calls;
    Log("HostCall117(" + std::to_string(value) + ")");
    return state->call117Answer.value_or(value);
}

int32_t FakeCall1(int32_t value)
{
    ++state->call1Calls;
    Log("HostCall1(" + std::to_string(value) + ")");
    return NextOf(state->drawCounts, state->nextDrawCount);
}

HostFileHandle FakeOpenFile(const char* name, const char* mode)
{
    Log("HostOpenFile(" + Quoted(name) + ", " + Quoted(mode) + ")");
    const auto found = state->files.find(name);
    if (found == state->files.end())
        return nullptr;
    ++state->openFiles;
    return new OpenFile{found->first, found->second};
}

int16_t FakeReadChar(HostFileHandle handle)
{
    auto* file = static_cast<OpenFile*>(handle);
    if (file->position >= file->contents.size()) {
        ++state->readsPastEnd;
        return 0;
    }
    const auto character = static_cast<uint8_t>(file->contents[file->position++]);
    return static_cast<int16_t>(character | state->readCharHighBits);
}

int16_t FakeAtEnd(HostFileHandle handle)
{
    const auto* file = static_cast<OpenFile*>(handle);
    return file->position >= file->contents.size() ? 1 : 0;
}

void FakeCloseFile(HostFileHandle handle)
{
    auto* file = static_cast<OpenFile*>(handle);
    Log("HostCloseFile(" + Quoted(file->name) + ")");
    --state->openFiles;
    delete file;
}

void FakeCopyString(char* destination, const char* source)
{
    colourpager::CopyText(destination, source);
}

void FakeAppendChars(char* destination, const char* source, int16_t count)
{
    colourpager::AppendText(destination, source, count);
}

uint16_t FakeStringLength(const char* text)
{
    return colourpager::TextLength16(text);
}

int16_t FakeToInt(const char* text)
{
    return colourpager::TextToInt16(text);
}

void FakeReadConfig(const char* configName, const char* key, char* buffer, int16_t limit)
{
    Log("HostReadConfig(" + Quoted(configName) + ", " + Quoted(key) + ", " + std::to_string(limit) + ")");
    const auto found = state->config.find(key);
    if (found == state->config.end()) {
        if (!state->missingKeyLeavesBuffer)
            buffer[0] = '\0';
        return;
    }
    const size_t length = std::min(found->second.size(), static_cast<size_t>(limit));
    std::memcpy(buffer, found->second.data(), length);
    buffer[length] = '\0';
}

void FakeMenuFunction(int16_t number, const char* text)
{
    Log("HostMenuFunction(" + std::to_string(number) + ", " + Quoted(text) + ")");
}

} // extern "C"

template <typename Proc>
void Fill(int slot, Proc procedure)
{
    HostCallTable[slot] = reinterpret_cast<HostProcedure>(procedure);
}

} // namespace

HostState& Host()
{
    return *state;
}

void ApplyCaller()
{
    StoreUserRecordAddress(userRecord);
    StoreScreenLength(userRecord, state->screenLength);
    StoreUserFlags(userRecord, state->userFlags);
    StorePaceValue(state->paceValue);
}

HostState& Install()
{
    state = std::make_unique<HostState>();
    for (auto& slot : HostCallTable)
        slot = nullptr;
    std::memset(HostVariableBlock, 0, sizeof HostVariableBlock);
    std::memset(userRecord, 0, sizeof userRecord);

    Fill(HostSlotPrint, &FakePrint);
    Fill(HostSlotPutChar, &FakePutChar);
    Fill(HostSlotFormat, &FakeFormat);
    Fill(HostSlotPollKey, &FakePollKey);
    Fill(HostSlotRandom, &FakeRandom);
    Fill(HostSlotCall117, &FakeCall117);
    Fill(HostSlotCall1, &FakeCall1);
    Fill(HostSlotOpenFile, &FakeOpenFile);
    Fill(HostSlotReadChar, &FakeReadChar);
    Fill(HostSlotAtEnd, &FakeAtEnd);
    Fill(HostSlotCloseFile, &FakeCloseFile);
    Fill(HostSlotCopyString, &FakeCopyString);
    Fill(HostSlotAppendChars, &FakeAppendChars);
    Fill(HostSlotStringLength, &FakeStringLength);
    Fill(HostSlotToInt, &FakeToInt);
    Fill(HostSlotReadConfig, &FakeReadConfig);
    Fill(HostSlotMenuFunction, &FakeMenuFunction);

    // A newly loaded module's data is all zero.
    SpeedFactor = 0;
    std::memset(ColourClassTable, 0, sizeof ColourClassTable);
    std::memset(ConfigValueBuffer, 0, sizeof ConfigValueBuffer);
    std::memset(LineBuffer, 0, sizeof LineBuffer);
    CurrentColour = 0;
    ResetReadLine();

    ApplyCaller();
    return *state;
}

void RunModule(const std::vector<std::string>& arguments)
{
    ApplyCaller();
    std::vector<std::string> texts = arguments;
    std::vector<char*> vector;
    for (auto& text : texts)
        vector.push_back(text.data());
    vector.push_back(nullptr);
    ModuleStartUp();
    ModuleMain(static_cast<int16_t>(arguments.size() - 1), vector.data());
    ModuleExit();
}

std::vector<std::string> CallLines()
{
    std::vector<std::string> lines;
    for (const auto& call : state->calls)
        lines.push_back(call.line);
    return lines;
}

std::string Escape(std::string_view bytes)
{
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == 0x1b) {
            out += "\\e";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace recording
