// The drop-file formats colourpager reads: each one's reader, the names it
// is known by (in any case), and the order a folder is searched in.
//
// Every reader takes the fields colourpager uses (the caller's name, the
// node, ANSI or not, the screen length where the format has one, the time
// left) and tolerates the rest unchecked; no reader looks at a line that
// holds a password. A file with fewer lines than its format has is a
// problem; an empty field is "not given" where a BBS may leave it empty,
// and a time left below 0 is 0.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runner/door/DropFile.h"
#include "runner/door/DropFileFields.h"
#include "runner/text/Result.h"

namespace colourpager {

struct DropFileFormat {
    DropFile::Kind kind;
    std::string_view name;                           // as messages and the README name it: "DORINFOx.DEF"
    bool (*namedBy)(std::string_view lowerCaseName); // whether a file of that name is one
    Result<DropFile> (*parse)(const FieldReader& file);
};

// The formats, in the order a folder given to --dropfile is searched: those
// that tell the most of the caller first, DOOR32.SYS (the one that may name
// the caller's socket) before all.
std::span<const DropFileFormat> DropFileFormats();

// The format a file of the name is (its last component, in lower case); none
// when the name is none of theirs.
const DropFileFormat* FormatNamed(std::string_view lowerCaseName);

const DropFileFormat& FormatOf(DropFile::Kind kind);

// The readers, one file each.
Result<DropFile> ParseDoor32Sys(const FieldReader& file);
Result<DropFile> ParseDoorSys(const FieldReader& file);
Result<DropFile> ParseChainTxt(const FieldReader& file);
Result<DropFile> ParseDoorFileSr(const FieldReader& file);
Result<DropFile> ParseSfDoorsDat(const FieldReader& file);
Result<DropFile> ParseDorInfoDef(const FieldReader& file);

// DORINFOx.DEF's x, the node it was written for: 1 to 9, or none for
// DORINFO.DEF. The name must be one of theirs.
std::optional<std::string> DorInfoNode(std::string_view lowerCaseName);

} // namespace colourpager
