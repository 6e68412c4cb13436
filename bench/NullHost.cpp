// The null host's operations, and the runs that install them.
#include "bench/NullHost.h"

#include <cstring>
#include <utility>

#include "module/binding/HostCallTable.h"
#include "module/binding/HostVariables.h"
#include "module/binding/ModuleBinding.h"
#include "runner/operations/CallTable.h"

namespace bench {

namespace {

constexpr int16_t Enter = 13;

// The caller: no screen length, so the pager never stops for a More prompt before its
// 16-bit line count comes round; the module's own display selected.
constexpr int16_t CallerScreenLength = 0;
constexpr uint32_t CallerFlags = UserFlagAnsiDisplay;
constexpr uint32_t CallerPace = 1;

struct MemoryFile {
    const char* next;
    const char* end;
};

void Take(uint64_t& count, std::string_view bytes)
{
    count += bytes.size();
}

void Take(std::string& captured, std::string_view bytes)
{
    captured += bytes;
}

// Sink: a byte count, or the bytes themselves.
template <typename Sink>
class NullHost final : public colourpager::ModuleHost {
public:
    explicit NullHost(std::string_view text) : servedFile_{text.data(), text.data() + text.size()} {}

    Sink& Sent() { return sent_; }

    void Print(const char* /*format*/, std::string_view text) override { Take(sent_, text); }
    void PutChar(uint8_t byte) override { Take(sent_, std::string_view(reinterpret_cast<const char*>(&byte), 1)); }
    int16_t PollKey() override { return Enter; }
    int16_t Random() override { return 0; }

    HostFileHandle OpenFile(const char* name, const char* /*mode*/) override
    {
        return std::strcmp(name, NullHostFileName) == 0 ? &servedFile_ : nullptr;
    }

    int16_t ReadChar(HostFileHandle handle) override
    {
        auto* file = static_cast<MemoryFile*>(handle);
        if (file->next == file->end)
            return 0;
        return static_cast<uint8_t>(*file->next++);
    }

    bool AtEnd(HostFileHandle handle) override
    {
        const auto* file = static_cast<const MemoryFile*>(handle);
        return file->next == file->end;
    }

    void CloseFile(HostFileHandle /*file*/) override {}

    // No configuration: every key reads as an empty text, so the colours take their defaults.
    void ReadConfig(const char* /*configName*/, const char* /*key*/, char* buffer, int16_t /*limit*/) override
    {
        buffer[0] = '\0';
    }

    void MenuFunction(int16_t /*number*/, const char* /*text*/) override {}

private:
    MemoryFile servedFile_;
    Sink sent_{};
};

// Installs the host and the caller's values, puts the module's own data back to how a
// newly loaded module starts, so every run sends the same bytes, and runs the module as
// a host does. The host is installed as its own type, as the session is, so that its calls
// cost what the session's do.
template <typename Host>
void RunModule(Host& host)
{
    static uint8_t userRecord[UserRecordSize];
    colourpager::InstallModuleHost(host);
    std::memset(HostVariableBlock, 0, sizeof HostVariableBlock);
    std::memset(userRecord, 0, sizeof userRecord);
    StoreUserRecordAddress(userRecord);
    StoreScreenLength(userRecord, CallerScreenLength);
    StoreUserFlags(userRecord, CallerFlags);
    StorePaceValue(CallerPace);
    ResetModule();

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
    NullHost<uint64_t> host(text);
    RunModule(host);
    return host.Sent();
}

std::string CapturePagerOutput(std::string_view text)
{
    NullHost<std::string> host(text);
    RunModule(host);
    return std::move(host.Sent());
}

} // namespace bench
