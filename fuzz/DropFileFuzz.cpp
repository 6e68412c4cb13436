// Fuzzes the drop file reader. The first input byte chooses the file's name
// (one of each format's, or a name that leaves the format to the content);
// the rest is the file.
//
// What must hold: reading never crashes and gives either a drop file or one
// problem of one line that names the file and holds no control byte (C0 or
// C1, raw or in UTF-8), whatever the file held. A drop file has the format its
// name gives, a page length only from a format that has one and within 1 to
// 32767, a socket handle only from DOOR32.SYS, and no negative time left. No
// reading shows SFDOORS.DAT's password: a line 3 that no other line holds is
// in no problem, no name and no node.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/ControlBytes.h"
#include "runner/door/DropFile.h"
#include "runner/text/TextLines.h"

namespace {

using colourpager::DropFile;

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "dropfile_fuzz: %s\n", property);
    std::abort();
}

struct Name {
    const char* fileName;
    std::optional<DropFile::Kind> kind; // none: the content decides
};

constexpr Name Names[] = {
    {"door32.sys", DropFile::Kind::Door32},
    {"/bbs/node1/DOOR.SYS", DropFile::Kind::DoorSys},
    {"drop.txt", std::nullopt},
    {"CHAIN.TXT", DropFile::Kind::ChainTxt},
    {"/mystic/temp1/DORINFO1.DEF", DropFile::Kind::DorInfoDef},
    {"dorinfo.def", DropFile::Kind::DorInfoDef},
    {"SFDOORS.DAT", DropFile::Kind::SfDoorsDat},
    {"doorfile.sr", DropFile::Kind::DoorFileSr},
};
constexpr size_t NameCount = sizeof Names / sizeof Names[0];

bool HasPageLength(DropFile::Kind kind)
{
    return kind == DropFile::Kind::DoorSys || kind == DropFile::Kind::ChainTxt || kind == DropFile::Kind::DoorFileSr;
}

// SFDOORS.DAT's password where no other line holds it, and no message could
// hold it as its own words or as escapes: long enough, with a '#', no
// quote, no backslash. None otherwise.
std::optional<std::string> LonePassword(std::string_view text)
{
    const std::vector<std::string_view> lines = colourpager::LinesOf(text);
    if (lines.size() < 3)
        return std::nullopt;
    const std::string password{lines[2]};
    if (password.size() < 4 || password.find('#') == std::string::npos ||
        password.find_first_of("\"\\") != std::string::npos)
        return std::nullopt;
    for (size_t at = 0; at < lines.size(); ++at)
        if (at != 2 && lines[at].find(password) != std::string_view::npos)
            return std::nullopt;
    return password;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size - 1 > colourpager::DropFileSizeLimit)
        return 0;
    const Name& name = Names[data[0] % NameCount];
    const std::string_view fileName = name.fileName;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::optional<std::string> password = name.kind == DropFile::Kind::SfDoorsDat ? LonePassword(text)
                                                                                        : std::nullopt;
    const auto shows = [&password](const std::optional<std::string>& value) {
        return password && value && value->find(*password) != std::string::npos;
    };

    const auto reading = colourpager::ParseDropFile(fileName, text);
    if (!reading) {
        const std::string& message = reading.Failure().line;
        if (message.empty() || message.find_first_of("\r\n") != std::string::npos)
            Fail("a problem is not one line");
        if (fuzzing::HoldsControl(message))
            Fail("a problem holds a control byte");
        const std::string_view shortName = fileName.substr(fileName.rfind('/') + 1);
        if (message.find(shortName) == std::string::npos)
            Fail("a problem does not name the file");
        if (shows(message))
            Fail("a problem shows the password");
        return 0;
    }
    const DropFile& dropFile = *reading;
    if (name.kind && dropFile.kind != *name.kind)
        Fail("the format is not the one the name gives");
    if (!name.kind && dropFile.kind != DropFile::Kind::Door32 && dropFile.kind != DropFile::Kind::DoorSys)
        Fail("a format known by content that is not DOOR32.SYS or DOOR.SYS");
    if (dropFile.pageLength &&
        (!HasPageLength(dropFile.kind) || *dropFile.pageLength < 1 || *dropFile.pageLength > 32767))
        Fail("a page length that the format does not give, or out of range");
    if (dropFile.socketHandle && dropFile.kind != DropFile::Kind::Door32)
        Fail("a socket handle from a format other than DOOR32.SYS");
    if (dropFile.timeLeft && dropFile.timeLeft->count() < 0)
        Fail("a negative time left");
    if (shows(dropFile.callerName) || shows(dropFile.node))
        Fail("a name or node shows the password");
    return 0;
}
