// A host that serves the module at as little cost as a correct host can, so that a
// benchmark of the pager measures the module's own work: the file comes from memory, the
// bytes sent are only counted (or kept, to feed the output benchmarks), every key poll
// answers Enter and the caller has no screen length, so no prompt ever waits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

// The name the module is given for its file; the null host opens no other.
inline constexpr char NullHostFileName[] = "corpus.txt";

// Runs the module once as a host does (start-up, main, exit) on text, which the module
// reads exactly as it stands: text-mode reading is the file's host's business, so the
// text is what a TextFile makes of a file. Returns how many bytes the module sent.
uint64_t RunPagerOnNullHost(std::string_view text);

// The same run, returning the bytes the module sent, in order (HostPrint's formatted,
// HostPutChar's raw), before any of the host's output rules.
std::string CapturePagerOutput(std::string_view text);

} // namespace bench
