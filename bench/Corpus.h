// The benchmark corpora: text of one kind and an exact size, the same on every machine.
//
// The kinds:
//   prose  English-like text with digits, brackets and code page 437 accents and box
//          characters, lines mostly 40 to 100 characters, CR LF line ends (a DOS bulletin)
//   code   C-like source with indentation, braces, operators, numbers and comments, LF ends
//   worst  every character of another colour class than the one before, lines of 60 to 80
//          characters, LF ends: nearly every character costs a colour change
//   long   prose whose lines run 100 to 300 characters, LF ends: most take two to four
//          display lines
//   mixed  a bulletin with listings: paragraphs of prose and stretches of code in turn, about
//          half of each, CR LF ends throughout
//
// A corpus never holds a NUL, a Ctrl-Z (0x1A, which ends the text) or an ESC (so no byte
// of it can be taken for an erase-display), and only prose and mixed hold a carriage return,
// as the first half of their line ends. Every random choice comes from one fixed generator and plain
// modulo arithmetic, so a corpus never changes with the compiler or its standard library:
// figures measured on one corpus stay comparable with figures measured later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bench {

enum class CorpusKind { Prose, Code, Worst, Long, Mixed };

inline constexpr CorpusKind CorpusKinds[] = {CorpusKind::Prose, CorpusKind::Code, CorpusKind::Worst, CorpusKind::Long,
                                             CorpusKind::Mixed};

// The kind's name on make_corpus's command line and in benchmark names: "prose", "code", ...
std::string_view CorpusKindName(CorpusKind kind);
std::optional<CorpusKind> CorpusKindNamed(std::string_view name);

// Takes the corpus a piece at a time, in order.
using CorpusSink = std::function<void(std::string_view piece)>;

// Hands exactly bytes bytes of the kind to the sink, a line at a time, so that a corpus
// far larger than memory can be written out as it is made.
void GenerateCorpus(CorpusKind kind, uint64_t bytes, const CorpusSink& sink);

// The same corpus, whole, in memory.
std::string MakeCorpus(CorpusKind kind, size_t bytes);

} // namespace bench
