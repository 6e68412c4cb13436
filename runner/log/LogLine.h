// The one form of every line of the sysop's log, the session's and the
// notices' alike: fields key=value, the first event= saying which kind the
// line is, and a line over its bound made to fit by cutting what came from
// outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace colourpager {

struct LogField {
    std::string_view key;
    std::optional<std::string> value; // as it reads, before quoting; none: not known, a bare -
    bool cuttable = false;            // holds what came from outside: a name, a path, a message
};

// The fields in order, each key=value, a value bare when it is one plain
// word and quoted with its odd bytes escaped otherwise, so that nothing a
// value holds can break the line apart. A line over the limit has its
// longest cuttable values held to one room, the largest that lets it fit:
// each cut value ends in "..." (never in the middle of a UTF-8 character)
// and is named in a last field, cut=caller,file.
std::string LogLine(std::vector<LogField> fields, size_t limit = SIZE_MAX);

// How a notice's level reads: note, for what the sysop should know (a line
// of the configuration skipped, the caller's terminal as found); problem,
// for what went wrong.
enum class NoticeLevel { Note, Problem };

// A notice as a line of the log: event=notice level=problem text="...".
std::string NoticeLine(NoticeLevel level, std::string_view text, size_t limit = SIZE_MAX);

} // namespace colourpager
