#include "runner/door/DropFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "runner/door/DropFileFields.h"
#include "runner/door/DropFileFormats.h"
#include "runner/paths/OwnedDescriptor.h"
#include "runner/paths/TrustedFile.h"
#include "runner/paths/TrustedPath.h"
#include "runner/text/Quoted.h"
#include "runner/text/TextLines.h"
#include "runner/text/WholeFile.h"
#include "runner/text/WholeNumber.h"

namespace colourpager {

namespace {

// "COM0:" for a local caller, "COM1:" and up otherwise, in any case.
bool IsDoorSysPort(std::string_view line)
{
    if (line.size() < 5 || LowerCase(line.substr(0, 3)) != "com" || line.back() != ':')
        return false;
    const std::string_view digits = line.substr(3, line.size() - 4);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A comm type: a number an int holds, a sign before it or not.
bool IsCommType(std::string_view line)
{
    constexpr NumberRange Ints{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    return ReadWholeNumber(line, Ints, NumberSyntax::Signed).form == NumberReading::Form::Number;
}

// The path of a name in the folder at folderPath, as the sysop wrote the folder.
std::string PathIn(const std::string& folderPath, const std::string& name)
{
    return folderPath.ends_with('/') ? folderPath + name : folderPath + "/" + name;
}

// A path that can only name a folder: one ending in a slash, ".", or "..".
bool NamesOnlyAFolder(const std::string& path)
{
    const std::string_view last = std::string_view{path}.substr(path.rfind('/') + 1);
    return !path.empty() && (last.empty() || last == "." || last == "..");
}

// The names in the folder that keep says to keep, in order; or why it
// cannot be listed.
Result<std::vector<std::string>> NamesIn(const TrustedFolder& place, const std::function<bool(std::string_view)>& keep)
{
    const int listing = ::openat(place.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (listing < 0)
        return Problem{std::strerror(errno)};
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::fdopendir(listing), ::closedir);
    if (!folder) {
        ::close(listing);
        return Problem{std::strerror(errno)};
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(folder.get())) {
        if (keep(entry->d_name))
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    if (errno != 0)
        return Problem{std::strerror(errno)};
    std::sort(names.begin(), names.end());
    return names;
}

// The names as a problem lists them: "A", "B" and "C".
std::string NameList(const std::vector<std::string>& names)
{
    std::string list;
    for (size_t at = 0; at < names.size(); ++at) {
        if (at > 0)
            list += at + 1 == names.size() ? " and " : ", ";
        list += Quoted(names[at]);
    }
    return list;
}

// The drop file of the name in the walked folder, opened under every rule
// of LoadDropFile and read; path names it in problems.
Result<DropFile> ReadTrustedDropFile(const TrustedFolder& place, const std::string& path)
{
    const Result<TrustedText> read = ReadTrustedFileIn(place, path, DropFileSizeLimit);
    if (!read)
        return read.Failure();
    // A file the run's own user did not write may be any file at all: its
    // bytes stay out of the problem, which still names the field and line.
    const ValuesInProblems values = read->ownedByRunUser ? ValuesInProblems::Quoted : ValuesInProblems::Withheld;
    return ParseDropFile(path, read->text, values);
}

Result<FoundDropFile> ReadFound(const TrustedFolder& place, std::string path, std::optional<std::string> notice)
{
    Result<DropFile> read = ReadTrustedDropFile(place, path);
    if (!read)
        return read.Failure();
    return FoundDropFile{.dropFile = std::move(*read), .path = std::move(path), .notice = std::move(notice)};
}

// The drop file in the folder: the first format's name found there.
Result<FoundDropFile> LoadFromFolder(const std::string& folderPath)
{
    const auto refused = [&folderPath](const std::string& why) { return WholeFileProblem(folderPath, why); };
    // The walk checks the folder as the one that holds the name; the name
    // itself is chosen below.
    Result<TrustedFolder> place = WalkToTrustedFolder(PathIn(folderPath, "DOOR32.SYS"));
    if (!place)
        return refused(place.Failure().line);
    const std::span<const DropFileFormat> formats = DropFileFormats();
    const auto rank = [&formats](std::string_view name) {
        const DropFileFormat* format = FormatNamed(LowerCase(name));
        return format == nullptr ? formats.size() : static_cast<size_t>(format - formats.data());
    };
    const auto names = NamesIn(*place, [&](std::string_view name) { return rank(name) < formats.size(); });
    if (!names)
        return refused(names.Failure().line);
    if (names->empty()) {
        std::string searched;
        for (const DropFileFormat& format : formats)
            searched += (searched.empty() ? "" : ", ") + std::string{format.name};
        return refused("is a directory without a drop file (" + searched + ", in any case)");
    }
    size_t first = formats.size();
    for (const std::string& name : *names)
        first = std::min(first, rank(name));
    std::vector<std::string> taken;
    for (const std::string& name : *names)
        if (rank(name) == first)
            taken.push_back(name);
    if (taken.size() > 1)
        return refused("holds " + NameList(taken) + ", which may be different callers': name the one to read");
    place->name = taken.front();
    std::string path = PathIn(folderPath, taken.front());
    std::string notice = "--dropfile " + Quoted(folderPath) + " is a directory: read " + Quoted(path) + " in it";
    return ReadFound(*place, std::move(path), std::move(notice));
}

// The drop file whose name is missing, found in the same folder under the
// one name that differs from it only in case.
Result<FoundDropFile> LoadInAnotherCase(const std::string& path, TrustedFolder& place)
{
    const Problem missing = WholeFileProblem(path, std::strerror(ENOENT));
    const std::string wanted = LowerCase(place.name);
    const auto names = NamesIn(place, [&wanted](std::string_view name) { return LowerCase(name) == wanted; });
    if (!names || names->empty())
        return missing;
    if (names->size() > 1)
        return WholeFileProblem(path, "is missing, and " + NameList(*names) +
                                          " are its name in other cases: name the one to read");
    place.name = names->front();
    std::string found = path.substr(0, path.rfind('/') + 1) + place.name;
    std::string notice = "--dropfile " + Quoted(path) + " is missing: read " + Quoted(found) +
                         ", its name in another case";
    return ReadFound(place, std::move(found), std::move(notice));
}

} // namespace

std::string_view FormatName(DropFile::Kind kind)
{
    return FormatOf(kind).name;
}

Result<DropFile> ParseDropFile(std::string_view fileName, std::string_view text, ValuesInProblems values)
{
    if (text.empty())
        return WholeFileProblem(fileName, "the file is empty");
    const FieldReader file(fileName, text, values);
    if (const DropFileFormat* format = FormatNamed(file.LowerCaseName()))
        return format->parse(file);

    const std::string_view firstLine = file.Line(1);
    if (IsDoorSysPort(firstLine))
        return ParseDoorSys(file);
    if (IsCommType(firstLine))
        return ParseDoor32Sys(file);
    return file.FileProblem("neither DOOR32.SYS nor DOOR.SYS: line 1" + file.ShownValue(firstLine) +
                            " is neither a comm type nor a \"COMn:\" port");
}

Result<FoundDropFile> LoadDropFile(const std::string& path)
{
    if (NamesOnlyAFolder(path))
        return LoadFromFolder(path);
    Result<TrustedFolder> place = WalkToTrustedFolder(path);
    if (!place)
        return WholeFileProblem(path, place.Failure().line);
    struct stat status {};
    if (::fstatat(place->folder.Get(), place->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return LoadInAnotherCase(path, *place);
    } else if (S_ISDIR(status.st_mode)) {
        return LoadFromFolder(path);
    } else if (struct stat target{}; S_ISLNK(status.st_mode) &&
                                     ::fstatat(place->folder.Get(), place->name.c_str(), &target, 0) == 0 &&
                                     S_ISDIR(target.st_mode)) {
        // A link to the node's folder is walked into as the path's other
        // links are, by the walk's rules; a link to a file stays refused.
        return LoadFromFolder(path);
    }
    return ReadFound(*place, path, std::nullopt);
}

} // namespace colourpager
