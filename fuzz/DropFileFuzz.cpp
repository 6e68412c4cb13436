// Fuzzes the drop file reader. The first input byte chooses the file's name
// (DOOR32.SYS, DOOR.SYS, or a name that leaves the format to the content);
// the rest is the file.
//
// What must hold: reading never crashes and gives either a drop file or one
// problem of one line that names the file and holds no control byte (C0 or
// C1, raw or in UTF-8), whatever the file held. A drop file has the format its
// name gives, a page length only from DOOR.SYS and within 1 to 32767, a
// socket handle only from DOOR32.SYS, and no negative time left.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/ControlBytes.h"
#include "runner/door/DropFile.h"

namespace {

using colourpager::DropFile;

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "dropfile_fuzz: %s\n", property);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size - 1 > colourpager::DropFileSizeLimit)
        return 0;
    static constexpr const char* Names[] = {"door32.sys", "/bbs/node1/DOOR.SYS", "drop.txt"};
    const std::string_view name = Names[data[0] % 3];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const auto reading = colourpager::ParseDropFile(name, text);
    if (!reading) {
        const std::string& message = reading.Failure().line;
        if (message.empty() || message.find_first_of("\r\n") != std::string::npos)
            Fail("a problem is not one line");
        if (fuzzing::HoldsControl(message))
            Fail("a problem holds a control byte");
        const std::string_view shortName = name.substr(name.rfind('/') + 1);
        if (message.find(shortName) == std::string::npos)
            Fail("a problem does not name the file");
        return 0;
    }
    const DropFile& dropFile = *reading;
    if ((data[0] % 3 == 0 && dropFile.kind != DropFile::Kind::Door32) ||
        (data[0] % 3 == 1 && dropFile.kind != DropFile::Kind::DoorSys))
        Fail("the format is not the one the name gives");
    if (dropFile.pageLength &&
        (dropFile.kind != DropFile::Kind::DoorSys || *dropFile.pageLength < 1 || *dropFile.pageLength > 32767))
        Fail("a page length that DOOR.SYS did not give, or out of range");
    if (dropFile.socketHandle && dropFile.kind != DropFile::Kind::Door32)
        Fail("a socket handle from DOOR.SYS");
    if (dropFile.timeLeft && dropFile.timeLeft->count() < 0)
        Fail("a negative time left");
    return 0;
}
