// The sysop's trace of one run (--trace FILE), for a door that misbehaves
// under a BBS nobody here runs: each question asked of the caller's
// terminal and the bytes of each answer, each decision and what it came
// from, the waits and what ended them, and the end, a line each, timed from
// the run's start. What a caller types is a count and a kind there, never
// its bytes: a key may be part of a password meant for another door.
//
// Off, there is no Trace: every place that traces holds a null pointer,
// tests it, and formats nothing.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "runner/paths/OwnedDescriptor.h"
#include "runner/text/Result.h"

namespace colourpager {

// Bytes that went to or came from the caller's terminal, written with every
// byte that is not printable ASCII escaped: \x1b, \r, \\.
struct TracedBytes {
    std::string_view bytes;
};

class Trace {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Now = std::function<TimePoint()>;

    // FILE opened for appending, as a root door must open a path it was
    // given: its folders walked and checked (runner/paths), the file never a
    // symbolic link nor anything but a regular file of its own name, and
    // created with mode 0600 when missing (one that is there keeps its
    // owner's mode). The problem names the option and the file in front:
    // `--trace "/tmp/t": is a symbolic link: refused`. The lines are timed
    // from began.
    static Result<std::unique_ptr<Trace>> Open(const std::string& path, TimePoint began);

    // Writes to the descriptor, timing the lines by now (a session's test
    // gives its own clock).
    Trace(OwnedDescriptor file, TimePoint began, Now now = std::chrono::steady_clock::now);
    // What is still only counted goes out before the trace closes.
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // One line, "+SECONDS [PID] TOPIC: PARTS": the parts are texts (written
    // as they are: escape what came from outside), TracedBytes, whole
    // numbers, yes/no for a bool, and lengths of time in seconds.
    template <typename... Parts>
    void Line(std::string_view topic, const Parts&... parts)
    {
        std::string text;
        (Append(text, parts), ...);
        Write(topic, text);
    }

    // One more of something that happens too often for a line each (a
    // prompt's waits, one a frame): the count of each goes out in one line,
    // when a line comes that is not counted, and at the end. So a caller
    // who sits an hour at a prompt costs the trace a line, not thousands.
    void Count(std::string_view topic, std::string_view what);

    // Why the trace could not be written, once a write has failed: it
    // stopped there. Empty while it is written.
    const std::string& WriteProblem() const { return writeProblem_; }

private:
    struct Counted {
        std::string topic;
        std::string what;
        uint64_t count = 0;
        TimePoint first{};
    };

    template <typename Part>
    static void Append(std::string& text, const Part& part)
    {
        if constexpr (std::same_as<Part, bool>) {
            text += part ? "yes" : "no";
        } else if constexpr (std::same_as<Part, TracedBytes>) {
            AppendBytes(text, part.bytes);
        } else if constexpr (std::integral<Part>) {
            static_assert(!std::same_as<Part, char>, "a character is written as a text");
            text += std::to_string(part);
        } else if constexpr (requires { std::chrono::duration_cast<std::chrono::nanoseconds>(part); }) {
            AppendLength(text, std::chrono::duration_cast<std::chrono::nanoseconds>(part));
        } else {
            text += std::string_view{part};
        }
    }
    static void AppendBytes(std::string& text, std::string_view bytes);
    // Seconds to the microsecond, "12.000250"; a length of time as "0.004000
    // s", or "300 s" when whole.
    static void AppendSeconds(std::string& text, std::chrono::nanoseconds length);
    static void AppendLength(std::string& text, std::chrono::nanoseconds length);

    // Writes what was counted, then the line.
    void Write(std::string_view topic, std::string_view text);
    void WriteCounts();
    void WriteLine(TimePoint at, std::string_view topic, std::string_view text);

    OwnedDescriptor file_;
    TimePoint began_;
    Now now_;
    pid_t pid_;
    std::vector<Counted> counted_; // in the order each was first counted since the last line
    std::string writeProblem_;
};

// A line of the trace, when there is one; with none, nothing but the test.
template <typename... Parts>
void TraceLine(Trace* trace, std::string_view topic, const Parts&... parts)
{
    if (trace != nullptr) [[unlikely]]
        trace->Line(topic, parts...);
}

// Why FILE may not be written as a trace, by Open's rules, without making
// or opening anything (for --check); empty when it may.
std::string TraceFileProblemWithoutWriting(const std::string& path);

} // namespace colourpager
