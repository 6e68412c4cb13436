#include "runner/door/DropFileFormats.h"

#include <array>

namespace colourpager {

namespace {

template <const std::string_view& Name>
bool Named(std::string_view lowerCaseName)
{
    return lowerCaseName == Name;
}

constexpr std::string_view Door32SysName = "door32.sys";
constexpr std::string_view DoorSysName = "door.sys";
constexpr std::string_view ChainTxtName = "chain.txt";
constexpr std::string_view DoorFileSrName = "doorfile.sr";
constexpr std::string_view SfDoorsDatName = "sfdoors.dat";

// DORINFO.DEF, or DORINFOx.DEF with x the node, 1 to 9.
bool NamedDorInfo(std::string_view lowerCaseName)
{
    constexpr std::string_view Stem = "dorinfo";
    constexpr std::string_view Extension = ".def";
    if (!lowerCaseName.starts_with(Stem) || !lowerCaseName.ends_with(Extension))
        return false;
    const std::string_view node = lowerCaseName.substr(Stem.size(),
                                                       lowerCaseName.size() - Stem.size() - Extension.size());
    return node.empty() || (node.size() == 1 && node[0] >= '1' && node[0] <= '9');
}

// The search order, the formats that tell the most first: DOOR32.SYS
// names the socket; DOOR.SYS and CHAIN.TXT give ANSI, the screen length and
// the time left to the second; DOORFILE.SR the screen length too, the time
// in minutes; SFDOORS.DAT the node; DORINFOx.DEF the least.
constexpr std::array<DropFileFormat, 6> Formats = {{
    {DropFile::Kind::Door32, "DOOR32.SYS", Named<Door32SysName>, ParseDoor32Sys},
    {DropFile::Kind::DoorSys, "DOOR.SYS", Named<DoorSysName>, ParseDoorSys},
    {DropFile::Kind::ChainTxt, "CHAIN.TXT", Named<ChainTxtName>, ParseChainTxt},
    {DropFile::Kind::DoorFileSr, "DOORFILE.SR", Named<DoorFileSrName>, ParseDoorFileSr},
    {DropFile::Kind::SfDoorsDat, "SFDOORS.DAT", Named<SfDoorsDatName>, ParseSfDoorsDat},
    {DropFile::Kind::DorInfoDef, "DORINFOx.DEF", NamedDorInfo, ParseDorInfoDef},
}};

} // namespace

std::span<const DropFileFormat> DropFileFormats()
{
    return Formats;
}

const DropFileFormat* FormatNamed(std::string_view lowerCaseName)
{
    for (const DropFileFormat& format : Formats)
        if (format.namedBy(lowerCaseName))
            return &format;
    return nullptr;
}

const DropFileFormat& FormatOf(DropFile::Kind kind)
{
    for (const DropFileFormat& format : Formats)
        if (format.kind == kind)
            return format;
    return Formats.front();
}

std::optional<std::string> DorInfoNode(std::string_view lowerCaseName)
{
    constexpr size_t NodeAt = std::string_view{"dorinfo"}.size();
    if (lowerCaseName.size() != NodeAt + 1 + std::string_view{".def"}.size())
        return std::nullopt;
    return std::string(1, lowerCaseName[NodeAt]);
}

} // namespace colourpager
