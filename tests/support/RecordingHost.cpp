/*
 * Stands in for the host behind the module's calls, so a test can script the answers and read back
 * what the module did. One shared HostState holds both sides: the keys, numbers, files and
 * configuration that a test sets, and the output, log and counters that a run leaves. Install
 * comes first, since it starts a new state and binds the host; the test then fills in that state,
 * calls RunModule, and looks at the results.
 */
#include "tests/support/RecordingHost.h"

#include <cstdarg>
#include <cstring>
#include <memory>

#include "module/binding/HostCallTable.h"
#include "module/binding/HostVariables.h"
#include "module/binding/ModuleBinding.h"
#include "runner/operations/CallTable.h"

namespace recording {

namespace {

// Install replaces the whole object, so a reference from Host() or an earlier Install() must not
// be used after the next one.
std::unique_ptr<HostState> state = std::make_unique<HostState>();
uint8_t userRecord[UserRecordSize];

// An open file with its own copy of the contents; position is the next byte to read.
struct MemoryFile {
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
    // The poll count stored with each line shows between which key polls the call came.
    state->calls.push_back({line, state->polls});
}

// Gives the values in order, then repeats the last: {3, 5} yields 3, 5, 5 and so on. An empty list
// yields zero.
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

// Every operation logs its call (but the key polls, which are only counted)
// and answers from the state the test set up.
class RecordingModuleHost final : public colourpager::ModuleHost {
public:
    void Print(const char* format, std::string_view text) override
    {
        state->output += text;
        state->printFormats.push_back(format);
        Log("HostPrint(" + Quoted(text) + ")");
    }

    void PutChar(uint8_t byte) override
    {
        state->output += static_cast<char>(byte);
        Log("HostPutChar(" + std::to_string(byte) + ")");
    }

    void Formatted(const char* text) override { Log("HostFormat(" + Quoted(text) + ")"); }

    int16_t PollKey() override
    {
        // Runs before the keys are looked at, so a key it adds can be delivered by this same poll.
        // The first call gets 0.
        if (state->beforePoll)
            state->beforePoll(state->polls);
        ++state->polls;
        ++state->pollsSinceKey;
        if (state->nextKey < state->keys.size()) {
            const ScriptedKey& scripted = state->keys[state->nextKey];
            // A key's poll counts from the key before it: polls of 3 and then 2 deliver on the
            // third and fifth polls.
            if (state->pollsSinceKey < scripted.poll)
                return 0;
            ++state->nextKey;
            state->pollsSinceKey = 0;
            return scripted.key;
        }
        // With the script used up, a 13 comes after every keyLimit polls without a key, so a loop
        // waiting for one still gets it.
        if (state->pollsSinceKey >= state->keyLimit) {
            state->ranOutOfKeys = true;
            state->pollsSinceKey = 0;
            return 13;
        }
        return 0;
    }

    int16_t Random() override
    {
        ++state->randomCalls;
        Log("HostRandom()");
        return NextOf(state->randomNumbers, state->nextRandom);
    }

    int32_t Call117(int32_t value) override
    {
        ++state->call117Calls;
        Log("HostCall117(" + std::to_string(value) + ")");
        return state->call117Answer.value_or(value);
    }

    int32_t Call1(int32_t value) override
    {
        ++state->call1Calls;
        Log("HostCall1(" + std::to_string(value) + ")");
        return NextOf(state->drawCounts, state->nextDrawCount);
    }

    HostFileHandle OpenFile(const char* name, const char* mode) override
    {
        Log("HostOpenFile(" + Quoted(name) + ", " + Quoted(mode) + ")");
        const auto found = state->files.find(name);
        if (found == state->files.end())
            return nullptr;
        ++state->openFiles;
        // The handle owns this object until CloseFile deletes it; openFiles counts those still
        // open.
        return new MemoryFile{found->first, found->second};
    }

    int16_t ReadChar(HostFileHandle handle) override
    {
        auto* file = static_cast<MemoryFile*>(handle);
        if (file->position >= file->contents.size()) {
            ++state->readsPastEnd;
            return 0;
        }
        const auto character = static_cast<uint8_t>(file->contents[file->position++]);
        // The unsigned byte keeps 0x82 from being sign-extended; high bits of 0x0100 make it
        // 0x0182.
        return static_cast<int16_t>(character | state->readCharHighBits);
    }

    bool AtEnd(HostFileHandle handle) override
    {
        const auto* file = static_cast<MemoryFile*>(handle);
        return file->position >= file->contents.size();
    }

    void CloseFile(HostFileHandle handle) override
    {
        auto* file = static_cast<MemoryFile*>(handle);
        Log("HostCloseFile(" + Quoted(file->name) + ")");
        --state->openFiles;
        delete file;
    }

    void ReadConfig(const char* configName, const char* key, char* buffer, int16_t limit) override
    {
        Log("HostReadConfig(" + Quoted(configName) + ", " + Quoted(key) + ", " + std::to_string(limit) + ")");
        const auto found = state->config.find(key);
        if (found == state->config.end()) {
            if (!state->missingKeyLeavesBuffer)
                buffer[0] = '\0';
            return;
        }
        // The limit leaves out the terminator: with limit 5, "abcdefg" becomes "abcde" and a zero
        // at buffer[5], so the buffer needs limit + 1 bytes.
        const size_t length = std::min(found->second.size(), static_cast<size_t>(limit));
        std::memcpy(buffer, found->second.data(), length);
        buffer[length] = '\0';
    }

    void MenuFunction(int16_t number, const char* text) override
    {
        Log("HostMenuFunction(" + std::to_string(number) + ", " + Quoted(text) + ")");
    }
};

RecordingModuleHost recordingHost;

} // namespace

HostState& Host()
{
    return *state;
}

// Runs again at the start of RunModule, so values set after Install reach the module.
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
    colourpager::InstallModuleHost(recordingHost);
    std::memset(HostVariableBlock, 0, sizeof HostVariableBlock);
    // Must precede ApplyCaller, which writes into this record.
    std::memset(userRecord, 0, sizeof userRecord);
    ResetModule();

    ApplyCaller();
    return *state;
}

void RunModule(const std::vector<std::string>& arguments)
{
    ApplyCaller();
    // Writable copies, complete before any pointer is taken, so the pointers stay good throughout
    // the run.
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
        // Where char is signed, 0x82 would be negative and miss the range test below.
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
