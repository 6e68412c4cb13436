#include "runner/trace/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "runner/paths/TrustedPath.h"
#include "runner/text/Quoted.h"

namespace colourpager {

namespace {

constexpr mode_t TraceFileMode = 0600;

// Why what is at the name may not be a trace, by what it is; empty when it
// may (or when nothing is there yet).
std::string KindProblem(const struct stat& status)
{
    if (S_ISLNK(status.st_mode))
        return "is a symbolic link: refused";
    if (!S_ISREG(status.st_mode))
        return "is not a regular file: refused";
    return {};
}

// Looks at what the name holds without opening it: a device is never
// opened, a FIFO never waited for. Whether it is there at all.
Result<bool> LookAtName(const TrustedFolder& place)
{
    struct stat status {};
    if (::fstatat(place.folder.Get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return false;
        return Problem{std::strerror(errno)};
    }
    if (std::string problem = KindProblem(status); !problem.empty())
        return Problem{std::move(problem)};
    if (const Result<void> trusted = CheckTrustedName(place, status); !trusted)
        return trusted.Failure();
    return true;
}

// The file opened for appending through the folder that was checked, so
// that neither can be swapped in between; checked again once open.
Result<OwnedDescriptor> OpenTraceFile(const std::string& path)
{
    Result<TrustedFolder> place = WalkToTrustedFolder(path);
    if (!place)
        return place.Failure();
    const Result<bool> there = LookAtName(*place);
    if (!there)
        return there.Failure();
    constexpr int Flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    const int folder = place->folder.Get();
    const char* name = place->name.c_str();
    int descriptor = -1;
    if (!*there) {
        descriptor = ::openat(folder, name, Flags | O_CREAT | O_EXCL, TraceFileMode);
        // Made here, it gets its mode whatever the umask says.
        if (descriptor >= 0)
            ::fchmod(descriptor, TraceFileMode);
    }
    if (descriptor < 0 && (*there || errno == EEXIST))
        descriptor = ::openat(folder, name, Flags);
    if (descriptor < 0)
        return Problem{errno == ELOOP ? "is a symbolic link: refused" : std::strerror(errno)};
    OwnedDescriptor file(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return Problem{std::strerror(errno)};
    if (std::string problem = KindProblem(status); !problem.empty())
        return Problem{std::move(problem)};
    if (const Result<void> trusted = CheckTrustedName(*place, status); !trusted)
        return trusted.Failure();
    return file;
}

Problem Refused(const std::string& path, const Problem& problem)
{
    return Problem{"--trace " + Quoted(path) + ": " + problem.line};
}

} // namespace

Result<std::unique_ptr<Trace>> Trace::Open(const std::string& path, TimePoint began)
{
    Result<OwnedDescriptor> file = OpenTraceFile(path);
    if (!file)
        return Refused(path, file.Failure());
    auto trace = std::make_unique<Trace>(std::move(*file), began);
    trace->Line("trace", "colourpager " COLOURPAGER_VERSION);
    return trace;
}

std::string TraceFileProblemWithoutWriting(const std::string& path)
{
    Result<TrustedFolder> place = WalkToTrustedFolder(path);
    if (!place)
        return place.Failure().line;
    const Result<bool> there = LookAtName(*place);
    return there ? std::string{} : there.Failure().line;
}

Trace::Trace(OwnedDescriptor file, TimePoint began, Now now)
    : file_(std::move(file)),
      began_(began),
      now_(std::move(now)),
      pid_(::getpid())
{
}

Trace::~Trace()
{
    WriteCounts();
}

void Trace::AppendBytes(std::string& text, std::string_view bytes)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            text += "\\\\";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (byte < 0x20 || byte >= 0x7F)
            quoting::AppendHex(text, byte);
        else
            text += c;
    }
}

void Trace::AppendSeconds(std::string& text, std::chrono::nanoseconds length)
{
    const bool negative = length < std::chrono::nanoseconds::zero();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(negative ? -length : length).count();
    char number[32];
    std::snprintf(number, sizeof number, "%s%" PRId64 ".%06" PRId64, negative ? "-" : "",
                  static_cast<int64_t>(micros / 1'000'000), static_cast<int64_t>(micros % 1'000'000));
    text += number;
}

void Trace::AppendLength(std::string& text, std::chrono::nanoseconds length)
{
    if (length % std::chrono::seconds{1} == std::chrono::nanoseconds::zero())
        text += std::to_string(std::chrono::duration_cast<std::chrono::seconds>(length).count());
    else
        AppendSeconds(text, length);
    text += " s";
}

void Trace::Count(std::string_view topic, std::string_view what)
{
    const auto counted = std::find_if(counted_.begin(), counted_.end(),
                                      [&](const Counted& entry) { return entry.topic == topic && entry.what == what; });
    if (counted != counted_.end()) {
        ++counted->count;
        return;
    }
    counted_.push_back({std::string{topic}, std::string{what}, 1, now_()});
}

void Trace::Write(std::string_view topic, std::string_view text)
{
    WriteCounts();
    WriteLine(now_(), topic, text);
}

// Each count since the last line in a line of its own, timed when it
// began: "+0.512000 [42] wait: 36000 ended by their time, to +3600.512000".
void Trace::WriteCounts()
{
    if (counted_.empty())
        return;
    const TimePoint now = now_();
    std::string until;
    AppendSeconds(until, now - began_);
    for (const Counted& entry : counted_)
        WriteLine(entry.first, entry.topic, std::to_string(entry.count) + " " + entry.what + ", to +" + until);
    counted_.clear();
}

void Trace::WriteLine(TimePoint at, std::string_view topic, std::string_view text)
{
    if (!writeProblem_.empty())
        return;
    std::string line = "+";
    AppendSeconds(line, at - began_);
    line += " [" + std::to_string(pid_) + "] ";
    line += topic;
    line += ": ";
    line += text;
    line += '\n';
    // One write a line: the lines of several nodes tracing into one file
    // stay whole, each told apart by its process.
    const ssize_t written = ::write(file_.Get(), line.data(), line.size());
    if (written == static_cast<ssize_t>(line.size()))
        return;
    writeProblem_ = written < 0 ? std::strerror(errno) : std::strerror(ENOSPC);
}

} // namespace colourpager
