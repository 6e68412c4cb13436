// Fuzzes the pager with arbitrary file contents and screen lengths, every
// prompt answered at once. What must hold whatever the file holds: every byte
// of it but the line feeds and zero bytes is shown exactly once and in order,
// no display line is longer than 80 characters, the file is closed, and it is
// never read past its end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/RecordingHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    auto& host = recording::Install();
    host.screenLength = static_cast<int16_t>(data[0] % 30);
    host.files["bulletin.txt"] = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    host.keyLimit = 1; // Enter at every prompt: go on at More, end at Press-Enter
    recording::RunModule({"", "bulletin.txt", "1"});

    std::string expected;
    for (char byte : host.files["bulletin.txt"])
        if (byte != '\n' && byte != '\0')
            expected += byte;
    std::string shown;
    size_t lineLength = 0;
    for (const auto& call : host.calls) {
        if (call.line.rfind("HostPutChar(", 0) == 0) {
            shown += static_cast<char>(std::stoi(call.line.substr(12)));
            if (++lineLength > 80)
                std::abort();
        } else if (call.line == "HostPrint(\"\\x0a\")") {
            lineLength = 0;
        }
    }
    if (shown != expected || host.openFiles != 0 || host.readsPastEnd != 0)
        std::abort();
    return 0;
}
